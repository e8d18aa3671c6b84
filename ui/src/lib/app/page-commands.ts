// The page's user commands. Which commands there are, and the menu item, event and keys of each,
// are the table config/menu.json, which the native menu reads too. A key the shell binds (an
// item's "accelerator": Ctrl+S) never reaches the page in the program: the shell's menu sends the
// item's "event" (menu:file-save) to the window the key was typed in, once the keys before it
// have reached the page, and the listener below runs the record's "command" (save). The keys a
// record gives the page ("keys", else its accelerator's key) are those the page answers itself:
// the edit items' undo and redo, the page-only shortcuts, and any key that does reach it.
// Here is what each command runs.
import table from '$config/menu.json';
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

/** What the page does for a command. */
interface CommandAction {
  run(context: CommandContext): unknown;
  /**
   * Acts on the text being typed before anything else; true when that was the whole command.
   * Otherwise what is being typed is completed first, and the command acts on the document with it.
   */
  onTyping?(context: CommandContext): boolean;
  /** Left to a text box of a modal dialog, whose own key it is there (see `isDialogTextBox`). */
  leftToDialogs?: boolean;
}

export interface PageCommand extends CommandAction {
  id: string;
  keys?: readonly KeyTest[];
  /** The event that the native menu sends to this window for the command's item. */
  menuEvent?: string;
}

/** A record of config/menu.json that names a page command (an item, or a page-only shortcut). */
export interface CommandRecord {
  command?: string;
  event?: string;
  accelerator?: string;
  keys?: readonly KeyTest[];
}

interface MenuTable {
  menuBar: readonly { entries: readonly (string | CommandRecord)[] }[];
  pageOnly: readonly CommandRecord[];
}

/** In the order the menu events are listened to. */
const ACTIONS: Readonly<Record<string, CommandAction>> = {
  new: { run: ({ document }) => document.newWindow() },
  open: { run: ({ document }) => document.open() },
  openByUrl: { run: ({ view }) => view.showOpenByUrl() },
  save: { run: ({ document }) => document.save() },
  saveAs: { run: ({ document }) => document.saveAs() },
  zoomIn: { run: ({ editor }) => editor.zoomIn() },
  zoomOut: { run: ({ editor }) => editor.zoomOut() },
  fitViewport: { run: ({ editor }) => editor.fitViewport() },
  togglePanel: { run: ({ app }) => app.togglePanel() },
  checkForUpdates: { run: ({ updates }) => updates.checkFromMenu() },
  undo: { leftToDialogs: true, onTyping: ({ editor }) => editor.undoTyping(), run: ({ editor }) => editor.undo() },
  redo: { leftToDialogs: true, onTyping: ({ editor }) => editor.redoTyping(), run: ({ editor }) => editor.redo() },
  toggleHelp: { run: ({ app }) => app.toggleHelp() }
};

/**
 * The page's key test for an accelerator text of the table ("CmdOrCtrl+Shift+S"): its key as the
 * press names it ("Plus" is "+", a letter in upper case with Shift, else lower case); a letter
 * asks for Shift exactly as the accelerator has it, another key only when the accelerator has it.
 */
export function keyTestOf(accelerator: string): KeyTest {
  const tokens = accelerator.split(/\+(?!$)/);
  const shift = tokens.slice(0, -1).some((token) => token.toLowerCase() === 'shift');
  const last = tokens[tokens.length - 1];
  const named: Record<string, string> = { plus: '+', minus: '-' };
  const key = named[last.toLowerCase()] ?? last;
  if (/^[a-z]$/i.test(key)) return { key: shift ? key.toUpperCase() : key.toLowerCase(), shift };
  return shift ? { key, shift } : { key };
}

/** The records of the table that name a page command, menu items first. */
export function commandRecords(menu: MenuTable = table as MenuTable): CommandRecord[] {
  const items = menu.menuBar.flatMap(({ entries }) => entries.filter((entry): entry is CommandRecord => typeof entry !== 'string'));
  return [...items, ...menu.pageOnly].filter((record) => record.command !== undefined);
}

/** Each action with its record's event and keys: the record's own keys, else its accelerator's. */
function pageCommands(records: readonly CommandRecord[]): PageCommand[] {
  return Object.entries(ACTIONS).map(([id, action]) => {
    const record = records.find((candidate) => candidate.command === id);
    const keys = record?.keys ?? (record?.accelerator ? [keyTestOf(record.accelerator)] : undefined);
    return { id, ...action, ...(keys && { keys }), ...(record?.event && { menuEvent: record.event }) };
  });
}

/** No two key tests match the same press. */
export const PAGE_COMMANDS: readonly PageCommand[] = pageCommands(commandRecords());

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

/** For each command with a menu event: running the command when the event comes to this window. */
export function menuListeners(context: CommandContext, commands: readonly PageCommand[] = PAGE_COMMANDS) {
  return commands.flatMap(({ id, menuEvent }) => (menuEvent ? [{ event: menuEvent, handle: () => runCommand(id, context, commands) }] : []));
}
