import { get } from 'svelte/store';
import type { CanvasEditor } from '$lib/canvas/canvas-editor';
import { newDocumentXml } from '$lib/document/new-document';
import { focusWindowOfFile, openFileInNewWindow, openNewWindow, openXmlInNewWindow, setWindowFile } from '$lib/shell/commands';
import { ask, open as openDialog, save as saveDialog } from '$lib/shell/dialog';
import { readTextFile, writeTextFile } from '$lib/shell/fs';
import { destroy, outerPosition, type CloseRequestedEvent } from '$lib/shell/window';
import type { DocumentStore } from '$lib/state/document-store';
import { closeQuestionName } from '$lib/state/document-names';
import { flushPendingEdits } from './pending-edits';

const QEL_FILTER = { name: 'QEL Studio', extensions: ['qel'] };
const BPMN_FILTER = { name: 'BPMN', extensions: ['bpmn'] };
export const OPEN_DIALOG = {
  title: 'Open Diagram',
  filters: [QEL_FILTER, BPMN_FILTER, { name: 'All Files', extensions: ['*'] }]
};
export const SAVE_DIALOG = { title: 'Save Diagram As', defaultPath: 'diagram.qel', filters: [QEL_FILTER, BPMN_FILTER] };
const CASCADE = 30;

export interface DocumentActionsOptions {
  editor(): CanvasEditor;
  document: DocumentStore;
  addRecentFile(path: string): void;
}

/** The one writer of the document store: the page's commands, its start-up and the canvas call these. */
export interface DocumentActions {
  /** Shows the new-document template, with no file and no unsaved changes. */
  showTemplate(): Promise<void>;
  /** Shows a text handed to the window (no file, unsaved, named `name` when given); false when not imported. */
  showHandedOver(xml: string, name?: string | null): Promise<boolean>;
  /** A change made on the canvas. */
  markDirty(): void;
  newWindow(): Promise<void>;
  open(): Promise<void>;
  loadFile(path: string): Promise<void>;
  openDownloaded(xml: string, name: string): Promise<void>;
  save(): Promise<void>;
  saveAs(): Promise<void>;
  closeRequested(event: CloseRequestedEvent): Promise<void>;
}

const ignore = () => {};

/** Everything the page does with its document, including what reaches beyond the page. */
export function createDocumentActions({ editor, document, addRecentFile }: DocumentActionsOptions): DocumentActions {
  const state = () => get(document);
  let writes: Promise<unknown> = Promise.resolve();
  // Documents the window has begun to take and whose import is not over.
  let taking = 0;

  /** Whether the window is free for a document; a window that has begun to take one is not. */
  function isFree(): boolean {
    flushPendingEdits();
    const { filePath, isDirty } = state();
    return taking === 0 && !filePath && !isDirty;
  }

  /** Takes a document into this window; no other document is taken until it is over. */
  async function take<T>(load: () => Promise<T>): Promise<T> {
    taking += 1;
    try {
      return await load();
    } finally {
      taking -= 1;
    }
  }

  async function newWindowPosition(): Promise<{ x: number; y: number }> {
    try {
      const { x, y } = await outerPosition();
      return { x: x + CASCADE, y: y + CASCADE };
    } catch {
      return { x: CASCADE, y: CASCADE };
    }
  }

  async function readText(path: string): Promise<string | null> {
    try {
      return await readTextFile(path);
    } catch {
      return null;
    }
  }

  async function loadText(path: string, text: string): Promise<void> {
    const { imported, migrated } = await editor().importXml(text);
    if (!imported) return;
    document.setFilePath(path);
    if (migrated) document.markDirty();
    else document.markClean();
    addRecentFile(path);
    setWindowFile(path).catch(ignore);
  }

  /** The document's text and the change count it reflects; none when the canvas gives none. */
  async function takeXml(): Promise<{ xml: string; changes: number } | null> {
    flushPendingEdits();
    let xml: string | null;
    try {
      xml = await editor().getXml();
    } catch {
      return null;
    }
    return xml === null ? null : { xml, changes: state().changes };
  }

  /** Writes in the order asked, so that a later save never lands before an earlier one. */
  function write(path: string, xml: string): Promise<boolean> {
    const written = writes.then(() => writeTextFile(path, xml)).then(
      () => true,
      () => false
    );
    writes = written;
    return written;
  }

  function markCleanUnlessChangedSince(changes: number): void {
    if (state().changes === changes) document.markClean();
  }

  async function saveAsWith(taken: { xml: string; changes: number }): Promise<void> {
    const path = await saveDialog(SAVE_DIALOG).catch(() => null);
    if (!path) return;
    if (!(await write(path, taken.xml))) return;
    document.setFilePath(path);
    markCleanUnlessChangedSince(taken.changes);
    addRecentFile(path);
    setWindowFile(path).catch(ignore);
  }

  async function showHandedOver(xml: string, name: string | null = null): Promise<boolean> {
    const { imported } = await editor().importXml(xml);
    if (!imported) return false;
    document.setFilePath(null);
    document.setDisplayName(name);
    document.markDirty();
    return true;
  }

  async function save(): Promise<void> {
    const taken = await takeXml();
    if (!taken) return;
    const path = state().filePath;
    if (!path) return saveAsWith(taken);
    if (await write(path, taken.xml)) markCleanUnlessChangedSince(taken.changes);
  }

  return {
    async showTemplate() {
      await editor().importXml(newDocumentXml('Untitled Workflow'));
      document.setFilePath(null);
      document.markClean();
    },

    showHandedOver: (xml, name) => take(() => showHandedOver(xml, name)),

    markDirty: () => document.markDirty(),

    async newWindow() {
      const { x, y } = await newWindowPosition();
      await openNewWindow(x, y).catch(ignore);
    },

    async open() {
      const path = await openDialog(OPEN_DIALOG).catch(() => null);
      if (!path) return;
      // A file is shown by one window at most: the shell brings the window that shows it forward.
      if (await focusWindowOfFile(path).catch(() => false)) return;
      const text = await readText(path);
      if (text === null) return;
      if (isFree()) return take(() => loadText(path, text));
      const { x, y } = await newWindowPosition();
      await openFileInNewWindow(path, x, y).catch(ignore);
    },

    loadFile: (path) =>
      take(async () => {
        const text = await readText(path);
        if (text !== null) await loadText(path, text);
      }),

    async openDownloaded(xml, name) {
      if (isFree()) {
        await take(() => showHandedOver(xml, name));
        return;
      }
      const { x, y } = await newWindowPosition();
      await openXmlInNewWindow(xml, x, y).catch(ignore);
    },

    save,

    async saveAs() {
      const taken = await takeXml();
      if (taken) await saveAsWith(taken);
    },

    async closeRequested(event) {
      flushPendingEdits();
      if (!state().isDirty) return;
      event.preventDefault();
      const wantsSave = await ask(`"${closeQuestionName(state())}" has unsaved changes.`, {
        title: 'Unsaved Changes',
        okLabel: 'Save',
        cancelLabel: "Don't Save"
      });
      if (wantsSave) {
        await save();
        if (state().isDirty) return;
      }
      await destroy().catch(ignore);
    }
  };
}
