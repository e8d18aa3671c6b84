import { getPendingFile, getPendingXml } from '$lib/shell/commands';
import { listen, TARGET_ANY, type ListenTarget, type UnlistenFn } from '$lib/shell/event';
import { onCloseRequested } from '$lib/shell/window';
import type { DocumentActions } from './document-actions';
import { PAGE_COMMANDS, runCommand, type CommandContext, type PageCommand } from './page-commands';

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

/**
 * A window's start-up: the types, the template, the document handed to the window, then the
 * shell's events and last the close handler. Gives the functions that remove what it installed.
 */
export async function runPageStartup(options: PageStartupOptions): Promise<UnlistenFn[]> {
  const { document } = options;
  await options.initTypeRegistry();
  await document.showTemplate();

  const path = await getPendingFile().catch(nothing);
  if (typeof path === 'string' && path !== '') {
    await document.loadFile(path);
  } else {
    const xml = await getPendingXml().catch(nothing);
    if (typeof xml === 'string') await document.showHandedOver(xml);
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
  const menu = commands.flatMap(({ id, menuEvent }) =>
    menuEvent ? [{ event: menuEvent, handle: () => runCommand(id, context, commands) }] : []
  );
  return [
    ...menu,
    { event: 'update:ready', target: TARGET_ANY, handle: (payload) => context.updates.askToRelaunch(String(payload)) },
    { event: 'update:error', target: TARGET_ANY, handle: (payload) => context.updates.showCheckError(String(payload)) }
  ];
}
