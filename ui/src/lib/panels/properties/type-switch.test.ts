import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import type { TypeDefinition } from '$lib/types/type-definition';
import type { TypeRegistry } from '$lib/types/type-registry';
import { builtin, builtinRegistry, diagram, openModeler, type TestModeler, warmUpModeler, WARM_UP_TIMEOUT } from '../../../../tests/forms/modeler-fixture';
import { isCurrent, switcherGroups, switchProperties, switchType } from './type-switch';

beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
// Each test makes a real modeler, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

let registry: TypeRegistry;
beforeAll(async () => {
  registry = await builtinRegistry();
}, WARM_UP_TIMEOUT);

let m: TestModeler | undefined;
afterEach(() => {
  m?.destroy();
  m = undefined;
});

const listed = (types: Iterable<TypeDefinition>, disabled: string[] = []) =>
  switcherGroups(types, new Set(disabled)).map((g) => `${g.label}: ${g.types.map((t) => t.name).join(', ')}`);

describe('the switcher list', () => {
  test('holds the built-in task types, grouped in key order and sorted by name', () => {
    expect(listed(getTypes())).toEqual([
      'AI: Context, Prompt, Rule, Skill, Tool',
      'Business: Assumption, Decision, KPI, Objective, Requirement, Risk, Stakeholder',
      'Product: Epic, Experiment, Feature, Journey, Persona, Story',
      'Software: API Endpoint, Component, Database, Dependency, Event, Issue, Model, Service, Test',
      'Workflow: Image, Task'
    ]);
  });

  test('user-made types form "My Types" between Business and Product; disabled types are missing', () => {
    const mine = (name: string): TypeDefinition => ({ ...builtin('Task'), id: `my-${name}`, name, category: 'my', stepType: `my-${name}` });
    const types = [...getTypes(), mine('zeta'), mine('Alpha'), { ...mine('odd'), category: 'zz-custom' }];
    const risk = builtin('Risk').id;
    expect(listed(types, [risk, builtin('Task').id])).toEqual([
      'AI: Context, Prompt, Rule, Skill, Tool',
      'Business: Assumption, Decision, KPI, Objective, Requirement, Stakeholder',
      'My Types: Alpha, zeta',
      'Product: Epic, Experiment, Feature, Journey, Persona, Story',
      'Software: API Endpoint, Component, Database, Dependency, Event, Issue, Model, Service, Test',
      'Workflow: Image',
      'zz-custom: odd'
    ]);
  });

  test.each([
    ['Context', 'context', true],
    ['Context', 'prompt', false],
    ['Task', '', false]
  ])('%s is highlighted for step type %j: %j', (name, stepType, current) => {
    expect(isCurrent(builtin(name), stepType)).toBe(current);
  });
});

function getTypes(): TypeDefinition[] {
  let types: TypeDefinition[] = [];
  registry.subscribe((s) => (types = [...s.types.values()]))();
  return types;
}

describe('switching a task', () => {
  const contextTask =
    '<bpmn:task id="T" name="Read me" qel:stepType="context" notes="n" source="file" format="md" scope="global" content="text">' +
    '<bpmn:extensionElements><qel:properties><qel:property name="k"/></qel:properties></bpmn:extensionElements></bpmn:task>';

  async function switchTo(body: string, from: string, to: string, flush = vi.fn()) {
    m = await openModeler(diagram(body, ['T']));
    const setStepType = vi.fn();
    const switched = switchType(
      { element: m.element('T'), editor: m.editor, resolved: builtin(from), setStepType, flushPendingEdits: flush },
      builtin(to)
    );
    return { switched, setStepType, bo: m.bo('T') };
  }

  test('Context → Task removes the keys Task lacks and the step type; one undo restores them', async () => {
    const { bo, setStepType } = await switchTo(contextTask, 'Context', 'Task');
    expect([bo.stepType, bo.source, bo.format, bo.scope, bo.content]).toEqual([undefined, undefined, undefined, undefined, undefined]);
    expect([bo.name, bo.notes]).toEqual(['Read me', 'n']);
    expect(bo.extensionElements.values.map((v: any) => v.$type)).toEqual(['qel:Properties']);
    expect(setStepType).toHaveBeenCalledWith('');
    const xml = await m!.xml();
    expect(xml).not.toMatch(/stepType|source=|content=|null/);
    m!.undo();
    expect([bo.stepType, bo.source, bo.format, bo.scope, bo.content, bo.name]).toEqual(['context', 'file', 'md', 'global', 'text', 'Read me']);
    expect(m!.get('commandStack').canUndo()).toBe(false);
  });

  test('Task → Image removes name and notes', async () => {
    const { bo, setStepType } = await switchTo('<bpmn:task id="T" name="Pic" notes="n"/>', 'Task', 'Image');
    expect([bo.stepType, bo.name, bo.notes]).toEqual(['image', undefined, undefined]);
    expect(setStepType).toHaveBeenCalledWith('image');
  });

  test('a key the schema does not declare is removed, not saved as "null"', async () => {
    await switchTo('<bpmn:task id="T" qel:stepType="story" persona="Ann"/>', 'Story', 'Task');
    expect(await m!.xml()).not.toContain('persona');
  });

  test('pending form edits are written before the switch', async () => {
    const order: string[] = [];
    m = await openModeler(diagram(contextTask, ['T']));
    m.get('eventBus').on('commandStack.changed', () => order.push('command'));
    switchType(
      {
        element: m.element('T'),
        editor: m.editor,
        resolved: builtin('Context'),
        setStepType: () => {},
        flushPendingEdits: () => order.push('flush')
      },
      builtin('Prompt')
    );
    expect(order).toEqual(['flush', 'command']);
  });

  test.each([
    ['no modeler', true, false],
    ['no element', false, true]
  ])('with %s nothing is written', (_, hasModeler, hasElement) => {
    const editor = { writers: vi.fn() };
    const element = { id: 'T', type: 'bpmn:Task' };
    const switched = switchType(
      {
        element: hasElement ? element : null,
        editor: hasModeler ? editor : null,
        resolved: builtin('Task'),
        setStepType: vi.fn(),
        flushPendingEdits: vi.fn()
      },
      builtin('Image')
    );
    expect(switched).toBe(false);
    expect(editor.writers).not.toHaveBeenCalled();
  });

  test('the properties of one switch', () => {
    expect(switchProperties(builtin('Prompt'), builtin('Rule'))).toEqual({
      systemPrompt: undefined,
      userPrompt: undefined,
      outputFormat: undefined,
      defaultModel: undefined,
      temperature: undefined,
      stepType: 'rule'
    });
  });
});
