// The page's user commands, one record each: what it runs, the keys that run it and the native
// menu's event that runs it. The shortcut handler and the menu listeners both look commands up
// here; adding a command is adding a record.
import type { CanvasEditor } from '$lib/canvas/canvas-editor';
import type { AppStore } from '$lib/state/app-store';
import type { DocumentActions } from './document-actions';
import { flushPendingEdits } from './pending-edits';
import type { UpdatePrompts } from './update-prompts';

/** What a command runs against; the page builds it once. */
export interface CommandContext {
  /** The canvas's handle at the moment the command runs. */
  readonly editor: CanvasEditor;
  readonly document: DocumentActions;
  readonly app: AppStore;
  readonly updates: UpdatePrompts;
  /** The page's own views that a command shows. */
  readonly view: { showOpenByUrl(): void };
}

/**
 * A test on a key press with Ctrl or Cmd held (Alt is not looked at): the key value compared
 * exactly; `shift` true or false asks for Shift held or not held, absent: either.
 */
export interface KeyTest {
  key: string;
  shift?: boolean;
}

export interface PageCommand {
  id: string;
  run(context: CommandContext): unknown;
  keys?: readonly KeyTest[];
  /** The event that the native menu sends to this window for the command's item. */
  menuEvent?: string;
  /**
   * Acts on the text being typed before anything else; true when that was the whole command.
   * Otherwise what is being typed is completed first, and the command acts on the document with it.
   */
  onTyping?(context: CommandContext): boolean;
  /** Left to a text box of a modal dialog, whose own key it is there (see `isDialogTextBox`). */
  leftToDialogs?: boolean;
}

/** In the order the menu events are listened to; no two key tests match the same press. */
export const PAGE_COMMANDS: readonly PageCommand[] = [
  { id: 'new', menuEvent: 'menu:file-new', keys: [{ key: 'n' }], run: ({ document }) => document.newWindow() },
  { id: 'open', menuEvent: 'menu:file-open', keys: [{ key: 'o' }], run: ({ document }) => document.open() },
  { id: 'openByUrl', menuEvent: 'menu:file-open-url', run: ({ view }) => view.showOpenByUrl() },
  { id: 'save', menuEvent: 'menu:file-save', keys: [{ key: 's', shift: false }], run: ({ document }) => document.save() },
  { id: 'saveAs', menuEvent: 'menu:file-save-as', keys: [{ key: 'S', shift: true }], run: ({ document }) => document.saveAs() },
  { id: 'zoomIn', menuEvent: 'menu:zoom-in', keys: [{ key: '=' }], run: ({ editor }) => editor.zoomIn() },
  { id: 'zoomOut', menuEvent: 'menu:zoom-out', keys: [{ key: '-' }], run: ({ editor }) => editor.zoomOut() },
  { id: 'fitViewport', menuEvent: 'menu:fit', keys: [{ key: '0' }], run: ({ editor }) => editor.fitViewport() },
  { id: 'togglePanel', menuEvent: 'menu:toggle-panel', keys: [{ key: '\\' }], run: ({ app }) => app.togglePanel() },
  { id: 'checkForUpdates', menuEvent: 'menu:check-for-updates', run: ({ updates }) => updates.checkFromMenu() },
  {
    id: 'undo',
    keys: [{ key: 'z', shift: false }],
    leftToDialogs: true,
    onTyping: ({ editor }) => editor.undoTyping(),
    run: ({ editor }) => editor.undo()
  },
  {
    id: 'redo',
    keys: [{ key: 'Z' }, { key: 'z', shift: true }, { key: 'y', shift: false }],
    leftToDialogs: true,
    onTyping: ({ editor }) => editor.redoTyping(),
    run: ({ editor }) => editor.redo()
  },
  { id: 'toggleHelp', keys: [{ key: 'L', shift: true }], run: ({ app }) => app.toggleHelp() }
];

type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

const matches = ({ key, shift }: KeyTest, press: KeyPress) =>
  press.key === key && (shift === undefined || shift === press.shiftKey);

/** The command a key press runs, if any. */
export function commandForKey(press: KeyPress, commands: readonly PageCommand[] = PAGE_COMMANDS): PageCommand | undefined {
  if (!press.ctrlKey && !press.metaKey) return undefined;
  return commands.find((command) => command.keys?.some((test) => matches(test, press)));
}

/**
 * Runs the command `id`, by key or by menu; an unknown id does nothing. Whatever is being typed
 * is completed first (a waiting write is written, an open label is taken as Enter takes it),
 * so that an undo undoes that typing and every other command sees it in the document.
 */
export function runCommand(id: string, context: CommandContext, commands: readonly PageCommand[] = PAGE_COMMANDS): void {
  const command = commands.find((candidate) => candidate.id === id);
  if (!command || command.onTyping?.(context)) return;
  flushPendingEdits();
  command.run(context);
}
