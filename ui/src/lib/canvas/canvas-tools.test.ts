import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { freshPageParts, openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { newDocumentXml } from '$lib/document/new-document';
import type { MountedCanvasEditor } from './canvas-editor';
import { CANVAS_TOOLS } from './canvas-tools';

let editor: MountedCanvasEditor;

beforeEach(async () => {
  editor = openCanvasEditor(freshPageParts());
  await editor.importXml(newDocumentXml('Untitled Workflow'));
});
afterEach(() => {
  editor.destroy();
  vi.restoreAllMocks();
});

test.each(CANVAS_TOOLS)('the %s starts on the emptied palette and stays active', (tool) => {
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  editor.startTool(tool, new MouseEvent('click', { clientX: 10, clientY: 10 }));
  expect(editor.getService('dragging').context()).toBeTruthy();
  expect(errors).not.toHaveBeenCalled();
});
