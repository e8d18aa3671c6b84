// The mounted outline over the real canvas while the user drills into a collapsed sub-process
// with the canvas's own buttons and comes back up by its breadcrumbs.
import { afterEach, beforeEach, expect, test } from 'vitest';
import { mountContainer } from '../../../../tests/canvas/canvas-fixture';
import { freshPageParts, openCanvasEditor } from '../../../../tests/canvas/editor-fixture';
import { click, render, settle } from '$lib/bars/bars-fixture';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { QEL_NAMESPACE_URI } from '$lib/document/qel-package';
import { selectionStore } from '$lib/state/selection-store';
import OutlinePanel from './OutlinePanel.svelte';

const NS = `xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:qel="${QEL_NAMESPACE_URI}"`;
const bounds = (id: string, x: number) =>
  `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"><dc:Bounds x="${x}" y="0" width="100" height="80"/></bpmndi:BPMNShape>`;

// A process with a task and a collapsed sub-process, whose two tasks are drawn on a plane of its own.
const COLLAPSED = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="D" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="P">
    <bpmn:task id="Top" name="Top task"/>
    <bpmn:subProcess id="Phase" name="Phase"><bpmn:task id="In1" name="Inner one"/><bpmn:task id="In2" name="Inner two"/></bpmn:subProcess>
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BD"><bpmndi:BPMNPlane id="BP" bpmnElement="P">${bounds('Top', 0)}${bounds('Phase', 200)}</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
  <bpmndi:BPMNDiagram id="BD2"><bpmndi:BPMNPlane id="BP2" bpmnElement="Phase">${bounds('In1', 0)}${bounds('In2', 200)}</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;

let editor: MountedCanvasEditor;
let container: HTMLElement;

beforeEach(async () => {
  container = mountContainer();
  editor = openCanvasEditor(freshPageParts(), container);
  expect((await editor.importXml(COLLAPSED)).imported).toBe(true);
});
afterEach(() => editor.destroy());

const rows = (panel: HTMLElement) =>
  [...panel.querySelectorAll('.row')].map((row) => `${row.querySelector('.name')!.textContent}@${(row as HTMLElement).style.paddingLeft}`);
const row = (panel: HTMLElement, name: string) =>
  [...panel.querySelectorAll('.row')].find((r) => r.querySelector('.name')!.textContent === name)!;

test("a collapsed sub-process's folder holds its tasks; the rows follow drilling into it and back up", async () => {
  const panel = render(OutlinePanel, { visible: true, editor });
  expect(rows(panel)).toEqual(['Phase@12px', 'Top task@12px']);
  click(row(panel, 'Phase'));
  expect(rows(panel)).toEqual(['Phase@12px', 'Inner one@28px', 'Inner two@28px', 'Top task@12px']);

  // The canvas's drill-down button on the collapsed shape shows its own drawing.
  click(container.querySelector('.bjs-drilldown')!);
  expect(editor.getService('canvas').getRootElement().id).toBe('Phase_plane');
  await settle();
  expect(rows(panel)).toEqual(['Inner one@12px', 'Inner two@12px']);

  // The breadcrumb of the process leads back up, to the process's rows with the folder still open.
  click(container.querySelector('.bjs-breadcrumbs a')!);
  expect(editor.getService('canvas').getRootElement().id).toBe('P');
  await settle();
  expect(rows(panel)).toEqual(['Phase@12px', 'Inner one@28px', 'Inner two@28px', 'Top task@12px']);
});

test('a document imported while the outline shows is drawn and listed', async () => {
  const panel = render(OutlinePanel, { visible: true, editor });
  const other = COLLAPSED.replace('name="Top task"', 'name="Other top"');
  expect((await editor.importXml(other)).imported).toBe(true);
  await settle();
  expect(rows(panel)).toEqual(['Phase@12px', 'Other top@12px']);
});

test('the selected row follows the canvas selection, ids that every object has included', async () => {
  const ids = ['constructor', 'toString', '__proto__'];
  const tasks = ids.map((id) => `<bpmn:task id="${id}" name="Task ${id}"/>`).join('');
  const shapes = ids.map((id, i) => bounds(id, i * 150)).join('');
  const xml = COLLAPSED.replace('<bpmn:task id="Top" name="Top task"/>', tasks).replace(bounds('Top', 0), shapes);
  // The page's selection store, which the panel follows.
  editor.destroy();
  editor = openCanvasEditor(freshPageParts({ selection: selectionStore }), container);
  expect((await editor.importXml(xml)).imported).toBe(true);
  const panel = render(OutlinePanel, { visible: true, editor });
  await settle();
  const selectedRows = () => [...panel.querySelectorAll('.row.selected')].map((r) => r.getAttribute('data-element-id'));
  expect(selectedRows()).toEqual([]);
  for (const id of [...ids, 'Phase', 'constructor']) {
    editor.getService('selection').select(editor.getService('elementRegistry').get(id));
    await settle();
    expect(selectedRows()).toEqual([id]);
  }
  editor.getService('selection').select([]);
  await settle();
  expect(selectedRows()).toEqual([]);
});
