export type ShortcutAction =
  | 'undo'
  | 'redo'
  | 'zoomIn'
  | 'zoomOut'
  | 'fitViewport'
  | 'togglePanel'
  | 'toggleLibrary'
  | 'save'
  | 'saveAs'
  | 'open'
  | 'new';

type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

/** The page's action for a key press, if any: Ctrl or Cmd held, the key value compared exactly. */
export function shortcutAction({ key, ctrlKey, metaKey, shiftKey }: KeyPress): ShortcutAction | null {
  if (!ctrlKey && !metaKey) return null;
  if (key === 'z' && !shiftKey) return 'undo';
  if (key === 'Z' || (key === 'z' && shiftKey)) return 'redo';
  if (key === '=') return 'zoomIn';
  if (key === '-') return 'zoomOut';
  if (key === '0') return 'fitViewport';
  if (key === '\\') return 'togglePanel';
  if (key === 'L' && shiftKey) return 'toggleLibrary';
  if (key === 's' && !shiftKey) return 'save';
  if (key === 'S' && shiftKey) return 'saveAs';
  if (key === 'o') return 'open';
  if (key === 'n') return 'new';
  return null;
}

/**
 * Answers the shortcuts on the window, whatever has the focus. A press that the canvas has
 * already handled itself (its own undo, redo and zoom keys while it has the focus) is left to
 * it, so that one press acts once.
 */
export function installShortcuts(
  target: Window,
  act: (action: ShortcutAction) => void,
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
