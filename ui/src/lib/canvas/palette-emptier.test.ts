import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { mountContainer } from '../../../tests/canvas/canvas-fixture';
import { PALETTE_TOOLS } from '$lib/bars/palette-list';
import { newDocumentXml } from '$lib/document/new-document';
import { qelModdleExtensions } from '$lib/document/qel-package';
import { addTaskTypeEntry, removeTaskTypeEntry, syncTaskTypeEntries } from '$lib/document/task-type-entries';
import { createDocumentStore } from '$lib/state/document-store';
import { createSelectionStore } from '$lib/state/selection-store';
import { createTypeRegistry } from '$lib/types/type-registry';
import { createCanvasEditor, type MountedCanvasEditor } from './canvas-editor';

let editor: MountedCanvasEditor;

beforeEach(async () => {
  editor = createCanvasEditor(mountContainer(), {
    moddleExtensions: qelModdleExtensions(),
    lookups: createTypeRegistry({ storage: null, verify: async () => true }),
    entries: { syncTaskTypeEntries, addTaskTypeEntry, removeTaskTypeEntry },
    selection: createSelectionStore(),
    document: createDocumentStore()
  });
  await editor.importXml(newDocumentXml('Untitled Workflow'));
});
afterEach(() => {
  editor.destroy();
  vi.restoreAllMocks();
});

test.each(PALETTE_TOOLS.map((tool) => [tool.id, tool] as const))('the %s starts on the emptied palette and stays active', (_, tool) => {
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  editor.getService(tool.service)[tool.method](new MouseEvent('click', { clientX: 10, clientY: 10 }));
  expect(editor.getService('dragging').context()).toBeTruthy();
  expect(errors).not.toHaveBeenCalled();
});
