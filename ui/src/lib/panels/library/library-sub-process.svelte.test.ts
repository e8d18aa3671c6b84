// The Library while the canvas shows the plane of a collapsed sub-process: it shows and edits the
// entries of the process, which holds the document's metadata, and so does every save.
import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { flushPendingEdits } from '$lib/app/pending-edits';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { pageCanvasBindings } from '$lib/canvas/page-bindings';
import { selectionStore } from '$lib/state/selection-store';
import { builtinTypes } from '$lib/types/builtin-types';
import { typeRegistry } from '$lib/types/type-registry';
import { openCanvasEditor } from '../../../../tests/canvas/editor-fixture';
import { QEL_NS, render, typeInto, warmUpModeler, WARM_UP_TIMEOUT } from '../../../../tests/forms/modeler-fixture';
import LibraryPanel from './LibraryPanel.svelte';

beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
vi.setConfig({ testTimeout: 30_000 });
beforeAll(() => typeRegistry.registerAll(builtinTypes), WARM_UP_TIMEOUT);

// A Context step at the top and a Prompt step inside a collapsed sub-process, each drawn on its plane.
const XML = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:qel="${QEL_NS}" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" isExecutable="false">
    <bpmn:extensionElements>
      <qel:workflowMeta version="1.0" defaultModel="gpt-4o">
        <qel:taskTypeEntry stepType="context" description="Our facts" />
        <qel:taskTypeEntry stepType="prompt" description="Our question" />
      </qel:workflowMeta>
    </bpmn:extensionElements>
    <bpmn:task id="C" name="Facts" qel:stepType="context" />
    <bpmn:subProcess id="Sub" name="Inner">
      <bpmn:task id="P" name="Ask" qel:stepType="prompt" />
    </bpmn:subProcess>
  </bpmn:process>
  <bpmndi:BPMNDiagram id="D1"><bpmndi:BPMNPlane id="Plane_1" bpmnElement="Process_1">
    <bpmndi:BPMNShape id="C_di" bpmnElement="C"><dc:Bounds x="100" y="100" width="100" height="80" /></bpmndi:BPMNShape>
    <bpmndi:BPMNShape id="Sub_di" bpmnElement="Sub" isExpanded="false"><dc:Bounds x="300" y="100" width="100" height="80" /></bpmndi:BPMNShape>
  </bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
  <bpmndi:BPMNDiagram id="D2"><bpmndi:BPMNPlane id="Plane_2" bpmnElement="Sub">
    <bpmndi:BPMNShape id="P_di" bpmnElement="P"><dc:Bounds x="100" y="100" width="100" height="80" /></bpmndi:BPMNShape>
  </bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;

let editor: MountedCanvasEditor | undefined;
let panel: ReturnType<typeof render> | undefined;
afterEach(() => {
  flushPendingEdits();
  panel?.unmount();
  vi.useRealTimers();
  editor?.destroy();
  editor = undefined;
  selectionStore.clear();
});

const settle = async () => {
  await new Promise((r) => setTimeout(r, 80));
  flushSync();
};

/** Opens the document, drills into the sub-process and shows the Library. */
async function libraryInSubProcess() {
  editor = openCanvasEditor(pageCanvasBindings);
  await editor.importXml(XML);
  const canvas = editor.getService('canvas');
  canvas.setRootElement(editor.getService('elementRegistry').get('Sub_plane'));
  expect(canvas.getRootElement().businessObject.$type).toBe('bpmn:SubProcess');
  panel = render(LibraryPanel, { visible: true, editor });
  await settle();
  return panel;
}

const box = (name: string): HTMLTextAreaElement => {
  const entry = panel!.queryAll('.entry').find((e) => e.querySelector('.name')!.textContent === name);
  if (!entry) throw new Error(`no entry ${name}`);
  return entry.querySelector('textarea')!;
};
const metas = (xml: string) => [...xml.matchAll(/<qel:workflowMeta[\s\S]*?<\/qel:workflowMeta>/g)].map((m) => m[0]);

describe('the Library inside a collapsed sub-process', () => {
  test('shows the descriptions the document gives', async () => {
    await libraryInSubProcess();
    expect([box('Context').value, box('Prompt').value]).toEqual(['Our facts', 'Our question']);
  });

  test('an edit changes the document\'s entry: no metadata inside the sub-process, and the top shows the new text', async () => {
    await libraryInSubProcess();
    typeInto(box('Prompt'), 'Asked inside');
    flushPendingEdits();
    await settle();
    const xml = (await editor!.getXml())!;
    const inner = xml.slice(xml.indexOf('<bpmn:subProcess'), xml.indexOf('</bpmn:subProcess>'));
    expect(inner).not.toContain('workflowMeta');
    expect(metas(xml)).toHaveLength(1);
    expect(metas(xml)[0].match(/stepType="prompt"/g)).toHaveLength(1);
    expect(metas(xml)[0]).toContain('description="Asked inside"');

    const canvas = editor!.getService('canvas');
    canvas.setRootElement(editor!.getService('elementRegistry').get('Process_1'));
    await settle();
    expect(box('Prompt').value).toBe('Asked inside');
  });

  test('a save and a new step type placed inside add no metadata to the sub-process', async () => {
    await libraryInSubProcess();
    const canvas = editor!.getService('canvas');
    const shape = editor!.getService('elementFactory').createShape({ type: 'bpmn:Task' });
    shape.businessObject.stepType = 'rule';
    editor!.getService('modeling').createShape(shape, { x: 400, y: 300 }, canvas.getRootElement());
    await settle();
    const xml = (await editor!.getXml())!;
    const inner = xml.slice(xml.indexOf('<bpmn:subProcess'), xml.indexOf('</bpmn:subProcess>'));
    expect(inner).not.toContain('workflowMeta');
    expect(metas(xml)).toHaveLength(1);
    expect(metas(xml)[0]).toContain('stepType="rule"');
  });
});
