// The one place where the canvas meets the rest of the page: the document format's package,
// the type registry, the task-type entry functions and the stores it feeds.
import { qelModdleExtensions } from '$lib/document/qel-package';
import { addTaskTypeEntry, removeTaskTypeEntry, syncTaskTypeEntries } from '$lib/document/task-type-entries';
import { documentStore } from '$lib/state/document-store';
import { selectionStore } from '$lib/state/selection-store';
import { typeRegistry } from '$lib/types/type-registry';
import type { CanvasBindings } from './canvas-bindings';

export const pageCanvasBindings: CanvasBindings = {
  moddleExtensions: qelModdleExtensions(),
  lookups: typeRegistry,
  entries: { syncTaskTypeEntries, addTaskTypeEntry, removeTaskTypeEntry },
  selection: selectionStore,
  document: documentStore
};
