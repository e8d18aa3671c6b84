// Files opened as a user opens them: the open dialog answered, Ctrl+O pressed in the focused
// window, and the document drawn.
import { waitFor } from './harness.mjs';
import { focusWindow, pressKeys } from './app-windows.mjs';

/** Answers the next open dialog with `path`, the dialogs after it with `then`, and presses Ctrl+O in window `label`. */
export async function openByKeys(script, path, { label = 'main', then = [] } = {}) {
  script.answer({ dialog: 'open', path }, ...then);
  await focusWindow(label);
  pressKeys('ctrl+o');
}

/** Waits until the canvas has the element `id` (for `timeout` ms at the most): the document is in. */
export const documentShows = (browser, id, timeout) =>
  waitFor(() => browser.execute((shown) => !!window.qelAutomation.editor.getService('elementRegistry').get(shown), id), {
    what: 'the document',
    timeout
  });
