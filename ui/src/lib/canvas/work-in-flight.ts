// Work in flight on the canvas belongs to the document: the label being typed is completed by
// the page's one flush, as Enter completes it (and by any command, at the command stack); edits
// still waiting are written before the label editor opens, so that it stays open, and before the
// canvas's own undo and redo keys act, so that none lands after the undo.
import { flushPendingEdits, registerOpenEditor } from '$lib/app/pending-edits';
import { isRedo, isUndo } from 'diagram-js/lib/features/keyboard/KeyboardUtil';

/* eslint-disable @typescript-eslint/no-explicit-any */

const BEFORE_KEY_BINDINGS = 2000;

/**
 * The label editor keeps every key from the page (the toolkit stops them where they land). The
 * presses with Ctrl or Cmd go on to the window as if they had risen there, so that the page's
 * shortcuts (undo and redo of the typing among them) act while a label is typed; a press that
 * the page takes is kept from the editor.
 */
function handOnShortcuts(content: HTMLElement | undefined): void {
  content?.addEventListener('keydown', (event) => {
    if (!event.ctrlKey && !event.metaKey) return;
    // Handed on once: the toolkit's own stop may be gone when the page's command closes the editor.
    event.stopPropagation();
    const { key, code, ctrlKey, metaKey, shiftKey, altKey } = event;
    const copy = new KeyboardEvent('keydown', { key, code, ctrlKey, metaKey, shiftKey, altKey, cancelable: true });
    if (!window.dispatchEvent(copy)) event.preventDefault();
  });
}

/** Ties the canvas's label editor and keys to the page's flush; the returned call unties it. */
export function followWorkInFlight(get: (name: string) => any): () => void {
  const directEditing = get('directEditing');
  const labels = get('labelBeforeCommands');
  const stopCompleting = registerOpenEditor(() => labels.completeLabel());
  get('eventBus').on('directEditing.activate.allowed', () => void flushPendingEdits());
  handOnShortcuts(directEditing._textbox?.content);
  get('keyboard').addListener(BEFORE_KEY_BINDINGS, ({ keyEvent }: any) => {
    if (isUndo(keyEvent) || isRedo(keyEvent)) flushPendingEdits();
  });
  return stopCompleting;
}
