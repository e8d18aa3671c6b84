// A window manager (openbox) on the test's display until the test ends, for what only a
// managed window does: the manager's close, click-to-focus, minimising and restoring.
import { execFileSync, spawn } from 'node:child_process';
import { endWithTest, waitFor } from './harness.mjs';

/** Starts it and resolves once it has taken the screen; it ends with the test. */
export async function withWindowManager() {
  endWithTest(spawn('openbox', ['--sm-disable', '--replace'], { stdio: 'ignore' }));
  const xprop = (...args) => execFileSync('xprop', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  await waitFor(
    () => {
      const id = xprop('-root', '_NET_SUPPORTING_WM_CHECK').match(/window id # (0x[0-9a-f]+)/)?.[1];
      return id && xprop('-id', id, '_NET_WM_NAME').includes('Openbox');
    },
    { what: 'the window manager', timeout: 30000 }
  );
}
