// The program as the tests start it: in a home of its own (or the one given, to start it again
// there), with a dialog script of its own, its page started, and a document, if one is given,
// opened as a user opens it. The harness stops the program and removes the home when the test
// ends, passed or failed.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, startApp } from './harness.mjs';
import { dialogScript } from './dialog-script.mjs';
import { documentShows, openByKeys } from './open-by-keys.mjs';
import { pageStarted } from './page-document.mjs';

/** The file `name` in the documents folder of `home`, holding `content` (text or bytes). */
export function documentFile(home, name, content) {
  const file = join(home.dir, 'documents', name);
  writeFileSync(file, content);
  return file;
}

/**
 * Starts the program and waits for its page. Its dialog script holds `answers` from the start;
 * with `script: false` there is none, and the program shows its real dialogs. With `document`
 * (the text or bytes of a file `name` in the home's documents folder) or `file` (a path), opens
 * it by Ctrl+O and waits until the element `shown` is drawn (for `within` ms at the most); `then`
 * answers the dialogs after the open one. The other options are the harness's (`args`, `guide`,
 * `binary`).
 */
export async function startProgram({ home = makeHome(), script = true, answers = [], document, name = 'flow.bpmn', file, shown, within, then = [], ...options } = {}) {
  if (document !== undefined) file = documentFile(home, name, document);
  if (file && !(script && shown)) throw new Error('a document opened at start-up needs the dialog script and an element it shows');
  const dialogs = script ? dialogScript(home) : undefined;
  dialogs?.answer(...answers);
  const args = dialogs ? [dialogs.argument, ...(options.args ?? [])] : options.args;
  const app = await startApp(home, { ...options, args });
  await pageStarted(app.browser);
  if (file) {
    await openByKeys(dialogs, file, { then });
    await documentShows(app.browser, shown, within);
  }
  return { home, app, browser: app.browser, script: dialogs, file };
}
