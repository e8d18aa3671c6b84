import { get } from 'svelte/store';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { MemoryStorage } from '../../../tests/fixtures/memory-storage';
import { builtinTypes } from './builtin-types';
import { typeVerificationKey, verifyTypeSignature } from './compiled-key';
import type { TypeDefinition } from './type-definition';
import { createTypeLists } from './type-lists';
import { createTypeRegistry } from './type-registry';

function registry() {
  const log = { error: vi.fn() };
  const registry = createTypeRegistry({ storage: new MemoryStorage(), verify: verifyTypeSignature, log });
  return { registry, log, lists: createTypeLists(registry) };
}

const byName = (name: string, n = 0) => builtinTypes.filter((t) => t.name === name)[n];

let loaded: ReturnType<typeof registry>;

beforeAll(async () => {
  loaded = registry();
  await loaded.registry.registerAll(builtinTypes);
});

describe('the compiled key and the signatures', () => {
  test('the page holds a public P-256 key only', () => {
    expect(Object.keys(typeVerificationKey)).toEqual(['key_ops', 'ext', 'kty', 'crv', 'x', 'y']);
    expect(typeVerificationKey).toMatchObject({ key_ops: ['verify'], ext: true, kty: 'EC', crv: 'P-256' });
    expect(typeVerificationKey.x).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(typeVerificationKey.y).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(typeVerificationKey).not.toHaveProperty('d');
  });

  test('all 47 built-ins verify against the compiled key and register in catalogue order', async () => {
    expect(builtinTypes).toHaveLength(47);
    const verdicts = await Promise.all(builtinTypes.map((t) => verifyTypeSignature(t)));
    expect(verdicts.every(Boolean)).toBe(true);
    expect(loaded.log.error).not.toHaveBeenCalled();
    expect([...get(loaded.registry).types.keys()]).toEqual(builtinTypes.map((t) => t.id));
  });

  test('a built-in changed without a new signature is rejected with one console error; the rest load', async () => {
    const { registry: changed, log } = registry();
    const tampered = builtinTypes.map((t) =>
      t.name === 'Start' ? { ...t, colors: { ...t.colors, fill: t.colors.fill.toUpperCase() } } : t
    );
    await changed.registerAll(tampered);
    expect(get(changed).types.size).toBe(46);
    expect(log.error).toHaveBeenCalledTimes(1);
    expect(log.error.mock.calls[0][1]).toMatch(/^TypeDefinition "Start" \(a1b2c3d4-0001-0001-0001-000000000001\)/);
  });
});

describe('the catalogue', () => {
  test('counts per category', () => {
    const counts = Object.fromEntries([...get(loaded.lists.typesByCategory)].map(([c, list]) => [c, list.length]));
    expect(counts).toEqual({ workflow: 20, ai: 5, software: 9, business: 7, product: 6 });
  });

  test('counts of fields and options', () => {
    const fields = builtinTypes.flatMap((t) => t.form);
    const byType: Record<string, number> = {};
    for (const f of fields) byType[f.type] = (byType[f.type] ?? 0) + 1;
    expect(fields).toHaveLength(210);
    expect(byType).toEqual({
      text: 80, textarea: 80, select: 37, code: 6, number: 2, 'key-value': 2, range: 1, 'model-selector': 1, image: 1
    });
    expect(builtinTypes.map((t) => t.form.length).join(' ')).toBe(
      '2 2 3 3 2 2 2 2 2 3 2 2 2 2 2 2 1 2 2 2 6 7 7 4 5 8 4 7 6 7 9 6 6 7 6 5 6 6 9 5 4 6 6 6 6 7 7'
    );
    const optionCounts = fields.filter((f) => f.options).map((f) => f.options!.length);
    expect(optionCounts.join(' ')).toBe(
      '6 6 2 6 4 6 2 4 3 4 5 6 6 4 4 4 5 4 4 4 5 4 6 3 3 4 5 3 6 5 5 7 8 8 5 4 4'
    );
    expect(fields.filter((f) => f.type === 'select').every((f) => (f.options?.length ?? 0) > 0)).toBe(true);
    expect(fields.every((f) => f.type === 'select' || !f.options)).toBe(true);
    expect(fields.some((f) => 'rows' in f)).toBe(false);
  });

  test('members in the catalogue order; license free; an 86-character signature last', () => {
    const optional = ['eventDefinitionType', 'stepType', 'isExpanded'];
    for (const t of builtinTypes) {
      const keys = Object.keys(t);
      expect(keys.filter((k) => !optional.includes(k))).toEqual([
        'id', 'version', 'name', 'description', 'category', 'icon', 'colors', 'bpmnType', 'license', 'form', 'signature'
      ]);
      const between = keys.slice(keys.indexOf('bpmnType') + 1, keys.indexOf('license'));
      expect(between.length <= 1 && between.every((k) => optional.includes(k))).toBe(true);
      expect(Object.keys(t.colors)).toEqual(['fill', 'stroke']);
      expect(t.license).toBe('free');
      expect(t.signature).toMatch(/^[A-Za-z0-9_-]{86}$/);
      expect([...t.icon]).toHaveLength(1);
    }
  });

  test('ids, versions and colours follow the catalogue rules', () => {
    const ids = builtinTypes.map((t) => t.id);
    expect(new Set(ids).size).toBe(47);
    for (const id of ids) {
      if (id !== 'a1b2c3d4-0001-4001-8001-000000000010') expect(id).toMatch(/^a1b2c3d4-\d{4}-\d{4}-0001-\d{12}$/);
    }
    const family2 = builtinTypes.filter((t) => t.id.startsWith('a1b2c3d4-0002-'));
    expect(family2.map((t) => `${t.name} ${Number(t.id.slice(-12))}`).sort()).toEqual(
      ['Context 2', 'Dependency 3', 'Model 4', 'Rule 5', 'Persona 6', 'Skill 7', 'Story 8', 'Tool 9', 'Test 10', 'Issue 11', 'Prompt 12'].sort()
    );
    const newer = builtinTypes.filter((t) => t.version === '1.1.0').map((t) => t.name);
    expect(newer.sort()).toEqual(
      ['Context', 'Prompt', 'Dependency', 'Model', 'Rule', 'Persona', 'Skill', 'Story', 'Tool', 'Test', 'Issue', 'API Endpoint'].sort()
    );
    expect(builtinTypes.every((t) => t.version === '1.1.0' || t.version === '1.0.0')).toBe(true);
    const upper = builtinTypes.filter((t) => /[A-F]/.test(t.colors.fill + t.colors.stroke)).map((t) => t.name);
    expect(upper).toEqual(['Context', 'Dependency', 'Model', 'Rule', 'Persona', 'Skill', 'Story', 'Tool', 'Test', 'Issue']);
    for (const t of builtinTypes) {
      for (const colour of [t.colors.fill, t.colors.stroke]) expect(colour).toMatch(/^(#[0-9a-fA-F]{6}|transparent)$/);
    }
  });

  test('placeholders only where the field kind takes one', () => {
    const quiet = new Set(['select', 'model-selector', 'key-value', 'image', 'range']);
    const silentNotes = new Set(['workflow']);
    for (const t of builtinTypes) {
      for (const f of t.form) {
        const eventOrGatewayNotes =
          silentNotes.has(t.category) && f.key === 'notes' && t.bpmnType !== 'bpmn:Task';
        if (quiet.has(f.type) || eventOrGatewayNotes) expect(f.placeholder, `${t.name}.${f.key}`).toBeUndefined();
        else if (['text', 'textarea', 'code'].includes(f.type)) expect(f.placeholder, `${t.name}.${f.key}`).toBeTruthy();
      }
    }
    expect(byName('Task').form[1].placeholder).toBe('What should this step do?');
    expect(byName('Prompt').form.find((f) => f.key === 'temperature')).toEqual({
      key: 'temperature', label: 'Temperature', type: 'range', hint: '0 = deterministic, 1 = most creative', min: 0, max: 1, step: 0.1
    });
  });
});

describe('lookups over the built-ins', () => {
  test.each([
    ['decision-record', 'Decision', 'business'],
    ['decision', undefined, undefined],
    ['image', 'Image', 'workflow'],
    ['', undefined, undefined],
    ['Context', undefined, undefined]
  ])('step type %j selects %s', (stepType, name, category) => {
    const found = loaded.registry.getByStepType(stepType);
    expect(found?.name).toBe(name);
    expect(found?.category).toBe(category);
  });

  test.each([
    ['bpmn:StartEvent', undefined, 'Start'],
    ['bpmn:StartEvent', 'bpmn:MessageEventDefinition', 'Message Start'],
    ['bpmn:StartEvent', 'bpmn:TimerEventDefinition', 'Timer Start'],
    ['bpmn:IntermediateThrowEvent', undefined, 'Intermediate'],
    ['bpmn:IntermediateThrowEvent', 'bpmn:MessageEventDefinition', 'Message Throw'],
    ['bpmn:IntermediateCatchEvent', 'bpmn:MessageEventDefinition', 'Message Catch'],
    ['bpmn:Task', undefined, 'Task'],
    ['bpmn:ExclusiveGateway', undefined, 'Decision'],
    ['bpmn:EndEvent', 'bpmn:MessageEventDefinition', undefined],
    ['bpmn:IntermediateCatchEvent', undefined, undefined],
    ['bpmn:IntermediateCatchEvent', 'bpmn:ConditionalEventDefinition', undefined]
  ])('%s with %s yields %s', (bpmnType, eventType, name) => {
    expect(loaded.registry.getByBpmnTypeAndEvent(bpmnType, eventType)?.name).toBe(name);
  });

  test('a task without a known step type falls back to the plain Task, the first task type', () => {
    const fallback = loaded.registry.getByStepType('no-such-step') ?? loaded.registry.getByBpmnTypeAndEvent('bpmn:Task');
    expect(fallback?.id).toBe('a1b2c3d4-0001-0005-0001-000000000001');
    const taskTypes = builtinTypes.filter((t) => t.bpmnType === 'bpmn:Task');
    expect(taskTypes[0]).toBe(fallback);
    expect(taskTypes.slice(1).every((t: TypeDefinition) => t.stepType)).toBe(true);
  });

  test('the two types named Decision keep catalogue order when sorted by name', () => {
    const decisions = get(loaded.lists.enabledTypes).filter((t) => t.name === 'Decision');
    expect(decisions.map((t) => t.bpmnType)).toEqual(['bpmn:ExclusiveGateway', 'bpmn:Task']);
  });

  test('the default palette is Start, End, Task and Category', () => {
    expect(get(loaded.lists.paletteTypes).map((t) => t.name)).toEqual(['Start', 'End', 'Task', 'Category']);
  });
});
