// With QEL_E2E_OWN_DISPLAY=1 each test file runs on an X display of its own, so that files can
// run side by side: a key press, the focus and a window manager reach only the file's windows.
// The display (Xvfb) ends with the test process.
import { spawn } from 'node:child_process';

const SCREEN = '1600x1000x24';

/** The display's process group, for the harness to end with the test process; null without one. */
export let displayGroup = null;

/** Starts Xvfb on a free display number and resolves to its name (":N"). */
function startDisplay() {
  // A key repeats only after 30 s held: on a loaded machine the typing tool can be held up
  // between a press and its release for longer than a person holds a key.
  const options = ['-displayfd', '3', '-screen', '0', SCREEN, '-nolisten', 'tcp', '-ardelay', '30000'];
  const server = spawn('Xvfb', options, {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    detached: true
  });
  displayGroup = -server.pid;
  let errors = '';
  server.stderr.on('data', (chunk) => (errors += chunk));
  return new Promise((resolve, reject) => {
    let number = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb gave no display within 20 s: ${errors}`)), 20000);
    server.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (!number.includes('\n')) return;
      clearTimeout(timer);
      server.stdio[3].destroy();
      server.stderr.destroy();
      server.unref();
      resolve(`:${number.trim()}`);
    });
    server.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended (${code}) before it gave a display: ${errors}`));
    });
  });
}

if (process.env.QEL_E2E_OWN_DISPLAY === '1') process.env.DISPLAY = await startDisplay();
