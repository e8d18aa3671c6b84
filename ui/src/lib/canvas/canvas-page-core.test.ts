// The canvas with the real document format, task-type entry functions, registry and stores.
import { get } from 'svelte/store';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { captionShown } from '../../../tests/canvas/canvas-fixture';
import { freshPageParts, openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { builtinRegistry } from '../../../tests/forms/modeler-fixture';
import { newDocumentXml } from '$lib/document/new-document';
import { QEL_NAMESPACE_URI } from '$lib/document/qel-package';
import { createDocumentStore, type DocumentStore } from '$lib/state/document-store';
import { builtinTypes } from '$lib/types/builtin-types';
import type { MountedCanvasEditor } from './canvas-editor';

let editor: MountedCanvasEditor;
let document: DocumentStore;

beforeEach(async () => {
  document = createDocumentStore();
  editor = openCanvasEditor(freshPageParts({ lookups: await builtinRegistry(), document }));
});
afterEach(() => editor.destroy());

const nextTimers = () => new Promise((resolve) => setTimeout(resolve, 0));
const entriesIn = (xml: string) => [...xml.matchAll(/<qel:taskTypeEntry stepType="([^"]*)"/g)].map((m) => m[1]);

/** A process of plain tasks, each given as [id, step type or none], side by side. */
const withTasks = (tasks: [string, string?][]) => `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:qel="${QEL_NAMESPACE_URI}" id="D" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1">${tasks
    .map(([id, stepType]) => `<bpmn:task id="${id}"${stepType === undefined ? '' : ` qel:stepType="${stepType}"`}/>`)
    .join('')}</bpmn:process>
  <bpmndi:BPMNDiagram id="BD"><bpmndi:BPMNPlane id="BP" bpmnElement="Process_1">${tasks
    .map(([id], i) => `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"><dc:Bounds x="${i * 150}" y="0" width="100" height="80"/></bpmndi:BPMNShape>`)
    .join('')}</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;

/** Undo steps: a command with nested ones counts once. */
const undoSteps = () => new Set(editor.getService('commandStack')._stack.map((entry: { id: number }) => entry.id)).size;

test('the template imports without a change and exports with the qel namespace and its metadata', async () => {
  expect(await editor.importXml(newDocumentXml('Untitled Workflow'))).toEqual({ imported: true, migrated: false, undrawn: [] });
  const xml = (await editor.getXml())!;
  expect(xml).toContain(`xmlns:qel="${QEL_NAMESPACE_URI}"`);
  expect(xml).toMatch(/<qel:workflowMeta description="" defaultModel="gpt-4o" targetLanguage="" targetFramework="" version="1.0" \/>/);
  expect(entriesIn(xml)).toEqual([]);
  expect(get(document).isDirty).toBe(false);
});

test('an import that lacks entries brings them in line as one command and marks the document dirty', async () => {
  const tasks: [string, string?][] = [['A', 'context'], ['B', 'prompt'], ['C'], ['D']];
  expect(await editor.importXml(withTasks(tasks))).toEqual({ imported: true, migrated: true, undrawn: [] });
  expect(undoSteps()).toBe(1);
  expect(get(document).isDirty).toBe(true);
  expect(entriesIn((await editor.getXml())!)).toEqual(['context', 'prompt', '']);
});

test('the first task of a new step type adds its entry inside its placement: one undo takes back both, one redo brings both back; deleting it drops the entry', async () => {
  await editor.importXml(newDocumentXml('Untitled Workflow'));
  await nextTimers();
  const modeling = editor.getService('modeling');
  const commandStack = editor.getService('commandStack');
  const registry = editor.getService('elementRegistry');
  const root = editor.getService('canvas').getRootElement();
  const businessObject = editor.getService('bpmnFactory').create('bpmn:Task', { stepType: 'rule' });
  const task = modeling.createShape({ type: 'bpmn:Task', businessObject }, { x: 300, y: 200 }, root);
  await nextTimers();
  expect(undoSteps()).toBe(1);
  commandStack.undo();
  await nextTimers();
  expect([registry.get(task.id), commandStack.canRedo()]).toEqual([undefined, true]);
  commandStack.redo();
  await nextTimers();
  expect(registry.get(task.id)).toBe(task);
  expect(entriesIn((await editor.getXml())!)).toEqual(['rule']);

  document.markClean();
  modeling.removeElements([task]);
  await nextTimers();
  expect(entriesIn((await editor.getXml())!)).toEqual([]);
  expect(get(document).isDirty).toBe(true);
});

test('an import whose entries match its tasks changes nothing', async () => {
  const xml = (await editor.importXml(withTasks([['A', 'context'], ['B']])), await editor.getXml())!;
  expect(await editor.importXml(xml)).toEqual({ imported: true, migrated: false, undrawn: [] });
  expect(undoSteps()).toBe(0);
});

test('a task is drawn in the look of its built-in type', async () => {
  await editor.importXml(withTasks([['A', 'context']]));
  const context = builtinTypes.find((t) => t.stepType === 'context')!;
  const group = editor.getService('elementRegistry').getGraphics('A');
  const caption = await captionShown(group);
  expect([caption?.icon[0], caption?.name[0]]).toEqual([context.icon, context.name]);
});

test('the label editor opened on a new task stays open; the entry follows once it closes', async () => {
  await editor.importXml(withTasks([['A', 'context']]));
  await nextTimers();
  const source = editor.getService('elementRegistry').get('A');
  const task = editor.getService('autoPlace').append(source, editor.getService('elementFactory').createShape({ type: 'bpmn:Task' }));
  const directEditing = editor.getService('directEditing');
  expect(directEditing.isActive(task)).toBe(true);
  await nextTimers();
  expect(directEditing.isActive(task)).toBe(true);

  directEditing._textbox.content.innerText = 'Summarise';
  directEditing.complete();
  await nextTimers();
  expect(task.businessObject.name).toBe('Summarise');
  expect(entriesIn((await editor.getXml())!)).toEqual(['context', '']);
});
