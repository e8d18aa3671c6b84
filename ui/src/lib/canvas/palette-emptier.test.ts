import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { freshPageParts, openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { PALETTE_TOOLS } from '$lib/bars/palette-list';
import { newDocumentXml } from '$lib/document/new-document';
import type { MountedCanvasEditor } from './canvas-editor';

let editor: MountedCanvasEditor;

beforeEach(async () => {
  editor = openCanvasEditor(freshPageParts());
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
