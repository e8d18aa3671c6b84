import { BpmnModdle } from 'bpmn-moddle';
import { describe, expect, test } from 'vitest';
import type { TypeDefinition } from '$lib/types/type-definition';
import type { TypeLookups } from '$lib/types/type-registry';
import { ensureExtensionElements, getOrCreateExtensionElement } from './extension-elements';
import type { DiagramElement, ModdleElement } from './model-types';
import { QEL_NAMESPACE_URI, qelModdleExtensions } from './qel-package';
import { addTaskTypeEntry, removeTaskTypeEntry, syncTaskTypeEntries, type EntryDiagram } from './task-type-entries';

const bpmn = new BpmnModdle(qelModdleExtensions());

const catalogue = [
  { bpmnType: 'bpmn:StartEvent', description: 'Start here.' },
  { bpmnType: 'bpmn:Task', description: 'A plain task.' },
  { bpmnType: 'bpmn:Task', stepType: 'context', description: 'Background.' },
  { bpmnType: 'bpmn:Task', stepType: 'prompt', description: 'A prompt.' }
] as TypeDefinition[];

function lookupsOf(types: TypeDefinition[]): TypeLookups {
  return {
    getByStepType: (stepType) => types.find((t) => t.stepType === stepType),
    getByBpmnTypeAndEvent: (bpmnType, event) =>
      types.find((t) => t.bpmnType === bpmnType && t.eventDefinitionType === event)
  };
}
const lookups = lookupsOf(catalogue);

/** A diagram read by the real moddle, with a stand-in element registry and modeling service. */
async function diagram(content: string) {
  const xml = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:qel="${QEL_NAMESPACE_URI}" id="D">
  <bpmn:process id="Process_1">${content}</bpmn:process>
</bpmn:definitions>`;
  const { rootElement: definitions } = await bpmn.fromXML(xml);
  const process: ModdleElement = definitions.rootElements[0];
  const root: EntryDiagram['rootElement'] = { id: process.id, type: 'bpmn:Process', businessObject: process };
  let elements: DiagramElement[] = (process.flowElements ?? []).map((bo: ModdleElement) => ({
    id: bo.id,
    type: bo.$type,
    businessObject: bo
  }));
  const commands: Array<[DiagramElement, Record<string, unknown>]> = [];
  const modeling = {
    updateProperties(element: DiagramElement, properties: Record<string, unknown>) {
      commands.push([element, properties]);
      Object.assign(element.businessObject!, properties);
    }
  };
  const registry = { filter: (match: (e: DiagramElement) => boolean) => [root, ...elements].filter(match) };
  const entryDiagram: EntryDiagram = { rootElement: root, moddle: bpmn, modeling, elementRegistry: registry, lookups };
  const d = {
    definitions,
    process,
    root,
    commands,
    modeling,
    registry,
    entryDiagram,
    addTask(id: string, stepType?: string, type = 'bpmn:Task') {
      elements.push({ id, type, businessObject: bpmn.create(type, { id, ...(stepType === undefined ? {} : { stepType }) }) });
    },
    removeTask(id: string) {
      elements = elements.filter((e) => e.id !== id);
    },
    sync: () => syncTaskTypeEntries(entryDiagram),
    add: (stepType?: string) => addTaskTypeEntry(entryDiagram, stepType),
    remove: (stepType?: string) => removeTaskTypeEntry(entryDiagram, stepType),
    meta: (): ModdleElement | undefined =>
      process.extensionElements?.values?.find((v: ModdleElement) => v.$type === 'qel:WorkflowMeta'),
    entries: () => (d.meta()?.taskTypeEntries ?? []).map((e: ModdleElement) => [e.stepType, e.description]),
    xml: async () => (await bpmn.toXML(definitions, { format: true })).xml
  };
  return d;
}

const META = '<bpmn:extensionElements><qel:workflowMeta version="2.0">ENTRIES</qel:workflowMeta></bpmn:extensionElements>';
const withEntries = (...stepTypes: string[]) =>
  META.replace('ENTRIES', stepTypes.map((s) => `<qel:taskTypeEntry stepType="${s}" description="kept" />`).join(''));

describe('syncTaskTypeEntries', () => {
  test('a diagram without metadata gets it with one entry per step type, in the order met, as one command', async () => {
    const d = await diagram(`
      <bpmn:task id="A" qel:stepType="context" /><bpmn:task id="B" /><bpmn:task id="C" qel:stepType="prompt" />
      <bpmn:task id="D" qel:stepType="" /><bpmn:userTask id="U" qel:stepType="ignored" /><bpmn:task id="E" qel:stepType="unknown" />`);
    expect(d.sync()).toBe(true);
    expect(d.meta()).toMatchObject({ description: '', defaultModel: 'gpt-4o', targetLanguage: '', targetFramework: '', version: '1.0' });
    expect(d.entries()).toEqual([
      ['context', 'Background.'],
      ['', 'A plain task.'],
      ['prompt', 'A prompt.'],
      ['unknown', 'A plain task.']
    ]);
    expect(d.commands).toHaveLength(1);
    expect(d.commands[0][0]).toBe(d.root);
    expect(d.commands[0][1]).toEqual({ extensionElements: d.process.extensionElements });
    expect(d.meta()!.$parent).toBe(d.process.extensionElements);
    expect(d.meta()!.taskTypeEntries[0].$parent).toBe(d.meta());

    const xml = await d.xml();
    expect(xml).toContain('<qel:taskTypeEntry stepType="" description="A plain task." />');
    expect(d.sync()).toBe(false);
    expect(d.commands).toHaveLength(1);
  });

  test('a diagram without tasks gains metadata but reports no change and records nothing', async () => {
    const d = await diagram('<bpmn:startEvent id="S" />');
    expect(d.sync()).toBe(false);
    expect(d.commands).toHaveLength(0);
    expect(await d.xml()).toContain('<qel:workflowMeta description="" defaultModel="gpt-4o" targetLanguage="" targetFramework="" version="1.0" />');
  });

  test('unused entries go, duplicates of a used step type stay, existing metadata is kept', async () => {
    const d = await diagram(`${withEntries('context', 'context', 'gone', 'gone', 'prompt')}<bpmn:task id="A" qel:stepType="context" />`);
    expect(d.sync()).toBe(true);
    expect(d.entries()).toEqual([['context', 'kept'], ['context', 'kept']]);
    expect(d.meta()!.version).toBe('2.0');
    expect(d.commands).toHaveLength(1);
  });

  test('an entry without a step type stands for the plain tasks', async () => {
    const d = await diagram(`${META.replace('ENTRIES', '<qel:taskTypeEntry description="x" />')}<bpmn:task id="A" />`);
    expect(d.sync()).toBe(false);
    expect(d.commands).toHaveLength(0);
  });

  test('without a plain task type the description is empty', async () => {
    const d = await diagram('<bpmn:task id="A" qel:stepType="other" />');
    syncTaskTypeEntries({ ...d.entryDiagram, lookups: lookupsOf([]) });
    expect(d.entries()).toEqual([['other', '']]);
  });
});

describe('addTaskTypeEntry and removeTaskTypeEntry', () => {
  test('a second task of a listed step type records nothing; a new step type adds its entry', async () => {
    const d = await diagram(`${withEntries('context')}<bpmn:task id="A" qel:stepType="context" />`);
    d.addTask('B', 'context');
    expect(d.add('context')).toBe(false);
    d.addTask('C', 'prompt');
    expect(d.add('prompt')).toBe(true);
    d.addTask('D');
    expect(d.add(undefined)).toBe(true);
    expect(d.entries()).toEqual([['context', 'kept'], ['prompt', 'A prompt.'], ['', 'A plain task.']]);
    expect(d.commands).toHaveLength(2);
  });

  test('removing one of two tasks keeps the entry; removing the last drops every entry of it', async () => {
    const d = await diagram(
      `${withEntries('context', 'prompt', 'context')}<bpmn:task id="A" qel:stepType="context" /><bpmn:task id="B" qel:stepType="context" />`
    );
    d.removeTask('A');
    expect(d.remove('context')).toBe(false);
    d.removeTask('B');
    expect(d.remove('context')).toBe(true);
    expect(d.entries()).toEqual([['prompt', 'kept']]);
    expect(d.commands).toHaveLength(1);
    expect(d.remove('context')).toBe(false);
  });

  test('a task of another BPMN kind does not keep an entry alive', async () => {
    const d = await diagram(`${withEntries('context')}<bpmn:serviceTask id="S" qel:stepType="context" />`);
    expect(d.remove('context')).toBe(true);
  });

  test('removing creates nothing when there is no list to remove from', async () => {
    for (const content of ['', '<bpmn:extensionElements />', '<bpmn:extensionElements><qel:workflowMeta /></bpmn:extensionElements>']) {
      const d = await diagram(content);
      const before = await d.xml();
      expect(d.remove('context')).toBe(false);
      expect(await d.xml()).toBe(before);
      expect(d.commands).toHaveLength(0);
    }
  });
});

describe('extension elements', () => {
  test('ensureExtensionElements attaches a new container or gives an existing one a list', async () => {
    const task = bpmn.create('bpmn:Task', { id: 'T' });
    const created = ensureExtensionElements(task, bpmn);
    expect(created).toMatchObject({ $type: 'bpmn:ExtensionElements', values: [] });
    expect(created.$parent).toBe(task);
    expect(ensureExtensionElements(task, bpmn)).toBe(created);

    const bare = bpmn.create('bpmn:Task', { extensionElements: bpmn.create('bpmn:ExtensionElements') });
    expect(ensureExtensionElements(bare, bpmn).values).toEqual([]);
  });

  test('getOrCreateExtensionElement finds the first of a type or appends one', async () => {
    const d = await diagram('<bpmn:extensionElements><qel:properties /><qel:workflowMeta version="3" /><qel:workflowMeta /></bpmn:extensionElements>');
    const found = getOrCreateExtensionElement(d.process, 'qel:WorkflowMeta', bpmn);
    expect(found.version).toBe('3');
    const task = bpmn.create('bpmn:Task');
    const made = getOrCreateExtensionElement(task, 'qel:Properties', bpmn, { values: [] });
    expect(task.extensionElements.values).toEqual([made]);
    expect(made.$parent).toBe(task.extensionElements);
  });
});
