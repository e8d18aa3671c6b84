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
import { unwritableCharacters } from '$lib/document/unwritable-characters';
import type { ImportResult } from '$lib/canvas/canvas-editor';
import {
  charactersReplaced,
  charactersUnwritable,
  DOWNLOAD_NOT_A_DIAGRAM,
  notADiagram,
  notAllDrawn,
  notWritable,
  openFailed,
  saveFailed,
  showFailure,
  shownElsewhere
} from './failure-messages';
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
  /** Shows a text handed to the window (no file, unsaved); false, said in a message, when not imported. */
  showHandedOver(xml: string): Promise<boolean>;
  /** A change made on the canvas. */
  markDirty(): void;
  newWindow(): Promise<void>;
  open(): Promise<void>;
  /** False, said in a message, when the file could not be read or shown. */
  loadFile(path: string): Promise<boolean>;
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

  /** What the user is told of a document that was shown: what its reading and drawing could not keep. */
  async function tellWhatWasNotKept(name: string, text: string, replaced: Replacements | null | undefined, { undrawn }: ImportResult) {
    if (replaced) await showFailure(charactersReplaced(name, replaced));
    const unwritable = unwritableCharacters(text);
    if (unwritable) await showFailure(charactersUnwritable(name, unwritable));
    if (undrawn?.length) await showFailure(notAllDrawn(name, undrawn));
  }

  async function loadText(path: string, { text, replaced }: DecodedDocument): Promise<boolean> {
    const result = await editor().importXml(text);
    if (!result.imported) {
      release(path);
      await showFailure(notADiagram(path, result.problem ?? ''));
      return false;
    }
    document.setFilePath(path);
    if (result.migrated) document.markDirty();
    else document.markClean();
    addRecentFile(path);
    setWindowFile(path).catch(ignore);
    await tellWhatWasNotKept(baseName(path), text, replaced, result);
    return true;
  }

  /**
   * The document's text and the change count it reflects; none when the canvas gives none or
   * fails to, which the user is told of: nothing can be written then.
   */
  async function takeXml(): Promise<{ xml: string; changes: number } | null> {
    flushPendingEdits();
    let xml: string | null;
    try {
      xml = await editor().getXml();
    } catch (error) {
      await showFailure(notWritable(state().filePath, error));
      return null;
    }
    if (xml === null) await showFailure(notWritable(state().filePath, 'The canvas gave no text for it.'));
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

  async function importHandedOver(xml: string, name: string | null): Promise<ImportResult> {
    const result = await editor().importXml(xml);
    if (!result.imported) return result;
    document.setFilePath(null);
    document.setDisplayName(name);
    document.markDirty();
    return result;
  }

  async function showHandedOver(xml: string): Promise<boolean> {
    const result = await importHandedOver(xml, null);
    if (!result.imported) {
      await showFailure(notADiagram(null, result.problem ?? ''));
      return false;
    }
    await tellWhatWasNotKept('Untitled', xml, null, result);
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
      if (isFree()) return void (await take(() => loadText(path, text)));
      // A new window is opened only for what it can show.
      const problem = await editor().whyNotShown(text.text);
      if (problem !== null) {
        release(path);
        return showFailure(notADiagram(path, problem));
      }
      // The new window takes over the claim.
      const { x, y } = await newWindowPosition();
      await openFileInNewWindow(path, x, y).catch(() => release(path));
    },

    // The shell filed the path for this window and holds it as the window's claim.
    loadFile: (path) =>
      take(async () => {
        const text = await readText(path);
        if (text !== null) return loadText(path, text);
        release(path);
        return false;
      }),

    async openDownloaded(xml, name, replaced) {
      if (isFree()) {
        const result = await take(() => importHandedOver(xml, name));
        if (!result.imported) return DOWNLOAD_NOT_A_DIAGRAM;
        await tellWhatWasNotKept(name, xml, replaced, result);
        return null;
      }
      // A new window is opened only for what it can show; it tells what its import could not keep.
      if ((await editor().whyNotShown(xml)) !== null) return DOWNLOAD_NOT_A_DIAGRAM;
      const { x, y } = await newWindowPosition();
      await openXmlInNewWindow(xml, x, y).catch(ignore);
      if (replaced) await showFailure(charactersReplaced(name, replaced));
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
