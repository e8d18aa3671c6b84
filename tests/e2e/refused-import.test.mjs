// Files the canvas cannot draw: the window that asked for them keeps what it showed.
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, test, waitFor, windowNames } from './harness.mjs';
import { focusWindow, pressKeys, xWindow } from './app-windows.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { fixture } from './documents.mjs';
import { changeDocument, status } from './page-document.mjs';

// As process engines write them: the process, no diagram.
const WITHOUT_DIAGRAM = fixture('without-diagram.bpmn');
// A pool whose height is "NaN".
const NAN_POOL = fixture('nan-pool.bpmn');

const titled = (title) => waitFor(() => windowNames().includes(title), { what: `the window title "${title}"` });

/** Counts the canvas's refusals in the current page from now on. */
const countRefusals = (browser) =>
  browser.execute(() => {
    window.__refusals = 0;
    const error = console.error;
    console.error = (...args) => {
      if (args[0] === 'Failed to import XML:') window.__refusals += 1;
      error(...args);
    };
  });
const refusals = (browser) => browser.execute(() => window.__refusals);
const shownXml = (browser) => browser.execute(() => window.qelAutomation.editor.getXml());

/**
 * Ctrl+O in window `label`, the dialog answered with `path`; waits for the refusal, said in a
 * message, and with `counted` for the canvas's refusal of the import.
 */
async function openRefused(browser, script, label, path, { counted = true } = {}) {
  // The refusal is said in a message box, which the script dismisses.
  const said = script.shown().length + 2;
  await openByKeys(script, path, { label, then: [{ dialog: 'message' }] });
  await waitFor(() => script.shown().length === said, { what: `the message about ${path}` });
  assert.match(script.shown().at(-1).message, /could not be opened\.\n\nIt holds no diagram that can be shown: /);
  if (counted) await waitFor(async () => (await refusals(browser)) === 1, { what: `the refusal of ${path}` });
}

test('a file without a diagram is refused in words: a fresh window and a window with a saved drawing keep what they show, and no window opens for it', async () => {
  const home = makeHome();
  const engineFile = documentFile(home, 'engine.bpmn', WITHOUT_DIAGRAM);
  const drawn = join(home.dir, 'documents', 'drawn.qel');
  const { browser, script } = await startProgram({ home });
  await countRefusals(browser);
  const template = await shownXml(browser);

  // A fresh window: the file would go into it, and is refused.
  await openRefused(browser, script, 'main', engineFile);
  assert.equal(await shownXml(browser), template);
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });

  // A drawn, saved window: the file is refused here too, and no window is opened for it.
  await changeDocument(browser);
  script.answer({ dialog: 'save', path: drawn });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await titled('QEL Studio 0.5.3 \u2014 drawn.qel');
  const saved = readFileSync(drawn, 'utf8');
  await openRefused(browser, script, 'main', engineFile, { counted: false });
  await new Promise((r) => setTimeout(r, 1000));
  assert.deepEqual(windowNames(), ['QEL Studio 0.5.3 \u2014 drawn.qel'], 'no window opened for the refused file');

  assert.equal(await shownXml(browser), saved);
  rmSync(drawn);
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(() => {
    try {
      return readFileSync(drawn, 'utf8') === saved;
    } catch {
      return false;
    }
  }, { what: 'Save to write the drawing again' });
  const startEvents = () =>
    browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type === 'bpmn:StartEvent').length);
  const before = await startEvents();
  await focusWindow('main');
  pressKeys('ctrl+z');
  await waitFor(async () => (await startEvents()) === before - 1, { what: 'Ctrl+Z to undo the edit made before' });
  assert.deepEqual(await status(browser), { path: drawn, indicator: 'Unsaved changes' });
});

test('a pool whose height is "NaN" is refused and the window keeps answering', async () => {
  const home = makeHome();
  const file = documentFile(home, 'pool.bpmn', NAN_POOL);
  const { browser, script } = await startProgram({ home });
  await countRefusals(browser);
  const template = await shownXml(browser);
  await openRefused(browser, script, 'main', file);
  assert.equal(await shownXml(browser), template);
  await titled('QEL Studio 0.5.3');
  // The window still answers its close request: Ctrl+W on a clean document closes it.
  await focusWindow('main');
  pressKeys('ctrl+w');
  await waitFor(() => xWindow('main') === null, { timeout: 5000, what: 'the window to close' });
});
