import { getPendingFile, getPendingXml } from '$lib/shell/commands';
import { listen, TARGET_ANY, type ListenTarget, type UnlistenFn } from '$lib/shell/event';
import { currentLabel } from '$lib/shell/platform';
import { destroy, onCloseRequested } from '$lib/shell/window';
import type { DocumentActions } from './document-actions';
import { menuListeners, PAGE_COMMANDS, type CommandContext, type PageCommand } from './page-commands';

export interface EventListener {
  event: string;
  /** Undefined: the events sent to this window (and to all windows). */
  target?: ListenTarget;
  handle(payload: unknown): void;
}

export interface PageStartupOptions {
  initTypeRegistry(): Promise<void>;
  document: Pick<DocumentActions, 'showTemplate' | 'loadFile' | 'showHandedOver' | 'closeRequested'>;
  listeners: readonly EventListener[];
}

const nothing = () => null;
// The window the program starts with, which stays whatever it was handed.
const MAIN_WINDOW = 'main';

/**
 * A window's start-up: the types, the template, the document handed to the window, then the
 * shell's events and last the close handler. Gives the functions that remove what it installed.
 */
export async function runPageStartup(options: PageStartupOptions): Promise<UnlistenFn[]> {
  const { document } = options;
  await options.initTypeRegistry();
  await document.showTemplate();

  const path = await getPendingFile().catch(nothing);
  let shown = true;
  if (typeof path === 'string' && path !== '') {
    shown = await document.loadFile(path);
  } else {
    const xml = await getPendingXml().catch(nothing);
    if (typeof xml === 'string') shown = await document.showHandedOver(xml);
  }
  // A window opened for a document that it cannot show goes once its message has said why.
  if (!shown && currentLabel() !== MAIN_WINDOW) {
    await destroy().catch(nothing);
    return [];
  }

  const registered = await Promise.allSettled(
    options.listeners.map(({ event, target, handle }) => listen(event, (e) => handle(e.payload), target ? { target } : {}))
  );
  const removers = registered.flatMap((r) => (r.status === 'fulfilled' ? [r.value] : []));
  removers.push(await onCloseRequested(document.closeRequested));
  return removers;
}

/**
 * The events the page hears: each command's menu event, addressed to this window, and the
 * updater's two, from anywhere.
 */
export function pageEventListeners(context: CommandContext, commands: readonly PageCommand[] = PAGE_COMMANDS): EventListener[] {
  return [
    ...menuListeners(context, commands),
    { event: 'update:ready', target: TARGET_ANY, handle: (payload) => context.updates.askToRelaunch(String(payload)) },
    { event: 'update:error', target: TARGET_ANY, handle: (payload) => context.updates.showCheckError(String(payload)) }
  ];
}
