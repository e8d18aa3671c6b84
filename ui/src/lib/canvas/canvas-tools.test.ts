import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { mountContainer } from '../../../tests/canvas/canvas-fixture';
import { freshPageParts, openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { newDocumentXml } from '$lib/document/new-document';
import type { MountedCanvasEditor } from './canvas-editor';
import { CANVAS_TOOLS } from './canvas-tools';

let editor: MountedCanvasEditor;
let container: HTMLElement;

beforeEach(async () => {
  container = mountContainer();
  editor = openCanvasEditor(freshPageParts(), container);
  await editor.importXml(newDocumentXml('Untitled Workflow'));
});
afterEach(() => {
  editor.destroy();
  vi.restoreAllMocks();
});

test.each(CANVAS_TOOLS)("the %s starts without the toolkit's palette and stays active", (tool) => {
  const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  editor.startTool(tool, new MouseEvent('click', { clientX: 10, clientY: 10 }));
  expect(editor.getService('dragging').context()).toBeTruthy();
  expect(errors).not.toHaveBeenCalled();
});

test("the toolkit's palette is never built, and the canvas makes no room for it", () => {
  expect(container.querySelector('.djs-palette')).toBeNull();
  expect(container.querySelector('.djs-palette-shown')).toBeNull();
});
