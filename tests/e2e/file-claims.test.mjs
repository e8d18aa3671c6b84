// Two windows and one file, in the real program: a window claims a file in the same step as the
// check that no other window shows it, so a second Save As onto it is refused even while the
// first is still writing.
import assert from 'node:assert/strict';
import { closeSync, openSync, readFileSync, readSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, test, waitFor, windowNames } from './harness.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { focusWindow, pressKeys, switchToWindow } from './app-windows.mjs';
import { oneTaskDiagram } from './documents.mjs';
import { changeDocument, describeProcessAtLength, pageStarted, status } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const SIZE = 100 * 1024 * 1024;
const SECOND_SIZE = 1024 * 1024;

/** How many of the file's bytes are `letter`, read in pieces. */
function countOf(file, letter) {
  const code = letter.charCodeAt(0);
  const fd = openSync(file, 'r');
  const buffer = Buffer.alloc(8 * 1024 * 1024);
  let count = 0;
  try {
    for (let read; (read = readSync(fd, buffer, 0, buffer.length, null)) > 0; ) {
      for (let i = 0; i < read; i++) if (buffer[i] === code) count++;
    }
  } finally {
    closeSync(fd);
  }
  return count;
}

/**
 * Main with a 100 MB document and a second window with a 1 MB one, each of its own letter,
 * unsaved. The second's is small so that its Save As comes while main still writes.
 */
async function twoDocuments(browser) {
  await focusWindow('main');
  pressKeys('ctrl+n');
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  for (const [label, letter, size] of [['main', 'a', SIZE], [SECOND, 'b', SECOND_SIZE]]) {
    await switchToWindow(browser, label);
    await changeDocument(browser);
    await describeProcessAtLength(browser, letter, size);
  }
}

/** Resolves once main has claimed `path`, asked again and again from the page of the second window, which is idle. */
function mainClaimed(browser, path) {
  return browser.executeAsync((path, done) => {
    const init = { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path }) };
    const again = () => setTimeout(ask, 5);
    const ask = () =>
      fetch('/ipc/test_window_of_file', init)
        .then((response) => response.json())
        .then((label) => (label === 'main' ? done(true) : again()), again);
    ask();
  }, path);
}

/**
 * Save As of `path` in main, then `keys` in the second window as soon as main has claimed the
 * file: its write starts at once after the claim, and a 100 MB write can end within a second.
 */
async function saveAsInMainThen(browser, path, keys) {
  await switchToWindow(browser, SECOND);
  await focusWindow('main');
  pressKeys('ctrl+shift+s');
  await waitFor(() => mainClaimed(browser, path), { what: 'main to claim the file', timeout: 60000 });
  await focusWindow(SECOND);
  pressKeys(keys);
}

/** Holds every write onto `path` as a slow disk would, until releaseWrites; from the page of the current window. */
const holdWrites = (browser, path) =>
  browser.execute((path) => fetch('/ipc/test_hold_writes', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ path }) }).then((r) => r.status), path);
const releaseWrites = (browser) =>
  browser.execute(() => fetch('/ipc/test_release_writes', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' }).then((r) => r.status));

async function withTwoDocuments(run) {
  const { home, browser, script } = await startProgram();
  await twoDocuments(browser);
  await run({ browser, script, shared: join(home.dir, 'documents', 'shared.qel') });
}

test('Save As of a 100 MB document onto one path from two windows, the second while the first writes: the second is refused, the file holds the first', { timeout: 300000 }, () =>
  withTwoDocuments(async ({ browser, script, shared }) => {
    const messages = () => script.shown().filter((d) => d.dialog === 'message');
    script.answer({ dialog: 'save', path: shared }, { dialog: 'save', path: shared }, { dialog: 'message' });
    // The disk holds the first window's write until the second has been refused: a 100 MB write
    // can otherwise end before the second Save As comes.
    assert.equal(await holdWrites(browser, shared), 200);
    await saveAsInMainThen(browser, shared, 'ctrl+shift+s');

    await waitFor(() => messages().length === 1, { what: 'the refusal in the second window', timeout: 120000, interval: 5 });
    await switchToWindow(browser, 'main');
    // The first window's write was still under way when the second was refused.
    const firstWhenRefused = await status(browser);
    assert.equal(await releaseWrites(browser), 200);
    assert.deepEqual(messages()[0], {
      ...messages()[0],
      dialog: 'message',
      window: SECOND,
      title: 'Save Failed',
      message: '"shared.qel" could not be saved: it is open in another window.\n\nYour changes are kept here. Choose another name, or close that window and save again.',
      level: 'error'
    });
    await waitFor(async () => (await status(browser)).indicator === 'Saved', { what: 'the first window saved', timeout: 180000 });
    assert.equal((await status(browser)).path, shared);
    assert.equal(firstWhenRefused.indicator, 'Unsaved changes', 'the second Save As came while the first was writing');

    assert.ok(statSync(shared).size > SIZE);
    assert.ok(countOf(shared, 'a') >= SIZE, 'the first window\'s work');
    assert.ok(countOf(shared, 'b') < 10000, 'none of the second window\'s');
    await switchToWindow(browser, SECOND);
    assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Unsaved changes' });
    assert.equal(script.shown().filter((d) => d.dialog === 'save').length, 2);
    assert.equal(messages().length, 1);
  }));

test('Open of the path that another window is saving as: that window comes to the front, nothing is read', { timeout: 300000 }, () =>
  withTwoDocuments(async ({ browser, script, shared }) => {
    script.answer({ dialog: 'save', path: shared }, { dialog: 'open', path: shared });
    await saveAsInMainThen(browser, shared, 'ctrl+o');
    await switchToWindow(browser, 'main');
    // The indicator as main comes to the front, read in the same step.
    const atFront = await waitFor(() => browser.execute(() => document.hasFocus() && document.querySelector('.status-indicator').textContent.trim()), {
      what: 'main to come to the front',
      timeout: 60000,
      interval: 5
    });
    assert.equal(atFront, 'Unsaved changes', 'main was still writing');
    await waitFor(async () => (await status(browser)).indicator === 'Saved', { what: 'main saved', timeout: 180000 });

    await switchToWindow(browser, SECOND);
    assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Unsaved changes' });
    assert.deepEqual(script.shown().map((d) => d.dialog), ['save', 'open'], 'no message: nothing was read');
  }));

test('Save As in main still writing when main opens another file: the second window\'s Save As onto the first file is refused', { timeout: 120000 }, async () => {
  const home = makeHome();
  const shared = join(home.dir, 'documents', 'shared.qel');
  const other = documentFile(home, 'other.bpmn', oneTaskDiagram('Other task'));
  const { browser, script } = await startProgram({ home });
  await changeDocument(browser);
  await focusWindow('main');
  pressKeys('ctrl+n');
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await changeDocument(browser);
  assert.equal(await holdWrites(browser, shared), 200);

  const messages = () => script.shown().filter((d) => d.dialog === 'message');
  script.answer({ dialog: 'save', path: shared }, { dialog: 'open', path: other }, { dialog: 'save', path: shared }, { dialog: 'message' });
  await focusWindow('main');
  pressKeys('ctrl+shift+s');
  await waitFor(() => mainClaimed(browser, shared), { what: 'main to claim the file' });
  // main has unsaved changes: the file it opens goes to a new window, under main's claim first.
  await focusWindow('main');
  pressKeys('ctrl+o');
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 other.bpmn'), { what: 'the opened file' });

  await focusWindow(SECOND);
  pressKeys('ctrl+shift+s');
  await waitFor(() => messages().length === 1, { what: 'the refusal in the second window' });
  assert.equal(messages()[0].window, SECOND);
  assert.equal(messages()[0].title, 'Save Failed');
  assert.match(messages()[0].message, /^"shared\.qel" could not be saved: it is open in another window\./);

  assert.equal(await releaseWrites(browser), 200);
  await switchToWindow(browser, 'main');
  await waitFor(async () => (await status(browser)).indicator === 'Saved', { what: 'main saved' });
  assert.equal((await status(browser)).path, shared);
  assert.match(readFileSync(shared, 'utf8'), /bpmn:startEvent/);
  await switchToWindow(browser, SECOND);
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Unsaved changes' });
});
