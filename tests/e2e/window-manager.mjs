// A window manager (openbox) on the test's display until the test ends, for what only a
// managed window does: the manager's close, click-to-focus, minimising and restoring.
import { execFileSync, spawn } from 'node:child_process';
import { endWithTest, waitFor } from './harness.mjs';

const xprop = (...args) => execFileSync('xprop', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });

function managing() {
  const id = xprop('-root', '_NET_SUPPORTING_WM_CHECK').match(/window id # (0x[0-9a-f]+)/)?.[1];
  return id && xprop('-id', id, '_NET_WM_NAME').includes('Openbox');
}

/** Starts it and resolves once it has taken the screen; it ends with the test. */
export async function withWindowManager() {
  // One that ends before it has taken the screen (the one of the test before still letting go
  // of it, on a loaded machine) is started again.
  let said = '';
  for (let attempt = 1; ; attempt++) {
    const manager = spawn('openbox', ['--sm-disable', '--replace'], { stdio: ['ignore', 'ignore', 'pipe'] });
    manager.stderr.on('data', (chunk) => (said += chunk));
    const stop = endWithTest(manager);
    const gone = () => manager.exitCode !== null || manager.signalCode !== null;
    try {
      await waitFor(() => gone() || managing(), { what: 'the window manager', timeout: 30000 });
    } catch (e) {
      throw new Error(`${e.message}; it said: ${said}`);
    }
    if (!gone()) return;
    await stop();
    if (attempt === 3) throw new Error(`the window manager ended three times before it took the screen: ${said}`);
  }
}
