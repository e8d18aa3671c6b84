// Typing in the Library's description boxes with pauses around the 300 ms write and the 50 ms
// refresh that follows it: every character is kept in the box and reaches the document. Inside a
// collapsed sub-process the boxes show and edit the entries of the process, which holds the
// document's metadata.
import { describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { flushPendingEdits } from '$lib/app/pending-edits';
import { runCommand, type CommandContext } from '$lib/app/page-commands';
import { taskTypeDescriptions } from '$lib/document/task-type-entries';
import { diagram, QEL_NS, typeInto } from '../../../../tests/forms/modeler-fixture';
import { panelOnCanvas } from '../../../../tests/forms/panel-fixture';
import LibraryPanel from './LibraryPanel.svelte';

const page = panelOnCanvas(LibraryPanel);

const body = '<bpmn:task id="C" name="Facts" qel:stepType="context"/><bpmn:task id="P" name="Ask" qel:stepType="prompt"/>';
const xml = diagram(body, ['C', 'P']);

async function showLibrary() {
  await page.load(xml);
  // The entry upkeep of the import runs on a timer of its own.
  await new Promise((r) => setTimeout(r, 10));
  page.show();
  vi.useFakeTimers();
}

const stored = (stepType: string) =>
  taskTypeDescriptions(page.editor.getService('canvas').getRootElement().businessObject).get(stepType);
/** The description box of the entry named `name`. */
function box(name: string): HTMLTextAreaElement {
  const entry = page.panel.queryAll('.entry').find((e) => e.querySelector('.name')!.textContent === name);
  if (!entry) throw new Error(`no entry ${name}`);
  return entry.querySelector('textarea')!;
}
const pressKey = (name: string, key: string) => typeInto(box(name), box(name).value + key);
const pause = (ms: number) => {
  vi.advanceTimersByTime(ms);
  flushSync();
};

describe('typing a Library description', () => {
  test.each([
    ['just under the write', 299],
    ['just past the write, before the refresh', 310],
    ['between the write and the refresh', 340],
    ['just past the refresh', 360],
    ['well past both', 1000]
  ])('with pauses %s (%i ms) keeps every character', async (_case, ms) => {
    await showLibrary();
    typeInto(box('Context'), '');
    let typed = '';
    for (const key of 'A0123') {
      pressKey('Context', key);
      typed += key;
      pause(ms);
      expect(box('Context').value).toBe(typed);
    }
    pause(400);
    expect(box('Context').value).toBe('A0123');
    expect(stored('context')).toBe('A0123');
  });

  test.each([
    ['within the pause', 100],
    ['after the write', 400]
  ])('an undo %s takes back the typed description, not the earlier move', async (_case, ms) => {
    await showLibrary();
    const modeling = page.editor.getService('modeling');
    modeling.moveElements([page.editor.getService('elementRegistry').get('P')], { x: 30, y: 0 });
    const before = stored('context');
    typeInto(box('Context'), 'Typed');
    pause(ms);
    runCommand('undo', { editor: page.editor } as unknown as CommandContext);
    pause(100);
    expect([stored('context'), box('Context').value]).toEqual([before, before]);
    expect(page.editor.getService('elementRegistry').get('P').x).toBe(280);
  });

  test('typing in a second entry within the pause keeps both texts', async () => {
    await showLibrary();
    typeInto(box('Context'), 'facts');
    pause(250);
    typeInto(box('Prompt'), 'ask');
    // The first write lands at 300 ms and its refresh at 350 ms, while the second waits until 550 ms.
    pause(110);
    expect(stored('context')).toBe('facts');
    expect(box('Prompt').value).toBe('ask');
    pressKey('Prompt', '!');
    pause(400);
    expect([box('Context').value, box('Prompt').value]).toEqual(['facts', 'ask!']);
    expect([stored('context'), stored('prompt')]).toEqual(['facts', 'ask!']);
  });

  test('a document imported while a write waits shows its own text, and the write is dropped', async () => {
    await showLibrary();
    const before = stored('context');
    typeInto(box('Context'), 'typed in the first');
    vi.useRealTimers();
    await page.editor.importXml(xml);
    await new Promise((r) => setTimeout(r, 10));
    flushSync();
    expect(box('Context').value).toBe(before);
    await new Promise((r) => setTimeout(r, 400));
    expect(stored('context')).toBe(before);
  });
});

// A Context step at the top and a Prompt step inside a collapsed sub-process, each drawn on its plane.
const SUB_PROCESS_XML = `<?xml version="1.0" encoding="UTF-8"?>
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

const settle = async () => {
  await new Promise((r) => setTimeout(r, 80));
  flushSync();
};

/** Opens the document, drills into the sub-process and shows the Library. */
async function libraryInSubProcess() {
  const editor = await page.load(SUB_PROCESS_XML);
  const canvas = editor.getService('canvas');
  canvas.setRootElement(editor.getService('elementRegistry').get('Sub_plane'));
  expect(canvas.getRootElement().businessObject.$type).toBe('bpmn:SubProcess');
  const panel = page.show();
  await settle();
  return panel;
}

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
    const xml = (await page.editor.getXml())!;
    const inner = xml.slice(xml.indexOf('<bpmn:subProcess'), xml.indexOf('</bpmn:subProcess>'));
    expect(inner).not.toContain('workflowMeta');
    expect(metas(xml)).toHaveLength(1);
    expect(metas(xml)[0].match(/stepType="prompt"/g)).toHaveLength(1);
    expect(metas(xml)[0]).toContain('description="Asked inside"');

    const canvas = page.editor.getService('canvas');
    canvas.setRootElement(page.editor.getService('elementRegistry').get('Process_1'));
    await settle();
    expect(box('Prompt').value).toBe('Asked inside');
  });

  test('a save and a new step type placed inside add no metadata to the sub-process', async () => {
    await libraryInSubProcess();
    const canvas = page.editor.getService('canvas');
    const shape = page.editor.getService('elementFactory').createShape({ type: 'bpmn:Task' });
    shape.businessObject.stepType = 'rule';
    page.editor.getService('modeling').createShape(shape, { x: 400, y: 300 }, canvas.getRootElement());
    await settle();
    const xml = (await page.editor.getXml())!;
    const inner = xml.slice(xml.indexOf('<bpmn:subProcess'), xml.indexOf('</bpmn:subProcess>'));
    expect(inner).not.toContain('workflowMeta');
    expect(metas(xml)).toHaveLength(1);
    expect(metas(xml)[0]).toContain('stepType="rule"');
  });
});
