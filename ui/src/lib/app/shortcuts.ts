import { commandForKey } from './page-commands';

type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

/** The id of the page command for a key press, if any (see `PAGE_COMMANDS`). */
export function shortcutAction(press: KeyPress): string | null {
  return commandForKey(press)?.id ?? null;
}

/**
 * Answers the shortcuts on the window, whatever has the focus. A press that the canvas has
 * already handled itself (its own undo, redo and zoom keys while it has the focus) is left to
 * it, so that one press acts once.
 */
export function installShortcuts(
  target: Window,
  act: (commandId: string) => void,
  handledByCanvas: (event: KeyboardEvent) => boolean
): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    const action = shortcutAction(event);
    if (!action || handledByCanvas(event)) return;
    event.preventDefault();
    act(action);
  };
  target.addEventListener('keydown', onKeyDown);
  return () => target.removeEventListener('keydown', onKeyDown);
}
