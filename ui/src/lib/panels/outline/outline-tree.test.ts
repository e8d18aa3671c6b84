// The outline's rows over diagrams imported into the real canvas, with the built-in catalogue.
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { freshPageParts, openCanvasEditor } from '../../../../tests/canvas/editor-fixture';
import { builtinRegistry } from '../../../../tests/forms/modeler-fixture';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { diagramCalls } from '$lib/canvas/diagram-calls';
import { newDocumentXml } from '$lib/document/new-document';
import { QEL_NAMESPACE_URI } from '$lib/document/qel-package';
import { builtinTypes } from '$lib/types/builtin-types';
import { createOutlineIndex, type IndexedSource } from './outline-index';
import { outlineIcon, outlineRows, type OutlineNode } from './outline-tree';

const compare = new Intl.Collator('en-US').compare;
let editor: MountedCanvasEditor;

beforeEach(async () => {
  editor = openCanvasEditor(freshPageParts({ lookups: await builtinRegistry() }));
});
afterEach(() => editor.destroy());

const NS = `xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="${QEL_NAMESPACE_URI}"`;

/** Shapes drawn at the given spots; ids ending in "Flow" or "Assoc" are drawn as edges. */
function doc(semantic: string, plane: string, shapes: Record<string, [number, number, number?, number?]>): string {
  const di = Object.entries(shapes)
    .map(([id, [x, y, w = 100, h = 80]]) =>
      /Flow|Assoc/.test(id)
        ? `<bpmndi:BPMNEdge id="${id}_di" bpmnElement="${id}"><di:waypoint x="${x}" y="${y}"/><di:waypoint x="${x + 50}" y="${y}"/></bpmndi:BPMNEdge>`
        : `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"${w > 300 ? ' isExpanded="true"' : ''}><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}"/></bpmndi:BPMNShape>`
    )
    .join('');
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="D" targetNamespace="https://qel.studio/workflow">${semantic}
<bpmndi:BPMNDiagram id="BD"><bpmndi:BPMNPlane id="BP" bpmnElement="${plane}">${di}</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;
}

const process = (body: string) => `<bpmn:process id="P">${body}</bpmn:process>`;

const treeOf = (source: IndexedSource = editor) => createOutlineIndex(compare).rebuild(source, builtinTypes);

async function load(xml: string): Promise<OutlineNode[]> {
  expect((await editor.importXml(xml)).imported).toBe(true);
  return treeOf()!;
}

const shown = (tree: OutlineNode[], open: string[] = []) =>
  outlineRows(tree, new Set(open)).map(({ node, depth }) => [node.name, node.icon, depth]);

describe('rows', () => {
  test('a new document has no rows', async () => {
    expect(await load(newDocumentXml('Untitled Workflow'))).toEqual([]);
  });

  test('names are trimmed, fall back to the step type, then to the kind; sorted by name', async () => {
    const tree = await load(
      doc(
        process(`<bpmn:startEvent id="S" name="Begin"/><bpmn:task id="C" qel:stepType="context"/>
          <bpmn:task id="R" name=" Review "/><bpmn:endEvent id="E"/>
          <bpmn:sequenceFlow id="Flow1" sourceRef="S" targetRef="C" name="next"/>`),
        'P',
        { S: [0, 0, 36, 36], C: [100, 0], R: [250, 0], E: [400, 0, 36, 36], Flow1: [36, 18] }
      )
    );
    expect(shown(tree)).toEqual([
      ['Begin', '○', 0],
      ['context', '◎', 0],
      ['EndEvent', '●', 0],
      ['Review', '□', 0]
    ]);
  });

  test('a sub-process is a folder before every other row; its children show only while it is open', async () => {
    const tree = await load(
      doc(
        process(`<bpmn:task id="A" name="Alpha"/>
          <bpmn:subProcess id="G" name="Zulu phase"><bpmn:task id="G1" name="Second"/><bpmn:task id="G2" name="First"/></bpmn:subProcess>`),
        'P',
        { A: [0, 0], G: [200, 0, 400, 200], G1: [220, 40], G2: [400, 40] }
      )
    );
    expect(shown(tree)).toEqual([
      ['Zulu phase', '📁', 0],
      ['Alpha', '□', 0]
    ]);
    expect(tree[0]).toMatchObject({ isFolder: true, id: 'G' });
    expect(shown(tree, ['G'])).toEqual([
      ['Zulu phase', '📁', 0],
      ['First', '□', 1],
      ['Second', '□', 1],
      ['Alpha', '□', 0]
    ]);
  });

  test('flows and external labels have no row; an annotation and its association do', async () => {
    const tree = await load(
      doc(
        process(`<bpmn:startEvent id="S" name="Go"/><bpmn:exclusiveGateway id="X" name="OK?"/>
          <bpmn:sequenceFlow id="Flow1" sourceRef="S" targetRef="X"/>
          <bpmn:textAnnotation id="T"><bpmn:text>Remember</bpmn:text></bpmn:textAnnotation>
          <bpmn:association id="Assoc1" sourceRef="X" targetRef="T"/>`),
        'P',
        { S: [0, 0, 36, 36], X: [100, 0, 50, 50], Flow1: [36, 18], T: [300, 0, 100, 30], Assoc1: [150, 25] }
      )
    );
    expect(editor.getService('elementRegistry').filter((e: { type: string }) => e.type === 'label').length).toBe(2);
    expect(shown(tree)).toEqual([
      ['Association', '□', 0],
      ['Go', '○', 0],
      ['OK?', '◇', 0],
      ['TextAnnotation', '✎', 0]
    ]);
  });

  test('in a diagram of pools only the pools are listed', async () => {
    const tree = await load(
      doc(
        `<bpmn:collaboration id="Collab"><bpmn:participant id="Pool1" name="Sales" processRef="P1"/>
          <bpmn:participant id="Pool2" processRef="P2"/><bpmn:messageFlow id="MsgFlow" sourceRef="T1" targetRef="T2"/></bpmn:collaboration>
         <bpmn:process id="P1"><bpmn:laneSet id="LS"><bpmn:lane id="L1" name="Desk"><bpmn:flowNodeRef>T1</bpmn:flowNodeRef></bpmn:lane></bpmn:laneSet><bpmn:task id="T1" name="Quote"/></bpmn:process>
         <bpmn:process id="P2"><bpmn:task id="T2" name="Order"/></bpmn:process>`,
        'Collab',
        { Pool1: [0, 0, 600, 200], L1: [30, 0, 570, 200], T1: [100, 50], Pool2: [0, 300, 600, 200], T2: [100, 350] }
      )
    );
    expect(shown(tree)).toEqual([
      ['Participant', '□', 0],
      ['Sales', '□', 0]
    ]);
  });

  test('a collapsed sub-process is one folder row holding its content; the canvas root of its own drawing has none', async () => {
    const xml = doc(
      process(`<bpmn:subProcess id="Phase" name="Phase"><bpmn:task id="Inner" name="Inner"/></bpmn:subProcess>`),
      'P',
      { Phase: [0, 0] }
    ).replace(
      '</bpmn:definitions>',
      `<bpmndi:BPMNDiagram id="BD2"><bpmndi:BPMNPlane id="BP2" bpmnElement="Phase">
        <bpmndi:BPMNShape id="Inner_di" bpmnElement="Inner"><dc:Bounds x="0" y="0" width="100" height="80"/></bpmndi:BPMNShape>
      </bpmndi:BPMNPlane></bpmndi:BPMNDiagram></bpmn:definitions>`
    );
    const tree = await load(xml);
    expect(editor.getService('canvas').getRootElements().length).toBe(2);
    expect(tree.map((n) => [n.id, n.isFolder])).toEqual([['Phase', true]]);
    expect(shown(tree, ['Phase'])).toEqual([
      ['Phase', '📁', 0],
      ['Inner', '□', 1]
    ]);

    // Shown on its own, the sub-process's drawing lists its content at the top.
    const canvas = editor.getService('canvas');
    canvas.setRootElement(canvas.findRoot('Phase_plane'));
    expect(shown(treeOf()!)).toEqual([['Inner', '□', 0]]);
  });

  test('names sort by the locale, not by code point', async () => {
    const tree = await load(
      doc(process(`<bpmn:task id="B" name="beta"/><bpmn:task id="U" name="Ärger"/><bpmn:task id="A" name="alpha"/>`), 'P', {
        B: [0, 0],
        U: [150, 0],
        A: [300, 0]
      })
    );
    expect(tree.map((n) => n.name)).toEqual(['alpha', 'Ärger', 'beta']);
  });

  test('names are shown as text, whatever they hold', async () => {
    const tree = await load(doc(process(`<bpmn:task id="H" name="&lt;b&gt;bold&lt;/b&gt;"/>`), 'P', { H: [0, 0] }));
    expect(tree[0].name).toBe('<b>bold</b>');
  });
});

describe('symbols', () => {
  const bo = (attrs: Record<string, unknown> = {}, eventDefinition?: string) => ({
    ...attrs,
    ...(eventDefinition ? { eventDefinitions: [{ $type: eventDefinition }] } : {})
  });
  test.each([
    ['plain task', 'bpmn:Task', bo(), '□'],
    ['task of a step type', 'bpmn:Task', bo({ stepType: 'prompt' }), '»'],
    ['task of an unknown step type', 'bpmn:Task', bo({ stepType: 'gone' }), '□'],
    ['image task', 'bpmn:Task', bo({ stepType: 'image' }), '🖼'],
    ['step type on another task kind', 'bpmn:UserTask', bo({ stepType: 'prompt' }), '□'],
    ['message start', 'bpmn:StartEvent', bo({}, 'bpmn:MessageEventDefinition'), '✉'],
    ['start with an error definition', 'bpmn:StartEvent', bo({}, 'bpmn:ErrorEventDefinition'), '○'],
    ['end with a message definition', 'bpmn:EndEvent', bo({}, 'bpmn:MessageEventDefinition'), '●'],
    ['plain catch event', 'bpmn:IntermediateCatchEvent', bo(), '◎'],
    ['timer', 'bpmn:IntermediateCatchEvent', bo({}, 'bpmn:TimerEventDefinition'), '⏱'],
    ['parallel gateway', 'bpmn:ParallelGateway', bo(), '+'],
    ['inclusive gateway', 'bpmn:InclusiveGateway', bo(), '◇'],
    ['data store', 'bpmn:DataStoreReference', bo(), '⬡'],
    ['category', 'bpmn:Group', bo(), '▭'],
    ['sub-process', 'bpmn:SubProcess', bo(), '📁'],
    ['data object', 'bpmn:DataObjectReference', bo(), '□']
  ])('%s', (_, type, businessObject, icon) => {
    expect(outlineIcon({ id: 'x', type, businessObject }, builtinTypes)).toBe(icon);
  });

  test('without registered types every kind takes its fallback symbol', () => {
    const kinds = ['bpmn:ParallelGateway', 'bpmn:DataStoreReference', 'bpmn:SubProcess', 'bpmn:Lane'];
    expect(kinds.map((type) => outlineIcon({ id: 'x', type, businessObject: {} }, []))).toEqual(['◇', '⊟', '📁', '□']);
  });

  test('a type with an empty icon gives way to the next rule', () => {
    const types = [{ icon: '◆', bpmnType: 'bpmn:Task' }, { icon: '', bpmnType: 'bpmn:Task', stepType: 'mine' }];
    expect(outlineIcon({ id: 'x', type: 'bpmn:Task', businessObject: { stepType: 'mine' } }, types)).toBe('◆');
  });
});

test('without a canvas or its services there is no tree to show', () => {
  expect(treeOf(diagramCalls(() => undefined))).toBeNull();
  const noRoot = diagramCalls((name: string) => (name === 'canvas' ? { getRootElement: () => undefined } : { getAll: () => [] }));
  expect(treeOf(noRoot)).toBeNull();
});

describe('a rebuild keeps what did not change', () => {
  // A task and a sub-process holding two tasks; each case changes the diagram, brings the tree
  // up to date (rebuilt whole, or from the elements the command changed) and says which nodes
  // must be new objects. Every other node must be the one from before, and the rows those of a
  // tree built afresh.
  const FOLDER = doc(
    process(`<bpmn:task id="Top" name="Top"/>
      <bpmn:subProcess id="Phase" name="Phase"><bpmn:task id="In1" name="One"/><bpmn:task id="In2" name="Two"/></bpmn:subProcess>`),
    'P',
    { Top: [0, 0], Phase: [200, 0, 400, 200], In1: [220, 40], In2: [400, 40] }
  );
  const get = (id: string) => editor.getService('elementRegistry').get(id);
  const cases: [string, () => void, string[]][] = [
    ['a move', () => editor.getService('modeling').moveElements([get('Top')], { x: 5, y: 0 }), []],
    ['a rename at the top level', () => editor.getService('modeling').updateLabel(get('Top'), 'Renamed'), ['Top']],
    ['a rename inside the folder', () => editor.getService('modeling').updateLabel(get('In2'), 'Second'), ['Phase', 'In2']],
    ['a rename that changes the order', () => editor.getService('modeling').updateLabel(get('In1'), 'Zero'), ['Phase', 'In1']],
    ['a removal inside the folder', () => editor.getService('modeling').removeElements([get('In1')]), ['Phase']],
    ['a rename of the folder', () => editor.getService('modeling').updateLabel(get('Phase'), 'Stage'), ['Phase']]
  ];
  const ways = ['rebuilt whole', 'followed'] as const;
  test.each(ways.flatMap((way) => cases.map(([name, change, renewed]) => [way, name, change, renewed] as const)))(
    '%s: %s',
    async (way, _, change, renewed) => {
      expect((await editor.importXml(FOLDER)).imported).toBe(true);
      const index = createOutlineIndex(compare);
      const before = index.rebuild(editor, builtinTypes)!;
      const changed: string[] = [];
      const stop = editor.followDocument((_change, elements) => changed.push(...elements.map((e) => e.id)));
      change();
      stop();
      const after = (way === 'followed' ? index.follow(editor, changed, builtinTypes) : index.rebuild(editor, builtinTypes))!;
      const nodes = (tree: OutlineNode[]): OutlineNode[] => tree.flatMap((node) => [node, ...nodes(node.children)]);
      const old = new Map(nodes(before).map((node) => [node.id, node]));
      const fresh = nodes(after).filter((node) => node !== old.get(node.id)).map((node) => node.id);
      expect(fresh.sort()).toEqual([...renewed].sort());
      expect(after === before).toBe(renewed.length === 0);
      expect(shown(after, ['Phase'])).toEqual(shown(treeOf()!, ['Phase']));
    }
  );
});

test('rows are made once per node and depth', async () => {
  const tree = await load(doc(process(`<bpmn:task id="A" name="A"/><bpmn:task id="B" name="B"/>`), 'P', { A: [0, 0], B: [200, 0] }));
  const made = new WeakMap();
  const first = outlineRows(tree, new Set(), made);
  const renamed = { ...tree[1], name: 'C' };
  const second = outlineRows([tree[0], renamed], new Set(), made);
  expect(second[0]).toBe(first[0]);
  expect(second[1]).not.toBe(first[1]);
  expect(second[1]).toEqual({ node: renamed, depth: 0 });
});
