// The program started with a dialog script, and files opened as a user opens them: the open
// dialog answered, Ctrl+O pressed in the focused window.
import { startApp, waitFor } from './harness.mjs';
import { focusWindow, pressKeys } from './app-windows.mjs';
import { dialogScript } from './dialog-script.mjs';
import { pageStarted } from './page-document.mjs';

/** Answers the next open dialog with `path`, the dialogs after it with `then`, and presses Ctrl+O in window `label`. */
export async function openByKeys(script, path, { label = 'main', then = [] } = {}) {
  script.answer({ dialog: 'open', path }, ...then);
  await focusWindow(label);
  pressKeys('ctrl+o');
}

/** The program started in `home` with a dialog script of its own, its page started; `then(started)` runs next, and the program stops if either fails. */
export async function startScripted(home, options = {}, then = async () => {}) {
  const script = dialogScript(home);
  const app = await startApp(home, { ...options, args: [script.argument, ...(options.args ?? [])] });
  const started = { app, browser: app.browser, script };
  try {
    await pageStarted(app.browser);
    await then(started);
  } catch (e) {
    await app.stop();
    throw e;
  }
  return started;
}

/** Waits until the canvas has the element `id`: the document is in. */
export const documentShows = (browser, id) =>
  waitFor(() => browser.execute((shown) => !!window.qelAutomation.editor.getService('elementRegistry').get(shown), id), {
    what: 'the document'
  });

/** The program started with `file` opened by Ctrl+O, once the element `shown` is drawn; `then` answers the dialogs after the open one. */
export function startWithDocument(home, file, { shown, then = [] }) {
  return startScripted(home, {}, async ({ browser, script }) => {
    await openByKeys(script, file, { then });
    await documentShows(browser, shown);
  });
}
