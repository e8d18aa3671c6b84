// Where files meet the user's slips, in the real program: a save onto a place that may not be
// written says so and keeps the changes, closing still asks, and Save As elsewhere works after;
// closing the last window right after Ctrl+S ends the program only once the file is written;
// stored files of the program itself that were left half-written or damaged do not keep it from
// starting, and the user's own documents open and save as before.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, openSync, readFileSync, readSync, readdirSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { makeHome, test, waitFor } from './harness.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { focusWindow, pressKeys, sleep, xWindow } from './app-windows.mjs';
import { oneTaskDiagram } from './documents.mjs';
import { changeDocument, describeProcessAtLength, status } from './page-document.mjs';

const IDENTIFIER = 'studio.qel.qel-studio';

/** The program's own stored files: the web view's local storage and the windows' places. */
function storedFiles(home) {
  const storage = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'localstorage');
  const files = existsSync(storage) ? readdirSync(storage).map((name) => join(storage, name)) : [];
  return [...files, join(home.env.XDG_CONFIG_HOME, IDENTIFIER, '.window-state.json')].filter(
    (file) => existsSync(file) && statSync(file).isFile() && statSync(file).size > 0
  );
}

/** Opens the file with Ctrl+O, the open dialog answered by the script. */
async function openWithKeys(browser, script, file) {
  await openByKeys(script, file);
  await waitFor(async () => (await status(browser)).path === file, { what: 'the document' });
}

/** Sets or clears the immutable flag, which stops even the superuser from changing the file. */
const immutable = (path, on) => execFileSync('chattr', [on ? '+i' : '-i', path], { stdio: 'ignore' });
function immutableFlagWorks(dir) {
  const probe = join(dir, 'probe');
  writeFileSync(probe, '');
  try {
    immutable(probe, true);
    immutable(probe, false);
    return true;
  } catch {
    return false;
  }
}

const UNWRITABLE = [
  {
    what: 'Ctrl+S onto a file that may not be written',
    keys: 'ctrl+s',
    // The document is the file itself, opened before it was locked.
    prepare: async ({ browser, script, docs, lock }) => {
      const file = join(docs, 'locked.qel');
      writeFileSync(file, oneTaskDiagram('Plan'));
      await openWithKeys(browser, script, file);
      lock(file);
      return { target: file, shownPath: file, reason: `failed to write ${file}: Operation not permitted` };
    },
    // Closing asks; Save tries the same file again, which is refused again.
    closeAnswers: [{ dialog: 'ask', button: 0 }, { dialog: 'message' }]
  },
  {
    what: 'Save As into a folder that may not be changed',
    keys: 'ctrl+shift+s',
    prepare: async ({ script, docs, lock }) => {
      const folder = join(docs, 'locked');
      mkdirSync(folder);
      lock(folder);
      const target = join(folder, 'plan.qel');
      script.answer({ dialog: 'save', path: target });
      return { target, shownPath: 'Untitled', reason: `failed to create a file beside ${target}: Operation not permitted` };
    },
    // Closing asks; Save of the untitled document shows the save dialog, whose cancel keeps the window.
    closeAnswers: [{ dialog: 'ask', button: 0 }, { dialog: 'save' }]
  }
];

for (const slip of UNWRITABLE) {
  test(`${slip.what}: a clear error, the changes kept, closing asks, and Save As elsewhere works after`, { timeout: 120000 }, async (t) => {
    const home = makeHome();
    const docs = join(home.dir, 'documents');
    if (!immutableFlagWorks(home.dir)) {
      home.remove();
      return t.skip('this file system has no immutable flag');
    }
    const { browser, script } = await startProgram({ home });
    let locked = null;
    try {
      const lock = (path) => immutable((locked = path), true);
      const { target, shownPath, reason } = await slip.prepare({ browser, script, docs, lock });
      const before = existsSync(target) ? readFileSync(target) : null;
      await changeDocument(browser);
      const messages = () => script.shown().filter((d) => d.dialog === 'message');
      script.answer({ dialog: 'message' });
      await focusWindow('main');
      pressKeys(slip.keys);
      await waitFor(() => messages().length === 1, { what: 'the message that the save failed' });
      assert.deepEqual(
        { title: messages()[0].title, level: messages()[0].level, message: messages()[0].message },
        {
          title: 'Save Failed',
          level: 'error',
          message: `"${basename(target)}" could not be saved.\n\n${reason}\n\nYour changes are kept here. Try Save As… to save them elsewhere.`
        }
      );
      assert.deepEqual(await status(browser), { path: shownPath, indicator: 'Unsaved changes' });
      assert.deepEqual(existsSync(target) ? readFileSync(target) : null, before, 'the old file is as it was');

      const shownBefore = script.shown().length;
      script.answer(...slip.closeAnswers);
      await focusWindow('main');
      pressKeys('ctrl+w');
      await waitFor(() => script.shown().length === shownBefore + slip.closeAnswers.length, { what: 'the close question and what follows it' });
      assert.equal(script.shown()[shownBefore].title, 'Unsaved Changes');
      await sleep(500);
      assert.ok(xWindow('main'), 'the window stays');
      assert.deepEqual(await status(browser), { path: shownPath, indicator: 'Unsaved changes' });

      const elsewhere = join(docs, 'elsewhere.qel');
      script.answer({ dialog: 'save', path: elsewhere });
      await focusWindow('main');
      pressKeys('ctrl+shift+s');
      await waitFor(async () => (await status(browser)).path === elsewhere, { what: 'Save As elsewhere' });
      assert.deepEqual(await status(browser), { path: elsewhere, indicator: 'Saved' });
      assert.match(readFileSync(elsewhere, 'utf8'), /<bpmn:startEvent /);
      await focusWindow('main');
      pressKeys('ctrl+w');
      await waitFor(() => xWindow('main') === null, { what: 'the saved window to close without a question' });
      assert.equal(script.shown().at(-1).dialog, 'save');
    } finally {
      if (locked) immutable(locked, false);
    }
  });
}

const LARGE = 100 * 1024 * 1024;

/** The file's last bytes, as text. */
function tailOf(file, length = 64) {
  const fd = openSync(file, 'r');
  try {
    const buffer = Buffer.alloc(length);
    const read = readSync(fd, buffer, 0, length, statSync(file).size - length);
    return buffer.subarray(0, read).toString('utf8');
  } finally {
    closeSync(fd);
  }
}

// The last window closed while its Save is still under way: whatever the close question is
// answered, the program ends only after the file holds the whole document.
for (const { answer, button } of [{ answer: "Don't Save", button: 1 }, { answer: 'Save', button: 0 }]) {
  test(`Ctrl+S of a 100 MB document, then at once Ctrl+W answered "${answer}": the file holds all of it once the program ends`, { timeout: 180000 }, async () => {
    const home = makeHome();
    const file = documentFile(home, 'plan.qel', oneTaskDiagram('Plan'));
    const { app, browser, script } = await startProgram({ home });
    await openWithKeys(browser, script, file);
    await changeDocument(browser);
    await describeProcessAtLength(browser, 'a', LARGE);
    script.answer({ dialog: 'ask', button });
    // On a loaded machine the page can be busy with the save for longer than the shell waits
    // for it to answer the close; the user who is then asked whether it responds waits.
    script.always({ dialog: 'ask', title: 'Not Responding', button: 1 });
    await focusWindow('main');
    pressKeys('ctrl+s', 'ctrl+w');
    await app.ended(120000);
    assert.ok(statSync(file).size > LARGE, `the file holds ${statSync(file).size} bytes`);
    assert.match(tailOf(file), /<\/bpmn:definitions>\n?$/);
    const questions = script.shown().slice(1).filter((d) => d.title !== 'Not Responding');
    assert.deepEqual(questions.map((d) => [d.dialog, d.message]), [['ask', '"plan.qel" has unsaved changes.']]);
  });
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
  await openWithKeys(browser, script, file);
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
  // A first run leaves the stored files behind.
  let { app, script } = await startProgram({ home });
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
    try {
      ({ app, script } = await startProgram({ home }));
      await openChangeSave(app, script, file);
    } catch (error) {
      error.message = `round ${round} (${damage}): ${error.message}`;
      throw error;
    } finally {
      await app.stop();
    }
  }
});
