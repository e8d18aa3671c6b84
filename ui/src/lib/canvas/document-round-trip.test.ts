import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import Modeler from 'bpmn-js/lib/Modeler';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { mountContainer } from '../../../tests/canvas/canvas-fixture';
import { contentChange, documentContent } from '../../../tests/canvas/document-content';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { seededRandom as random } from '../../../tests/fixtures/seeded-random';
import type { MountedCanvasEditor } from './canvas-editor';

/* eslint-disable @typescript-eslint/no-explicit-any */

const fixture = (name: string) => readFileSync(join('tests/fixtures/foreign', `${name}.bpmn`), 'utf8');

let editor: MountedCanvasEditor | undefined;
let plain: any;
afterEach(() => {
  editor?.destroy();
  plain?.destroy();
  editor = plain = undefined;
  vi.restoreAllMocks();
});

function openEditor(): MountedCanvasEditor {
  editor ??= openCanvasEditor();
  return editor;
}

/** Opened and saved by the program's canvas. */
async function throughProgram(xml: string): Promise<string> {
  const shown = openEditor();
  expect((await shown.importXml(xml)).imported).toBe(true);
  const saved = await shown.getXml();
  if (saved === null) throw new Error('no XML');
  return saved;
}

/** What the diagram toolkit as it comes loses by opening and saving: all of it when it refuses the text. */
async function lostByToolkit(xml: string): Promise<string[]> {
  plain ??= new Modeler({ container: mountContainer(1000, 600) });
  const before = documentContent(xml);
  try {
    await plain.importXML(xml);
  } catch {
    return before;
  }
  return contentChange(before, documentContent((await plain.saveXML({ format: true })).xml)).lost;
}

const drawnIds = () => editor!.getService('elementRegistry').getAll().map((e: any) => e.id);

// One document per kind of loss: what the toolkit drops there, and what must be drawn.
const kinds: Array<{ name: string; toolkitLoses: RegExp; drawn: string[] }> = [
  { name: 'id-with-blank', toolkitLoses: /#Task 1 /, drawn: ['Start 1', 'Task 1', 'End 1', 'Flow 1', 'Flow 2'] },
  { name: 'ids-other-characters', toolkitLoses: /#Prüfung /, drawn: ['Prüfung', '{6F9619FF-8B86-D011-B42D-00CF4FC964FF}', 'task#2/a', 'a:b:c', '-lead', '2', 'f&g'] },
  { name: 'event-definitions', toolkitLoses: /timerEventDefinition#Timer 1 /, drawn: ['Timer start', 'Message start', 'Conditional start', 'Escalate', 'Fail'] },
  { name: 'lanes', toolkitLoses: /laneSet#Lane set 1 /, drawn: ['Lane A', 'Lane B', 'Task A', 'Task B', 'Flow_1'] },
  { name: 'condition-unprefixed-type', toolkitLoses: /conditionExpression/, drawn: ['Flow_yes', 'Flow_no', 'Wait'] },
  { name: 'data-outputs', toolkitLoses: /dataOutput#Output 1 /, drawn: ['Produce', 'Report ref', 'Association 1'] },
  { name: 'process-no-participant-names', toolkitLoses: /BPMNShape#Ship_di /, drawn: ['Pool', 'Pack'] },
  { name: 'qualified-references', toolkitLoses: /participant#Pool .*processRef/, drawn: ['Pool', 'Start'] },
  { name: 'shared-ids', toolkitLoses: /Second of the same id/, drawn: ['Task_1', 'Task_2', 'Flow_1'] },
  { name: 'data-object-under-definitions', toolkitLoses: /dataObject#Order /, drawn: ['Check', 'Order_ref'] }
];

describe('a document from another tool, opened and saved', () => {
  test.each(kinds)('$name: every element, reference and attribute is still there', async ({ name, toolkitLoses, drawn }) => {
    const xml = fixture(name);
    const before = documentContent(xml);

    expect((await lostByToolkit(xml)).join('\n')).toMatch(toolkitLoses);

    const saved = await throughProgram(xml);
    expect(contentChange(before, documentContent(saved))).toEqual({ lost: [], added: [] });
    expect(drawnIds()).toEqual(expect.arrayContaining(drawn));

    // And once more: what was saved opens and saves to the same.
    expect(documentContent(await throughProgram(saved))).toEqual(documentContent(saved));
  }, 30_000);

  test('an element kept with an id the toolkit calls illegal can be edited, and the edit is saved', async () => {
    await throughProgram(fixture('id-with-blank'));
    const registry = editor!.getService('elementRegistry');
    editor!.getService('modeling').updateLabel(registry.get('Task 1'), 'Checked');
    editor!.getService('modeling').removeElements([registry.get('End 1')]);
    const saved = await editor!.getXml();
    const { lost, added } = contentChange(documentContent(fixture('id-with-blank')), documentContent(saved!));
    expect(added.join('\n')).toMatch(/#Task 1 .*name="Checked"/);
    // The end event goes with its flow and their layout; nothing else does.
    expect(lost.every((line) => /#(End 1|Flow 2)( di)? |Task 1 .*name="Check"|Task 1 > .*outgoing/.test(line))).toBe(true);
    expect(lost.join('\n')).toMatch(/BPMNShape#End 1 di /);
  }, 30_000);

  test('the layout of what is not drawn is kept, but not that of what was deleted', async () => {
    await throughProgram(fixture('process-no-participant-names'));
    editor!.getService('modeling').removeElements([editor!.getService('elementRegistry').get('Pack')]);
    const saved = (await editor!.getXml())!;
    expect(saved).toContain('bpmnElement="Ship"');
    expect(saved).not.toContain('Pack');
  }, 30_000);

  test('a refused import leaves the layout kept for the document shown', async () => {
    const xml = fixture('process-no-participant-names');
    await throughProgram(xml);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const refused = await openEditor().importXml(xml.replace(/<bpmndi:BPMNDiagram[^]*<\/bpmndi:BPMNDiagram>/, ''));
    expect(refused.imported).toBe(false);
    expect(contentChange(documentContent(xml), documentContent((await editor!.getXml())!))).toEqual({ lost: [], added: [] });
  }, 30_000);

  test('attributes of prefixes the document never binds are saved with their values, and reopen', async () => {
    const xml = readFileSync('tests/fixtures/unbound-prefix.bpmn', 'utf8');
    const values = (saved: string) => {
      const doc = new DOMParser().parseFromString(saved, 'application/xml');
      expect(doc.querySelector('parsererror')).toBeNull();
      const attribute = (id: string, name: string) => doc.querySelector(`[id="${id}"]`)?.getAttribute(name) ?? null;
      const meta = doc.getElementsByTagNameNS('urn:example:ext', 'meta')[0];
      return [attribute('Defs', 'ns0:exportedBy'), attribute('Task_1', 'ns0:color'), attribute('Task_1_di', 'ns0:shade'), meta?.getAttribute('ns1:key'), attribute('Task_1', 'name')];
    };
    const kept = ['Tool 9', '#ffcc00', 'light', 'k1', 'Review'];

    // The toolkit alone cannot save the document at all.
    plain ??= new Modeler({ container: mountContainer(1000, 600) });
    await plain.importXML(xml);
    await expect(plain.saveXML()).rejects.toThrow(/no namespace uri given for prefix <ns1>/);

    const saved = await throughProgram(xml);
    expect(values(saved)).toEqual(kept);
    const again = await throughProgram(saved);
    expect(values(again)).toEqual(kept);
    expect(again).toBe(saved);
  }, 30_000);

  test('a character past U+FFFF written as a reference is read as that character', async () => {
    const xml = fixture('process-no-participant-names').replace('name="Pack"', 'name="&#x1F4E6; &#128230; &amp;#x1F4E6;"');
    await throughProgram(xml);
    expect(editor!.getService('elementRegistry').get('Pack').businessObject.name).toBe('\u{1F4E6} \u{1F4E6} &#x1F4E6;');
  }, 30_000);

  test('booleans written as 1 and 0 keep their meaning', async () => {
    const xml = fixture('boolean-digits');
    const meanings = (saved: string) => {
      const doc = new DOMParser().parseFromString(saved, 'application/xml');
      const attribute = (id: string, name: string) => doc.querySelector(`[id="${id}"]`)?.getAttribute(name) ?? 'default';
      return [attribute('Process_1', 'isExecutable'), attribute('Interrupting', 'cancelActivity'), attribute('Beside', 'cancelActivity'), attribute('Pool_di', 'isHorizontal')];
    };
    plain ??= new Modeler({ container: mountContainer(1000, 600) });
    await plain.importXML(xml);
    // The toolkit alone turns "1" into false.
    expect(meanings((await plain.saveXML()).xml)).toEqual(['false', 'false', 'false', 'false']);

    const saved = await throughProgram(xml);
    expect(meanings(saved)).toEqual(['true', 'default', 'false', 'true']);
    const registry = editor!.getService('elementRegistry');
    expect(registry.get('Interrupting').businessObject.cancelActivity).toBe(true);
    expect(registry.get('Beside').businessObject.cancelActivity).toBe(false);
  }, 30_000);
});

// A seeded run over generated documents whose ids mix what the toolkit's reader calls illegal.
const escape = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
const PIECES = ['Task', 'Aufgabe ü', '1', ' ', '{', '}', '#', '/', '&', '<', '"', 'é', '-', '.', '_', 'x', ':', '株'];

function generatedDocument(seed: number): string {
  const next = random(seed);
  const pick = <T,>(list: T[]) => list[Math.floor(next() * list.length)];
  const used = new Set<string>();
  const id = () => {
    for (;;) {
      let text = '';
      const parts = 1 + Math.floor(next() * 4);
      for (let i = 0; i < parts; i++) text += pick(PIECES);
      if (next() < 0.3) text += String(Math.floor(next() * 1000));
      if (text.trim() && !used.has(text)) {
        used.add(text);
        return text;
      }
    }
  };
  const definitions: string[] = [];
  const nodes: Array<{ id: string; xml: string; w: number; h: number; shape: string }> = [];
  const count = 2 + Math.floor(next() * 6);
  for (let i = 0; i < count; i++) {
    const nodeId = id();
    const kind = pick(['task', 'task', 'startEvent', 'endEvent', 'intermediateCatchEvent', 'exclusiveGateway']);
    let inner = '';
    if (kind === 'intermediateCatchEvent' || (kind === 'startEvent' && next() < 0.5)) {
      const definition = pick(['timer', 'message', 'conditional', 'signal']);
      if (definition === 'timer') inner = `<bpmn:timerEventDefinition id="${escape(id())}"><bpmn:timeDuration xsi:type="tFormalExpression">PT${i}M</bpmn:timeDuration></bpmn:timerEventDefinition>`;
      if (definition === 'conditional') inner = `<bpmn:conditionalEventDefinition id="${escape(id())}"><bpmn:condition xsi:type="bpmn:tFormalExpression">x &gt; ${i}</bpmn:condition></bpmn:conditionalEventDefinition>`;
      if (definition === 'message' || definition === 'signal') {
        const target = id();
        definitions.push(`<bpmn:${definition} id="${escape(target)}" name="${definition} ${i}" />`);
        inner = `<bpmn:${definition}EventDefinition id="${escape(id())}" ${definition}Ref="${escape(target)}" />`;
      }
    }
    if (kind === 'endEvent' && next() < 0.5) {
      const target = id();
      definitions.push(`<bpmn:error id="${escape(target)}" errorCode="E${i}" />`);
      inner = `<bpmn:errorEventDefinition id="${escape(id())}" errorRef="${escape(target)}" />`;
    }
    const size = kind === 'task' ? [100, 80] : kind === 'exclusiveGateway' ? [50, 50] : [36, 36];
    nodes.push({ id: nodeId, xml: `<bpmn:${kind} id="${escape(nodeId)}" name="${escape(pick(PIECES))}">${inner}</bpmn:${kind}>`, w: size[0], h: size[1],
      // The toolkit shows a gateway's marker and writes that down; tools that draw it say so.
      shape: kind === 'exclusiveGateway' ? ' isMarkerVisible="true"' : '' });
  }
  const flows = nodes.slice(1).map((node, i) => ({ id: id(), from: nodes[i], to: node }));
  const lanes = next() < 0.5;
  const laneXml = lanes
    ? `<bpmn:laneSet id="${escape(id())}"><bpmn:lane id="${escape(id())}" name="Lane">${nodes.map((n) => `<bpmn:flowNodeRef>${escape(n.id)}</bpmn:flowNodeRef>`).join('')}</bpmn:lane></bpmn:laneSet>`
    : '';
  const processId = id();
  const pooled = lanes || next() < 0.3;
  const collaborationId = id();
  const participantId = id();
  const spare = next() < 0.4 ? { process: id(), task: id() } : null;
  const x = (i: number) => 100 + i * 160;
  const shapes = nodes.map((n, i) => `<bpmndi:BPMNShape id="${escape(id())}" bpmnElement="${escape(n.id)}"${n.shape}><dc:Bounds x="${x(i)}" y="${100 - n.h / 2}" width="${n.w}" height="${n.h}" /></bpmndi:BPMNShape>`);
  const edges = flows.map(
    (f, i) => `<bpmndi:BPMNEdge id="${escape(id())}" bpmnElement="${escape(f.id)}"><di:waypoint x="${x(i) + f.from.w}" y="100" /><di:waypoint x="${x(i + 1)}" y="100" /></bpmndi:BPMNEdge>`
  );
  const poolShapes = pooled
    ? [
        `<bpmndi:BPMNShape id="${escape(id())}" bpmnElement="${escape(participantId)}" isHorizontal="true"><dc:Bounds x="0" y="0" width="${x(count) + 40}" height="220" /></bpmndi:BPMNShape>`,
        ...(lanes ? [] : [])
      ]
    : [];
  const spareShapes = spare && pooled ? [`<bpmndi:BPMNShape id="${escape(id())}" bpmnElement="${escape(spare.task)}"><dc:Bounds x="100" y="400" width="100" height="80" /></bpmndi:BPMNShape>`] : [];
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" id="${escape(id())}" targetNamespace="urn:example:generated">
  ${definitions.join('\n  ')}
  ${pooled ? `<bpmn:collaboration id="${escape(collaborationId)}"><bpmn:participant id="${escape(participantId)}" processRef="${escape(processId)}" /></bpmn:collaboration>` : ''}
  <bpmn:process id="${escape(processId)}" isExecutable="false">
    ${laneXml}
    ${nodes.map((n) => n.xml).join('\n    ')}
    ${flows.map((f) => `<bpmn:sequenceFlow id="${escape(f.id)}" sourceRef="${escape(f.from.id)}" targetRef="${escape(f.to.id)}" />`).join('\n    ')}
  </bpmn:process>
  ${spare ? `<bpmn:process id="${escape(spare.process)}"><bpmn:task id="${escape(spare.task)}" /></bpmn:process>` : ''}
  <bpmndi:BPMNDiagram id="${escape(id())}">
    <bpmndi:BPMNPlane id="${escape(id())}" bpmnElement="${escape(pooled ? collaborationId : processId)}">
      ${[...poolShapes, ...shapes, ...edges, ...spareShapes].join('\n      ')}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>`;
}

test('a seeded run over generated documents with such ids keeps every element and reference', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  for (let seed = 1; seed <= 40; seed++) {
    const xml = generatedDocument(seed);
    const before = documentContent(xml);
    const saved = await throughProgram(xml);
    expect(contentChange(before, documentContent(saved)), `seed ${seed}`).toEqual({ lost: [], added: [] });
  }
  warn.mockRestore();
}, 120_000);
