// Update transfers against a release server that drips its package a byte at a time: Save,
// Open and new windows answer while the start-up check and three picks share its download,
// and the process ends when the user ends it.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, startApp, test, waitFor, windowNames } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { focusWindow, pressKeys, sleep, xWindow } from './app-windows.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { oneTaskDiagram } from './documents.mjs';
import { localFeed } from './release-feed.mjs';

const SECOND = 'window-w0000000000000000';

// A feed whose newer release has a package that drips.
const dripFeed = () => localFeed({ packagePath: '/drip/100000' });

// The application menu's entries from the keyboard: F10 opens the bar with nothing selected.
async function applicationMenu(...keys) {
  pressKeys('F10');
  await sleep(200);
  for (const key of keys) pressKeys(key);
}

const quit = () => applicationMenu('Up', 'Return');  // Up wraps to Quit
const checkForUpdates = () => applicationMenu('Down', 'Down', 'Return');  // About, then the check

test('Save, Open and a new window answer while three picks of Check for Updates… join the start-up check\'s download', async () => {
  const feed = await dripFeed();
  const { home, script } = await startProgram({ args: [feed.argument] });
  const saved = join(home.dir, 'documents', 'first.qel');
  const opened = join(home.dir, 'documents', 'second.bpmn');
  await waitFor(async () => (await feed.waiting()) === 1, { what: 'the start-up check to download' });
  // Each pick joins the check under way: still one download.
  for (let pick = 1; pick <= 3; ++pick) {
    await focusWindow('main');
    await checkForUpdates();
  }
  await sleep(300);
  assert.equal(await feed.waiting(), 1, 'the picks joined the start-up check');

  script.answer({ dialog: 'save', path: saved });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 first.qel'), { timeout: 3000, what: 'the save' });
  assert.match(readFileSync(saved, 'utf8'), /<bpmn:definitions/);

  writeFileSync(opened, oneTaskDiagram('Second task'));
  await openByKeys(script, opened);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 second.bpmn'), {
    timeout: 5000,
    what: 'the new window with the opened file'
  });
  assert.ok(xWindow(SECOND), 'the file opened in a new window');
  assert.equal(await feed.waiting(), 1, 'the download goes on');
});

const endings = [
  ['closing the last window', () => pressKeys('ctrl+w')],
  ['Quit', quit]
];

for (const [ending, endIt] of endings) {
  test(`${ending} during a download ends the process within a second and aborts the transfer`, async () => {
    const feed = await dripFeed();
    const app = await startApp(makeHome(), { args: [feed.argument] });
    await waitFor(async () => (await feed.waiting()) === 1, { what: 'the start-up check to download' });

    await focusWindow('main');
    await endIt();
    await waitFor(() => xWindow('main') === null, { what: 'the window to close', interval: 10 });
    const closed = Date.now();
    await app.ended(5000);
    const took = Date.now() - closed;
    assert.ok(took < 1000, `the process ended ${took} ms after its last window`);
    await waitFor(async () => (await feed.waiting()) === 0, {
      timeout: 2000,
      what: 'the download to be aborted'
    });
  });
}
