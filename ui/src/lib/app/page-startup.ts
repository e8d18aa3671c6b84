import type { CanvasEditor } from '$lib/canvas/canvas-editor';
import { newDocumentXml } from '$lib/document/new-document';
import { getPendingFile, getPendingXml } from '$lib/shell/commands';
import { listen, TARGET_ANY, type ListenTarget, type UnlistenFn } from '$lib/shell/event';
import { onCloseRequested, type CloseRequestedEvent } from '$lib/shell/window';
import type { DocumentStore } from '$lib/state/document-store';

export interface EventListener {
  event: string;
  /** Undefined: the events sent to this window (and to all windows). */
  target?: ListenTarget;
  handle(payload: unknown): void;
}

export interface PageStartupOptions {
  editor(): CanvasEditor;
  document: DocumentStore;
  initTypeRegistry(): Promise<void>;
  loadFile(path: string): Promise<void>;
  listeners: readonly EventListener[];
  closeRequested(event: CloseRequestedEvent): Promise<void>;
}

const nothing = () => null;

/**
 * A window's start-up: the types, the template, the document handed to the window, then the
 * shell's events and last the close handler. Gives the functions that remove what it installed.
 */
export async function runPageStartup(options: PageStartupOptions): Promise<UnlistenFn[]> {
  const { editor, document } = options;
  await options.initTypeRegistry();

  await editor().importXml(newDocumentXml('Untitled Workflow'));
  document.setFilePath(null);
  document.markClean();

  const path = await getPendingFile().catch(nothing);
  if (typeof path === 'string' && path !== '') {
    await options.loadFile(path);
  } else {
    const xml = await getPendingXml().catch(nothing);
    if (typeof xml === 'string') {
      const { imported } = await editor().importXml(xml);
      if (imported) {
        document.setFilePath(null);
        document.markDirty();
      }
    }
  }

  const registered = await Promise.allSettled(
    options.listeners.map(({ event, target, handle }) => listen(event, (e) => handle(e.payload), target ? { target } : {}))
  );
  const removers = registered.flatMap((r) => (r.status === 'fulfilled' ? [r.value] : []));
  removers.push(await onCloseRequested(options.closeRequested));
  return removers;
}

export interface PageEventActions {
  newWindow(): void;
  open(): void;
  showOpenByUrl(): void;
  save(): void;
  saveAs(): void;
  zoomIn(): void;
  zoomOut(): void;
  fitViewport(): void;
  togglePanel(): void;
  checkForUpdates(): void;
  updateReady(version: string): void;
  updateError(text: string): void;
}

/** The twelve events the page hears: the menu's, addressed to this window, and the updater's, from anywhere. */
export function pageEventListeners(actions: PageEventActions): EventListener[] {
  const menu = (event: string, handle: () => void): EventListener => ({ event, handle: () => handle() });
  return [
    menu('menu:file-new', actions.newWindow),
    menu('menu:file-open', actions.open),
    menu('menu:file-open-url', actions.showOpenByUrl),
    menu('menu:file-save', actions.save),
    menu('menu:file-save-as', actions.saveAs),
    menu('menu:zoom-in', actions.zoomIn),
    menu('menu:zoom-out', actions.zoomOut),
    menu('menu:fit', actions.fitViewport),
    menu('menu:toggle-panel', actions.togglePanel),
    menu('menu:check-for-updates', actions.checkForUpdates),
    { event: 'update:ready', target: TARGET_ANY, handle: (payload) => actions.updateReady(String(payload)) },
    { event: 'update:error', target: TARGET_ANY, handle: (payload) => actions.updateError(String(payload)) }
  ];
}
