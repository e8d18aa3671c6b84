import assert from 'node:assert/strict';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { APP_BINARY, test, waitFor } from './harness.mjs';
import { call } from './bridge.mjs';
import { focusWindow, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { startProgram } from './scripted-program.mjs';
import { changeDocument, pageStarted } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';

// The instances of the program that run with this home.
function instancesIn(home) {
  const found = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const program = readlinkSync(`/proc/${pid}/exe`);
      const inHome = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home.dir}`);
      if (inHome && program === APP_BINARY) found.push(pid);
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

const questions = (script) => script.shown().filter((d) => d.dialog === 'ask');

test('restart asks a window with unsaved changes first, and keeping them calls the restart off', { timeout: 90000 }, async () => {
  // Save is picked, the save dialog then cancelled: the window keeps its changes. Asked
  // again later, the user lets them go.
  const { home, app, browser, script } = await startProgram({
    answers: [{ dialog: 'ask', button: 0 }, { dialog: 'save' }, { dialog: 'ask', button: 1 }]
  });
  assert.deepEqual(await call(browser, 'open_new_window', { x: 120, y: 120 }), { status: 200, body: null });
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await changeDocument(browser);

  await switchToWindow(browser, 'main');
  await browser.execute(() => {
    setTimeout(() => fetch('/ipc/' + encodeURIComponent('plugin:process|restart'), { method: 'POST', body: '{}',
      headers: { 'Content-Type': 'application/json' } }), 100);
  });
  await waitFor(() => xWindow('main') === null, { what: 'the main window to close' });
  await waitFor(() => questions(script).length === 1, { what: 'the question in the second window' });
  assert.match(JSON.stringify(questions(script)[0]), /has unsaved changes/);
  await sleep(500);
  assert.notEqual(xWindow(SECOND), null, 'the window kept its changes');

  // Closed by the user after all: the program ends and no new one starts.
  await focusWindow(SECOND);
  pressKeys('ctrl+w');
  await waitFor(() => questions(script).length === 2, { what: 'the second question' });
  await app.ended();
  await sleep(1500);
  assert.deepEqual(instancesIn(home), [], 'no new instance');
});

// The arguments an instance was started with.
const argumentsOf = (pid) => readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').slice(0, -1);

test('restart with nothing unsaved closes every window without a question and starts the program anew', { timeout: 90000 }, async () => {
  const { home, app, browser, script } = await startProgram();
  let restarted = [];
  try {
    assert.deepEqual(await call(browser, 'open_new_window', { x: 120, y: 120 }), { status: 200, body: null });
    await switchToWindow(browser, SECOND);
    await pageStarted(browser);
    const [first] = instancesIn(home);
    const startedWith = argumentsOf(first);

    await browser.execute(() => {
      setTimeout(() => fetch('/ipc/' + encodeURIComponent('plugin:process|restart'), { method: 'POST', body: '{}',
        headers: { 'Content-Type': 'application/json' } }), 100);
    });
    await app.ended();
    restarted = await waitFor(() => {
      const found = instancesIn(home).filter((pid) => pid !== first);
      return found.length ? found : null;
    }, { what: 'the new instance' });
    assert.equal(restarted.length, 1);
    assert.deepEqual(argumentsOf(restarted[0]), startedWith);
    assert.deepEqual(questions(script), [], 'no window asked');
  } finally {
    const end = (signal) => restarted.forEach((pid) => {
      try {
        process.kill(Number(pid), signal);
      } catch {
        // already gone
      }
    });
    end('SIGTERM');
    await waitFor(() => instancesIn(home).length === 0, { what: 'the new instance to end' }).catch(() => end('SIGKILL'));
  }
});
