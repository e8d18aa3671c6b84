import { derived, writable, type Readable } from 'svelte/store';
import { documentTitle } from './document-names';

export interface DocumentState {
  /** The file the document was opened from or last saved to. */
  filePath: string | null;
  /** The name shown for a document that has no file (one opened by web address). */
  displayName: string | null;
  xml: string | null;
  isDirty: boolean;
  /** How often the document was marked as changed; a save compares it before and after. */
  changes: number;
  isLoading: boolean;
  error: string | null;
}

export interface DocumentStore extends Readable<DocumentState> {
  setFilePath(path: string | null): void;
  setDisplayName(name: string | null): void;
  setXml(xml: string | null, path?: string | null): void;
  markDirty(): void;
  markClean(): void;
  setLoading(loading: boolean): void;
  setError(error: string | null): void;
  reset(): void;
}

function initialDocument(): DocumentState {
  return { filePath: null, displayName: null, xml: null, isDirty: false, changes: 0, isLoading: false, error: null };
}

export function createDocumentStore(): DocumentStore {
  const { subscribe, set, update } = writable(initialDocument());
  return {
    subscribe,
    setFilePath: (filePath) => update((s) => ({ ...s, filePath, displayName: null })),
    setDisplayName: (displayName) => update((s) => ({ ...s, displayName })),
    setXml: (xml, path) =>
      update((s) => ({ ...s, xml, filePath: path !== undefined ? path : s.filePath, isDirty: false, error: null })),
    markDirty: () => update((s) => ({ ...s, isDirty: true, changes: s.changes + 1 })),
    markClean: () => update((s) => ({ ...s, isDirty: false })),
    setLoading: (isLoading) => update((s) => ({ ...s, isLoading })),
    setError: (error) => update((s) => ({ ...s, error })),
    reset: () => set(initialDocument())
  };
}

export const documentStore = createDocumentStore();
export const windowTitle: Readable<string> = derived(documentStore, documentTitle);
