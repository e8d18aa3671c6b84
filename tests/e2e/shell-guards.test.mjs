// The shell under hostile input and odd requests, in the real program: an argument nested
// without bound, the same file opened again or saved onto from another window, and a new window
// asked to go off screen.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, startApp, test, waitFor, windowNames } from './harness.mjs';
import { call } from './bridge.mjs';
import { focusWindow, geometry, moveAndResize, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { oneTaskDiagram } from './documents.mjs';
import { changeDocument, pageStarted, status } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const THIRD = 'window-w0000000000000001';
const SCREEN = { width: 1600, height: 1000 };

async function withApp(run, args = []) {
  const home = makeHome();
  await run(await startApp(home, { args }), home);
}

// Calls a command with a JSON body given as text, which the page never parses itself.
function callWithText(browser, command, text) {
  return browser.executeAsync(
    (command, text, done) => {
      fetch('/ipc/' + encodeURIComponent(command), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: text
      }).then(
        async (r) => done({ status: r.status, body: await r.text() }),
        (e) => done({ status: -1, body: String(e) })
      );
    },
    command,
    text
  );
}

const nested = (levels) => '['.repeat(levels) + ']'.repeat(levels);

// The label of the program's window that has the keyboard focus, or null.
function focusedLabel() {
  let id;
  try {
    id = execFileSync('xdotool', ['getwindowfocus'], { encoding: 'utf8' }).trim();
  } catch {
    return null;
  }
  for (const label of ['main', SECOND, THIRD]) if (xWindow(label) === id) return label;
  return null;
}

const pageHasFocus = (browser) => browser.execute(() => document.hasFocus());

test('an argument nested a hundred thousand deep gets a 400, and the program and its window go on', () =>
  withApp(async ({ browser, running }) => {
    const listen = (target) => `{"event":"menu:file-open","target":${target},"handler":7}`;
    const deep = await callWithText(browser, 'plugin:event|listen', listen(nested(100000)));
    assert.deepEqual(deep, { status: 400, body: 'the request body nests deeper than 512 levels, the most a command takes' });

    const over = await callWithText(browser, 'plugin:event|listen', listen(nested(65)));
    assert.deepEqual(over, {
      status: 400,
      body:
        'invalid args `target` for command `plugin:event|listen`: the value nests deeper than 64 levels, the most an ' +
        'argument takes'
    });
    const options = await callWithText(browser, 'plugin:dialog|open', `{"options":{"filters":${nested(300)}}}`);
    assert.equal(options.status, 400);
    assert.match(options.body, /^invalid args `options` for command `plugin:dialog\|open`: the value nests deeper/);
    // At the limit an argument is read as usual, and refused only for what it says.
    const atLimit = await callWithText(browser, 'plugin:event|listen', listen(nested(64)));
    assert.equal(atLimit.status, 400);
    assert.match(atLimit.body, /expected \{kind: "Any"\}/);

    assert.ok(running(), 'the program runs');
    assert.equal((await call(browser, 'get_pending_file')).status, 200);
    // The window still answers the user: Ctrl+N opens a window.
    await focusWindow('main');
    pressKeys('ctrl+n');
    await waitFor(() => xWindow(SECOND), { what: 'the window opened with Ctrl+N' });
  }));

test('a file is shown by one window at most: opening it again brings that window to the front', async () => {
  const home = makeHome();
  const file = documentFile(home, 'plan.qel', oneTaskDiagram('Plan'));
  mkdirSync(join(home.dir, 'documents', 'sub'));
  symlinkSync(file, join(home.dir, 'documents', 'link.qel'));
  const { browser, script } = await startProgram({ home });
  const titled = 'QEL Studio 0.5.3 \u2014 plan.qel';

  // Ctrl+O in the free main window: the file opens there.
  await openByKeys(script, file);
  await waitFor(() => windowNames().includes(titled), { what: 'main to show the file' });

  // Ctrl+O again from that window, with the same file: no second window.
  await openByKeys(script, file);
  await waitFor(() => script.shown().length === 2, { what: 'the second open dialog' });
  await sleep(1500);
  assert.equal(xWindow(SECOND), null, 'no second window');
  assert.equal(focusedLabel(), 'main');

  // From another window, with Ctrl+O: main comes to the front, the other imports nothing.
  await focusWindow('main');
  pressKeys('ctrl+n');
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  script.answer({ dialog: 'open', path: join(home.dir, 'documents', 'sub', '..', 'plan.qel') });
  await focusWindow(SECOND);
  assert.equal(focusedLabel(), SECOND);
  pressKeys('ctrl+o');
  await waitFor(() => focusedLabel() === 'main', { what: 'main to get the focus' });
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' }, 'the asking window is unchanged');
  assert.equal(await pageHasFocus(browser), false);

  // And by command from the other window, through a link: again main, and no third window.
  await focusWindow(SECOND);
  const opened = await call(browser, 'open_file_in_new_window', { path: join(home.dir, 'documents', 'link.qel'), x: 60, y: 60 });
  assert.deepEqual(opened, { status: 200, body: null });
  await waitFor(() => focusedLabel() === 'main', { what: 'main to get the focus again' });
  await sleep(1000);
  assert.equal(xWindow(THIRD), null, 'no third window');
  assert.equal((await browser.getWindowHandles()).length, 2);
  await switchToWindow(browser, 'main');
  assert.equal(await pageHasFocus(browser), true);
  assert.equal((await status(browser)).path, file);
  assert.equal(windowNames().filter((name) => name === titled).length, 1, 'one window shows the file');
});

test('Save As onto a file that another window shows writes nothing and says so; onto its own file it writes', async () => {
  const home = makeHome();
  const file = join(home.dir, 'documents', 'plan.qel');
  const other = join(home.dir, 'documents', 'other.qel');
  const original = oneTaskDiagram('Plan');
  writeFileSync(file, original);
  const { browser, script } = await startProgram({ home });
  const messages = () => script.shown().filter((d) => d.dialog === 'message');
  const refusal = {
    dialog: 'message',
    window: SECOND,
    title: 'Save Failed',
    message: '"plan.qel" could not be saved: it is open in another window.\n\nYour changes are kept here. Choose another name, or close that window and save again.',
    level: 'error'
  };
  await openByKeys(script, file);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 plan.qel'), { what: 'main to show the file' });

  // A second window with unsaved changes picks the file in Save As.
  await focusWindow('main');
  pressKeys('ctrl+n');
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await changeDocument(browser);
  script.answer({ dialog: 'save', path: file }, { dialog: 'message' });
  await focusWindow(SECOND);
  pressKeys('ctrl+shift+s');
  await waitFor(() => messages().length === 1, { what: 'the message about the file' });
  assert.deepEqual(messages()[0], { ...messages()[0], ...refusal });
  assert.equal(readFileSync(file, 'utf8'), original, 'nothing written');
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Unsaved changes' });

  // The close question's Save takes the same way, and the window stays open with its work.
  mkdirSync(join(home.dir, 'documents', 'sub'));
  const throughSub = join(home.dir, 'documents', 'sub', '..', 'plan.qel');
  script.answer({ dialog: 'ask', button: 0 }, { dialog: 'save', path: throughSub }, { dialog: 'message' });
  await focusWindow(SECOND);
  pressKeys('ctrl+w');
  await waitFor(() => messages().length === 2, { what: 'the message after the close question' });
  assert.deepEqual(messages()[1], { ...messages()[1], ...refusal });
  await sleep(1000);
  assert.notEqual(xWindow(SECOND), null, 'the window stays open');
  assert.equal(readFileSync(file, 'utf8'), original, 'nothing written');
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Unsaved changes' });

  // Another name is taken.
  script.answer({ dialog: 'save', path: other });
  await focusWindow(SECOND);
  pressKeys('ctrl+shift+s');
  await waitFor(async () => (await status(browser)).indicator === 'Saved', { what: 'the save under another name' });
  assert.equal((await status(browser)).path, other);
  assert.match(readFileSync(other, 'utf8'), /bpmn:startEvent/);

  // The window that shows the file may save onto it with Save As.
  await switchToWindow(browser, 'main');
  await changeDocument(browser);
  script.answer({ dialog: 'save', path: file });
  await focusWindow('main');
  pressKeys('ctrl+shift+s');
  await waitFor(async () => (await status(browser)).indicator === 'Saved', { what: 'main to save onto its own file' });
  assert.match(readFileSync(file, 'utf8'), /bpmn:startEvent/);
  assert.equal(messages().length, 2, 'no message for the own file');
});

test('a new window asked off screen, or cascaded past the corner, opens where it can be seen', () =>
  withApp(async ({ browser }) => {
    const inside = ({ x, y, width, height }) =>
      x >= 0 && y >= 0 && x + width <= SCREEN.width && y + height <= SCREEN.height;

    // Past what X11 holds in 16 bits: 40000, 70000 would wrap to −25536, 4464.
    assert.deepEqual(await call(browser, 'open_new_window', { x: 40000, y: 70000 }), { status: 200, body: null });
    const far = await waitFor(() => xWindow(SECOND), { what: 'the window asked off screen' });
    await waitFor(() => inside(geometry(far)), { what: `the window on screen, not at ${JSON.stringify(geometry(far))}` });

    // Main in the bottom right corner; Ctrl+N cascades 30 further: the new window stays inside.
    const main = xWindow('main');
    const { width, height } = geometry(main);
    moveAndResize(main, { x: SCREEN.width - width, y: SCREEN.height - height, width, height });
    await focusWindow('main');
    pressKeys('ctrl+n');
    const cascaded = await waitFor(() => xWindow(THIRD), { what: 'the cascaded window' });
    await sleep(500);
    assert.ok(inside(geometry(cascaded)), `the cascaded window is on screen: ${JSON.stringify(geometry(cascaded))}`);
  }));
