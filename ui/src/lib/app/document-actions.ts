import { get } from 'svelte/store';
import type { CanvasEditor } from '$lib/canvas/canvas-editor';
import { newDocumentXml } from '$lib/document/new-document';
import {
  claimWindowFile,
  focusWindowOfFile,
  openFileInNewWindow,
  openNewWindow,
  openXmlInNewWindow,
  releaseFileClaim,
  setWindowFile
} from '$lib/shell/commands';
import { ask, open as openDialog, save as saveDialog } from '$lib/shell/dialog';
import { readTextFile, writeTextFile } from '$lib/shell/fs';
import { destroy, outerPosition, type CloseRequestedEvent } from '$lib/shell/window';
import type { DocumentStore } from '$lib/state/document-store';
import { baseName, closeQuestionName } from '$lib/state/document-names';
import { decodeDocument, type DecodedDocument, type Replacements } from '$lib/document/document-text';
import {
  charactersReplaced,
  DOWNLOAD_NOT_A_DIAGRAM,
  notADiagram,
  openFailed,
  saveFailed,
  showFailure,
  shownElsewhere
} from './failure-messages';
import { documentXmlNow, flushPendingEdits } from './pending-edits';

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
  /** Shows a text handed to the window (no file, unsaved); false, said in a message, when not imported. */
  showHandedOver(xml: string): Promise<boolean>;
  /** A change made on the canvas. */
  markDirty(): void;
  newWindow(): Promise<void>;
  open(): Promise<void>;
  loadFile(path: string): Promise<void>;
  /**
   * Null once the text is shown here or handed to a new window; else why it cannot be shown.
   * `replaced` says what its decoding could not read.
   */
  openDownloaded(xml: string, name: string, replaced?: Replacements | null): Promise<string | null>;
  save(): Promise<void>;
  saveAs(): Promise<void>;
  closeRequested(event: CloseRequestedEvent): Promise<void>;
}

const ignore = () => {};

/**
 * Claims the file for this window before it is read or written, so that no other window takes it
 * meanwhile; false when another window shows it. A claim the shell cannot answer does not hold the
 * user up: the read or write says what went wrong.
 */
const claim = (path: string) => claimWindowFile(path).catch(() => true);
async function release(path: string): Promise<void> {
  await releaseFileClaim(path).catch(ignore);
}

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

  async function readText(path: string): Promise<DecodedDocument | null> {
    try {
      return await readTextFile(path, decodeDocument);
    } catch (error) {
      await showFailure(openFailed(path, error));
      return null;
    }
  }

  async function loadText(path: string, { text, replaced }: DecodedDocument): Promise<void> {
    const { imported, migrated } = await editor().importXml(text);
    if (!imported) {
      release(path);
      return showFailure(notADiagram(path));
    }
    document.setFilePath(path);
    if (migrated) document.markDirty();
    else document.markClean();
    addRecentFile(path);
    setWindowFile(path).catch(ignore);
    if (replaced) await showFailure(charactersReplaced(baseName(path), replaced));
  }

  /** The document's text and the change count it reflects; none when the canvas gives none. */
  async function takeXml(): Promise<{ xml: string; changes: number } | null> {
    const xml = await documentXmlNow(editor());
    return xml === null ? null : { xml, changes: state().changes };
  }

  /**
   * Writes in the order asked, so that a later save never lands before an earlier one. A failed
   * write is said in a message; the document keeps its unsaved changes.
   */
  async function write(path: string, xml: string): Promise<boolean> {
    const written = writes.then(() => writeTextFile(path, xml)).then(
      () => null,
      (error: unknown) => ({ error })
    );
    writes = written;
    const failed = await written;
    if (failed) await showFailure(saveFailed(path, failed.error));
    return !failed;
  }

  function markCleanUnlessChangedSince(changes: number): void {
    if (state().changes === changes) document.markClean();
  }

  /** A file that another window shows or claims is not written from this one; the user is told. */
  async function refusedAsShownElsewhere(path: string): Promise<boolean> {
    if (await claim(path)) return false;
    await showFailure(shownElsewhere(path));
    return true;
  }

  async function saveAsWith(taken: { xml: string; changes: number }): Promise<void> {
    const path = await saveDialog(SAVE_DIALOG).catch(() => null);
    if (!path || (await refusedAsShownElsewhere(path))) return;
    if (!(await write(path, taken.xml))) return release(path);
    document.setFilePath(path);
    markCleanUnlessChangedSince(taken.changes);
    addRecentFile(path);
    setWindowFile(path).catch(ignore);
  }

  async function importHandedOver(xml: string, name: string | null): Promise<boolean> {
    const { imported } = await editor().importXml(xml);
    if (!imported) return false;
    document.setFilePath(null);
    document.setDisplayName(name);
    document.markDirty();
    return true;
  }

  async function showHandedOver(xml: string): Promise<boolean> {
    if (await importHandedOver(xml, null)) return true;
    await showFailure(notADiagram(null));
    return false;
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

    showHandedOver: (xml) => take(() => showHandedOver(xml)),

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
      // Another window took it since: that one comes forward.
      if (!(await claim(path))) return void (await focusWindowOfFile(path).catch(ignore));
      const text = await readText(path);
      if (text === null) return release(path);
      if (isFree()) return take(() => loadText(path, text));
      // The new window takes over the claim.
      const { x, y } = await newWindowPosition();
      await openFileInNewWindow(path, x, y).catch(() => release(path));
    },

    // The shell filed the path for this window and holds it as the window's claim.
    loadFile: (path) =>
      take(async () => {
        const text = await readText(path);
        if (text === null) return release(path);
        await loadText(path, text);
      }),

    async openDownloaded(xml, name, replaced) {
      const toldOfReplacements = () => (replaced ? showFailure(charactersReplaced(name, replaced)) : undefined);
      if (isFree()) {
        if (!(await take(() => importHandedOver(xml, name)))) return DOWNLOAD_NOT_A_DIAGRAM;
        await toldOfReplacements();
        return null;
      }
      // A new window is opened only for what it can show.
      if (!(await editor().canShow(xml))) return DOWNLOAD_NOT_A_DIAGRAM;
      const { x, y } = await newWindowPosition();
      await openXmlInNewWindow(xml, x, y).catch(ignore);
      await toldOfReplacements();
      return null;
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
