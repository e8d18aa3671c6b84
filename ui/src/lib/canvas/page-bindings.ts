// The one place where the canvas meets the rest of the page: the document format's package,
// the type registry, the task-type entry functions and the selection store. The document's
// changes go to the sink that the page hands to `EditorCanvas`.
import { qelModdleExtensions } from '$lib/document/qel-package';
import { addTaskTypeEntry, removeTaskTypeEntry, syncTaskTypeEntries } from '$lib/document/task-type-entries';
import { selectionStore } from '$lib/state/selection-store';
import { typeRegistry } from '$lib/types/type-registry';
import type { CanvasBindings } from './canvas-bindings';

export const pageCanvasBindings: Omit<CanvasBindings, 'document'> = {
  moddleExtensions: qelModdleExtensions(),
  lookups: typeRegistry,
  entries: { syncTaskTypeEntries, addTaskTypeEntry, removeTaskTypeEntry },
  selection: selectionStore
};
