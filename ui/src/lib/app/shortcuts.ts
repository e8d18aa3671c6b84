import { commandForKey } from './page-commands';

type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

/** The id of the page command for a key press, if any (see `PAGE_COMMANDS`). */
export function shortcutAction(press: KeyPress): string | null {
  return commandForKey(press)?.id ?? null;
}

/**
 * Whether `target` is a text box of a modal dialog (the type editor, Open by URL): the document
 * lies behind the dialog's backdrop there, so a change to it would go unseen.
 */
export function isDialogTextBox(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const typedInto = target.matches('input, textarea') || target.isContentEditable;
  return typedInto && target.closest('[aria-modal="true"]') !== null;
}

/**
 * Answers the shortcuts on the window, whatever has the focus. A press that the canvas has
 * already handled itself (its own undo, redo and zoom keys while it has the focus) is left to
 * it, so that one press acts once; so is an undo or redo in a dialog's text box, which is that
 * box's own rather than a change to the document behind the dialog.
 */
export function installShortcuts(
  target: Window,
  act: (commandId: string) => void,
  handledByCanvas: (event: KeyboardEvent) => boolean
): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    const command = commandForKey(event);
    if (!command || handledByCanvas(event) || (command.leftToDialogs && isDialogTextBox(event.target))) return;
    event.preventDefault();
    act(command.id);
  };
  target.addEventListener('keydown', onKeyDown);
  return () => target.removeEventListener('keydown', onKeyDown);
}
