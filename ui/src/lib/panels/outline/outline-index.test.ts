// The outline brought up to date from the elements that commands changed reads the same as one
// built afresh: a seeded run of edits, undos and redos on the real canvas.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { freshPageParts, openCanvasEditor } from '../../../../tests/canvas/editor-fixture';
import { seededRandom } from '../../../../tests/fixtures/seeded-random';
import { builtinRegistry } from '../../../../tests/forms/modeler-fixture';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { builtinTypes } from '$lib/types/builtin-types';
import { createOutlineIndex } from './outline-index';
import { outlineRows, type OutlineNode } from './outline-tree';

/* eslint-disable @typescript-eslint/no-explicit-any */

const compare = new Intl.Collator('en-US').compare;
let editor: MountedCanvasEditor;

beforeEach(async () => {
  editor = openCanvasEditor(freshPageParts({ lookups: await builtinRegistry() }));
});
afterEach(() => editor.destroy());

const BPMN = `xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC"`;
const START = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${BPMN} id="D" targetNamespace="https://qel.studio/workflow"><bpmn:process id="P">
<bpmn:task id="T1" name="Alpha"/><bpmn:task id="T2" name="Beta"/><bpmn:startEvent id="S" name="Begin"/>
<bpmn:subProcess id="Sub" name="Phase"><bpmn:task id="In1" name="Alpha"/></bpmn:subProcess>
</bpmn:process><bpmndi:BPMNDiagram id="BD"><bpmndi:BPMNPlane id="BP" bpmnElement="P">
<bpmndi:BPMNShape id="T1_di" bpmnElement="T1"><dc:Bounds x="0" y="0" width="100" height="80"/></bpmndi:BPMNShape>
<bpmndi:BPMNShape id="T2_di" bpmnElement="T2"><dc:Bounds x="0" y="150" width="100" height="80"/></bpmndi:BPMNShape>
<bpmndi:BPMNShape id="S_di" bpmnElement="S"><dc:Bounds x="0" y="300" width="36" height="36"/></bpmndi:BPMNShape>
<bpmndi:BPMNShape id="Sub_di" bpmnElement="Sub" isExpanded="true"><dc:Bounds x="300" y="0" width="600" height="400"/></bpmndi:BPMNShape>
<bpmndi:BPMNShape id="In1_di" bpmnElement="In1"><dc:Bounds x="340" y="40" width="100" height="80"/></bpmndi:BPMNShape>
</bpmndi:BPMNPlane></bpmndi:BPMNDiagram></bpmn:definitions>`;

const NAMES = ['Alpha', 'alpha', 'Beta', '', '  ', 'Zed', 'Ärger', 'Beta'];

test('seeded edits: the followed tree reads as one built afresh, and only changed nodes are new', async () => {
  expect((await editor.importXml(START)).imported).toBe(true);
  const get = (name: string) => editor.getService(name);
  const random = seededRandom(4317);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)];
  const shapes = (): any[] => get('elementRegistry').filter((e: any) => !e.waypoints && e.type !== 'label' && e.parent);
  const tasks = () => shapes().filter((e) => e.type !== 'bpmn:SubProcess');
  const sub = () => get('elementRegistry').get('Sub');
  const onTask = (edit: (task: any) => void) => {
    const task = pick(tasks());
    if (task.type === 'bpmn:Task') edit(task);
  };
  const newTask = () => get('elementFactory').createShape({ type: 'bpmn:Task' });
  const edits: [string, () => void][] = [
    ['rename', () => get('modeling').updateLabel(pick(shapes()), pick(NAMES))],
    ['add a task', () => get('modeling').createShape(newTask(), { x: 100 + random() * 50, y: 500 }, get('canvas').getRootElement())],
    ['add a task inside', () => sub() && get('modeling').createShape(newTask(), { x: 600, y: 250 }, sub())],
    ['move into the sub-process', () => sub() && get('modeling').moveElements([pick(tasks())], { x: 1, y: 0 }, sub())],
    ['move out to the top', () => get('modeling').moveElements([pick(tasks())], { x: 1, y: 0 }, get('canvas').getRootElement())],
    ['move in place', () => get('modeling').moveElements([pick(shapes())], { x: 3, y: 0 })],
    ['give a step type', () => onTask((t) => get('modeling').updateModdleProperties(t, t.businessObject, { stepType: pick(['context', 'prompt', undefined]) }))],
    ['replace by an event', () => onTask((t) => get('bpmnReplace').replaceElement(t, { type: 'bpmn:IntermediateThrowEvent' }))],
    ['remove', () => { const s = pick(shapes()); if (s) get('modeling').removeElements([s]); }],
    ['undo', () => get('commandStack').undo()],
    ['redo', () => get('commandStack').redo()]
  ];
  const index = createOutlineIndex(compare);
  let tree = index.rebuild(editor, builtinTypes)!;
  const changed = new Set<string>();
  const stop = editor.followDocument((_change, elements) => elements.forEach((e) => changed.add(e.id)));
  const rows = (nodes: OutlineNode[]) => {
    const folders = new Set<string>(shapes().map((e) => e.id));
    return outlineRows(nodes, folders).map(({ node, depth }) => `${'  '.repeat(depth)}${node.id} ${node.name} ${node.icon}`);
  };
  const all = (nodes: OutlineNode[]): OutlineNode[] => nodes.flatMap((node) => [node, ...all(node.children)]);
  const done: string[] = [];
  // The toolkit reports those failures of drawing code on the console.
  const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
  try {
    for (let step = 0; step < 150; step++) {
      const burst = 1 + Math.floor(random() * 3);
      for (let i = 0; i < burst; i++) {
        const [name, edit] = pick(edits);
        done.push(name);
        // Some drawing code needs a layout engine that the test page lacks; an edit that fails on
        // it is taken back, and the outline must read right all the same.
        try {
          if (shapes().length) edit();
        } catch {
          done.push('(failed)');
        }
      }
      const before = new Map(all(tree).map((node) => [node.id, node]));
      const next = index.follow(editor, [...changed], builtinTypes)!;
      const fresh = createOutlineIndex(compare).rebuild(editor, builtinTypes)!;
      expect(rows(next), done.join(', ')).toEqual(rows(fresh));
      // A node untouched by the burst is the very node from before.
      for (const node of all(next)) if (!changed.has(node.id) && !node.isFolder) expect(node, node.id).toBe(before.get(node.id) ?? node);
      changed.clear();
      tree = next;
    }
  } finally {
    quiet.mockRestore();
    stop();
  }
}, 30_000);

test('a burst that touches nothing listed gives back the same tree', async () => {
  expect((await editor.importXml(START)).imported).toBe(true);
  const index = createOutlineIndex(compare);
  const tree = index.rebuild(editor, builtinTypes)!;
  const moved: string[] = [];
  const stop = editor.followDocument((_change, elements) => moved.push(...elements.map((e) => e.id)));
  editor.getService('modeling').moveElements([editor.getService('elementRegistry').get('T1')], { x: 10, y: 10 });
  stop();
  expect(moved).toContain('T1');
  expect(index.follow(editor, moved, builtinTypes)).toBe(tree);
});
