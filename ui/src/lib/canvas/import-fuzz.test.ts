// Seeded fuzz of documents through the canvas's import: every import ends, none throws, and a
// refused one leaves the diagram shown, its command stack and its text as they were.
import { afterAll, beforeAll, expect, test, vi } from 'vitest';
import { diagramXml } from '../../../tests/canvas/canvas-fixture';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { seededRandom } from '../../../tests/fixtures/seeded-random';
import type { MountedCanvasEditor } from './canvas-editor';

/* eslint-disable @typescript-eslint/no-explicit-any */

const SEED = Number(process.env.QEL_FUZZ_SEED ?? 1703);
const CASES = Number(process.env.QEL_FUZZ_CASES ?? 120);

function random(seed: number) {
  const next = seededRandom(seed);
  const below = (n: number) => Math.floor(next() * n);
  return { below, pick: <T>(list: readonly T[]): T => list[below(list.length)] };
}

const POOL = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" id="Defs" targetNamespace="https://qel.studio/workflow">
  <bpmn:collaboration id="Collab"><bpmn:participant id="Pool" name="Team" processRef="Proc" /></bpmn:collaboration>
  <bpmn:process id="Proc">
    <bpmn:laneSet id="Lanes"><bpmn:lane id="Lane" name="Lane"><bpmn:flowNodeRef>T1</bpmn:flowNodeRef></bpmn:lane></bpmn:laneSet>
    <bpmn:startEvent id="Start" name="Begin" />
    <bpmn:task id="T1" name="One" />
    <bpmn:subProcess id="Sub" name="Inner"><bpmn:task id="T3" name="Three" /></bpmn:subProcess>
    <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="T1" />
    <bpmn:sequenceFlow id="F2" sourceRef="T1" targetRef="Sub" />
  </bpmn:process>
  <bpmndi:BPMNDiagram id="Diagram">
    <bpmndi:BPMNPlane id="Plane" bpmnElement="Collab">
      <bpmndi:BPMNShape id="Pool_di" bpmnElement="Pool" isHorizontal="true"><dc:Bounds x="0" y="0" width="700" height="250" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Lane_di" bpmnElement="Lane" isHorizontal="true"><dc:Bounds x="30" y="0" width="670" height="250" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Start_di" bpmnElement="Start"><dc:Bounds x="60" y="100" width="36" height="36" /><bpmndi:BPMNLabel><dc:Bounds x="55" y="140" width="46" height="14" /></bpmndi:BPMNLabel></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="T1_di" bpmnElement="T1"><dc:Bounds x="150" y="80" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Sub_di" bpmnElement="Sub" isExpanded="false"><dc:Bounds x="350" y="80" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNEdge id="F1_di" bpmnElement="F1"><di:waypoint x="96" y="118" /><di:waypoint x="150" y="120" /></bpmndi:BPMNEdge>
      <bpmndi:BPMNEdge id="F2_di" bpmnElement="F2"><di:waypoint x="250" y="120" /><di:waypoint x="350" y="120" /></bpmndi:BPMNEdge>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
  <bpmndi:BPMNDiagram id="SubDiagram">
    <bpmndi:BPMNPlane id="SubPlane" bpmnElement="Sub">
      <bpmndi:BPMNShape id="T3_di" bpmnElement="T3"><dc:Bounds x="100" y="100" width="100" height="80" /></bpmndi:BPMNShape>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>`;

const SEEDS = [POOL, diagramXml([{ id: 'S', type: 'startEvent', width: 36, height: 36 }, { id: 'T', stepType: 'context' }, { id: 'E', type: 'endEvent' }], { flows: true })];
const NUMBERS = ['NaN', '', 'abc', '-1', '0', '1e309', '-Infinity', '1e12', '12abc', ' 7 '];
const IDS = ['Defs', 'Collab', 'Pool', 'Proc', 'Lane', 'Start', 'T1', 'Sub', 'T3', 'F1', 'F2', 'S', 'T', 'E', 'Process_1', 'nothing', ''];
const JUNK = ['<', '>', '&', '"', "'", '</bpmn:task>', '<!--', ']]>', '\u0000', '\u{1F600}', 'é', '\u000B', '\r\n', '&#13;', '\uFFFE'];
// Attributes of prefixes bound nowhere or to "", and BPMN elements where the schema allows none.
const STRAYS = [' ns0:a="1"', ' xmlns:ns1="" ns1:b="2"', ' xsi:c="3"', ' bpmn:d="4"', ' xmlns:ns2=""'];
const MISPLACED = ['<bpmn:dataObject id="Loose" />', '<bpmn:task id="T1" />', '<bpmn:lane id="L" />', '<bpmn:nothing id="N" />'];

type Mutation = (xml: string) => string;

function mutations(r: ReturnType<typeof random>): Mutation[] {
  const at = (xml: string, pattern: RegExp, change: (match: RegExpExecArray) => string) => {
    const matches = [...xml.matchAll(pattern)];
    if (!matches.length) return xml;
    const m = r.pick(matches) as RegExpExecArray;
    return xml.slice(0, m.index) + change(m) + xml.slice(m.index! + m[0].length);
  };
  return [
    (xml) => at(xml, /\b(x|y|width|height)="[^"]*"/g, (m) => `${m[1]}="${r.pick(NUMBERS)}"`),
    (xml) => at(xml, / [\w:]+="[^"]*"/g, () => ''),
    (xml) => at(xml, /<[^<>]+\/>/g, () => ''),
    (xml) => at(xml, /<(bpmndi:BPMN\w+|bpmn:\w+)\b[^]*?<\/\1>/g, () => ''),
    (xml) => at(xml, /\b(bpmnElement|sourceRef|targetRef|processRef|attachedToRef)="[^"]*"/g, (m) => `${m[1]}="${r.pick(IDS)}"`),
    (xml) => at(xml, /\bid="[^"]*"/g, () => `id="${r.pick(IDS)}"`),
    (xml) => {
      const lines = xml.split('\n');
      const i = r.below(lines.length);
      lines.splice(i, 0, lines[i]);
      return lines.join('\n');
    },
    // A further diagram, a copy of one, whose plane shows some element.
    (xml) =>
      at(xml, /<bpmndi:BPMNDiagram\b[^]*?<\/bpmndi:BPMNDiagram>/g, (m) =>
        m[0] + m[0].replace(/\bid="/g, 'id="copy_').replace(/(BPMNPlane[^>]*bpmnElement=")[^"]*/, `$1${r.pick(IDS)}`)
      ),
    (xml) => at(xml, /<[\w:]+(?=[\s/>])/g, (m) => m[0] + r.pick(STRAYS)),
    (xml) => at(xml, /<bpmn:process\b/g, (m) => r.pick(MISPLACED) + m[0]),
    (xml) => xml.slice(0, r.below(xml.length)),
    (xml) => {
      const i = r.below(xml.length);
      return xml.slice(0, i) + r.pick(JUNK) + xml.slice(i);
    }
  ];
}

function fuzzedDocuments(): string[] {
  const r = random(SEED);
  const all = mutations(r);
  return Array.from({ length: CASES }, () => {
    let xml = r.pick(SEEDS);
    for (let n = 1 + r.below(3); n > 0; n--) xml = r.pick(all)(xml);
    return xml;
  });
}

const SHOWN = diagramXml([{ id: 'A' }, { id: 'B' }], { flows: true });
let editor: MountedCanvasEditor;

beforeAll(() => {
  for (const method of ['error', 'warn'] as const) vi.spyOn(console, method).mockImplementation(() => {});
  editor = openCanvasEditor();
});
afterAll(() => {
  editor.destroy();
  vi.restoreAllMocks();
});

async function showWithEdit() {
  expect((await editor.importXml(SHOWN)).imported).toBe(true);
  editor.getService('modeling').updateLabel(editor.getService('elementRegistry').get('A'), 'edited');
  return { task: editor.getService('elementRegistry').get('A'), xml: await editor.getXml() };
}

test(`${CASES} fuzzed documents (seed ${SEED}): each import ends; a refused one leaves the window as it was`, async () => {
  let shown = await showWithEdit();
  let refused = 0;
  for (const [index, xml] of fuzzedDocuments().entries()) {
    const what = `case ${index} of seed ${SEED}`;
    const result = await editor.importXml(xml);
    if (result.imported) {
      await expect(editor.getXml().then((text) => typeof text), what).resolves.toBe('string');
      shown = await showWithEdit();
      continue;
    }
    refused += 1;
    expect(editor.getService('elementRegistry').get('A'), what).toBe(shown.task);
    expect(await editor.getXml(), what).toBe(shown.xml);
    expect(editor.getService('commandStack').canUndo(), what).toBe(true);
  }
  // The mutations are meant to break documents in many ways, not only their XML.
  expect(refused).toBeGreaterThan(CASES / 4);
}, 120_000);
