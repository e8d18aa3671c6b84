// The canvas handle as the page builds it, over a sized container in jsdom. What a test does not
// hand in is stood in for: a plain task type, entry functions that change nothing, a selection and
// a document that listen to nothing. The document package is the page's own.
import { createCanvasEditor, type MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import type { CanvasBindings } from '$lib/canvas/canvas-bindings';
import { qelModdleExtensions } from '$lib/document/qel-package';
import { addTaskTypeEntry, removeTaskTypeEntry, syncTaskTypeEntries } from '$lib/document/task-type-entries';
import { createDocumentStore } from '$lib/state/document-store';
import { createSelectionStore } from '$lib/state/selection-store';
import { createTypeRegistry } from '$lib/types/type-registry';
import { lookupsOver, mountContainer, plainTaskType } from './canvas-fixture';

const standIns = (): CanvasBindings => ({
  moddleExtensions: qelModdleExtensions(),
  lookups: lookupsOver([plainTaskType]),
  entries: { syncTaskTypeEntries: () => false, addTaskTypeEntry: () => false, removeTaskTypeEntry: () => false },
  selection: { setElement() {}, setStepType() {} },
  document: { markDirty() {} }
});

export function openCanvasEditor(bindings: Partial<CanvasBindings> = {}, container = mountContainer()): MountedCanvasEditor {
  return createCanvasEditor(container, { ...standIns(), ...bindings });
}

/**
 * The page's own parts, made afresh: the document package, the task-type entry functions, a
 * selection store, a document store and a registry without types, unless given.
 */
export function freshPageParts(given: Partial<CanvasBindings> = {}): CanvasBindings {
  return {
    moddleExtensions: qelModdleExtensions(),
    lookups: createTypeRegistry({ storage: null, verify: async () => true }),
    entries: { syncTaskTypeEntries, addTaskTypeEntry, removeTaskTypeEntry },
    selection: createSelectionStore(),
    document: createDocumentStore(),
    ...given
  };
}
