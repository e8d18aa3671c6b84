// Where files meet the user's slips, in the real program: stored files of the program itself
// that were left half-written or damaged do not keep it from starting, and the user's own
// documents open and save as before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, startApp, waitFor } from './harness.mjs';
import { focusWindow, pressKeys } from './app-windows.mjs';
import { dialogScript } from './dialog-script.mjs';
import { changeDocument, oneTaskDiagram, pageStarted, status } from './page-document.mjs';

const IDENTIFIER = 'studio.qel.qel-studio';

/** The program's own stored files: the web view's local storage and the windows' places. */
function storedFiles(home) {
  const storage = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'localstorage');
  const files = existsSync(storage) ? readdirSync(storage).map((name) => join(storage, name)) : [];
  return [...files, join(home.env.XDG_CONFIG_HOME, IDENTIFIER, '.window-state.json')].filter(
    (file) => existsSync(file) && statSync(file).isFile() && statSync(file).size > 0
  );
}

function random(seed) {
  return () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
}

/** Cut short, a few bytes overwritten, or garbage in place of it: what a crash or a bad disk leaves. */
const DAMAGES = {
  cut: (file, next) => truncateSync(file, Math.floor(next() * statSync(file).size)),
  flipped: (file, next) => {
    const bytes = readFileSync(file);
    for (let i = 0; i < 1 + next() * 16; i++) bytes[Math.floor(next() * bytes.length)] = Math.floor(next() * 256);
    writeFileSync(file, bytes);
  },
  garbage: (file, next) => writeFileSync(file, Buffer.from(Array.from({ length: 1 + next() * 4096 }, () => Math.floor(next() * 256))))
};

/** Opens the file with Ctrl+O, makes a change and saves it with Ctrl+S; the file on disk holds it. */
async function openChangeSave(app, script, file) {
  const { browser } = app;
  await pageStarted(browser);
  script.answer({ dialog: 'open', path: file });
  await focusWindow('main');
  pressKeys('ctrl+o');
  await waitFor(async () => (await status(browser)).path === file, { what: 'the document' });
  assert.equal(await browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Task_1')?.businessObject.name), 'Plan');
  await changeDocument(browser);
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(async () => (await status(browser)).indicator === 'Saved', { what: 'the save' });
  assert.match(readFileSync(file, 'utf8'), /<bpmn:startEvent /);
}

test('seeded fuzz of the stored files at start: the program starts, and the user\'s document opens and saves', { timeout: 240000 }, async () => {
  const home = makeHome();
  const file = join(home.dir, 'documents', 'plan.qel');
  try {
    // A first run leaves the stored files behind.
    let script = dialogScript(home);
    let app = await startApp(home, { args: [script.argument] });
    writeFileSync(file, oneTaskDiagram('Plan'));
    await openChangeSave(app, script, file);
    await app.stop();
    assert.ok(storedFiles(home).length >= 2, 'local storage and the windows\' places are on disk');

    const next = random(20261217);
    const names = Object.keys(DAMAGES);
    for (let round = 0; round < 6; round++) {
      const damage = names[round % names.length];
      for (const stored of storedFiles(home)) DAMAGES[damage](stored, next);
      writeFileSync(file, oneTaskDiagram('Plan'));
      script = dialogScript(home);
      app = await startApp(home, { args: [script.argument] });
      try {
        await openChangeSave(app, script, file);
      } catch (error) {
        error.message = `round ${round} (${damage}): ${error.message}`;
        throw error;
      } finally {
        await app.stop();
      }
    }
  } finally {
    home.remove();
  }
});
