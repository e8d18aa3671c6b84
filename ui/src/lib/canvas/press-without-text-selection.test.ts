// The drawing's text is selectable to the engine, so that a press is cheap; a selection that
// would start in the drawing is called off, one in the label editor is not.
import { afterEach, beforeEach, expect, test } from 'vitest';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import type { MountedCanvasEditor } from './canvas-editor';

const XML = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" id="D" targetNamespace="t">
  <bpmn:process id="P"><bpmn:task id="T" name="Draft"/></bpmn:process>
  <bpmndi:BPMNDiagram id="BD"><bpmndi:BPMNPlane id="BP" bpmnElement="P"><bpmndi:BPMNShape id="T_di" bpmnElement="T"><dc:Bounds x="0" y="0" width="100" height="80"/></bpmndi:BPMNShape></bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;

let editor: MountedCanvasEditor;
beforeEach(async () => {
  editor = openCanvasEditor();
  await editor.importXml(XML);
});
afterEach(() => editor.destroy());

/** Whether a selection starting at `node` goes ahead. */
const selectionStarts = (node: Node) => node.dispatchEvent(new Event('selectstart', { bubbles: true, cancelable: true }));

test('a selection starting in the drawing, on a label or on the background, is called off', () => {
  const gfx = editor.getService('elementRegistry').getGraphics('T') as SVGGElement;
  const label = gfx.querySelector('text')!;
  expect(label.textContent).toContain('Draft');
  const svg = editor.getService('canvas')._svg;
  expect([label.firstChild!, gfx, svg].map(selectionStarts)).toEqual([false, false, false]);
});

test('a selection in the label editor goes ahead', () => {
  const task = editor.getService('elementRegistry').get('T');
  editor.getService('directEditing').activate(task);
  const content = editor.getService('directEditing')._textbox.content as HTMLElement;
  expect(content.isConnected).toBe(true);
  expect(selectionStarts(content)).toBe(true);
});

/** The page's selection once it has been told of a change. */
async function selectionAfter(select: (selection: Selection) => void) {
  const selection = document.getSelection()!;
  select(selection);
  document.dispatchEvent(new Event('selectionchange'));
  await Promise.resolve();
  return selection.toString();
}

test('a selection that reaches into the drawing from elsewhere is called off; one beside it stays', async () => {
  const note = document.body.appendChild(document.createElement('p'));
  note.textContent = 'Beside the drawing';
  try {
    expect(await selectionAfter((s) => s.selectAllChildren(document.body))).toBe('');
    expect(await selectionAfter((s) => s.selectAllChildren(note))).toBe('Beside the drawing');
  } finally {
    note.remove();
    document.getSelection()!.removeAllRanges();
  }
});
