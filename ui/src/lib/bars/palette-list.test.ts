import { readFileSync } from 'node:fs';
import { get } from 'svelte/store';
import { beforeEach, describe, expect, test } from 'vitest';
import { builtinTypes } from '$lib/types/builtin-types';
import { DEFAULT_PALETTE_IDS, createTypeLists, type TypeLists } from '$lib/types/type-lists';
import { createTypeRegistry, type TypeRegistry } from '$lib/types/type-registry';
import {
  PALETTE_TOOLS,
  addableTypes,
  glyphClassOf,
  movedDown,
  movedUp,
  paletteListOf,
  withAdded,
  withRemoved
} from './palette-list';

let registry: TypeRegistry;
let lists: TypeLists;

beforeEach(async () => {
  registry = createTypeRegistry({ storage: null, verify: async () => true });
  await registry.registerAll(builtinTypes);
  lists = createTypeLists(registry);
});

const idOf = (name: string) => builtinTypes.find((t) => t.name === name && t.category === 'workflow')!.id;
const shownNames = () => get(lists.paletteTypes).map((t) => t.name);
const list = () => paletteListOf(get(registry).paletteIds, get(lists.paletteTypes));
const addableNames = () => addableTypes(get(lists.enabledTypes), list()).map((t) => t.name);
/** What the bar does on each arrangement: the whole new list goes to the registry. */
const apply = (next: (ids: string[]) => string[]) => registry.setPaletteIds(next(list()));

describe('the palette list', () => {
  test('first use shows the default four; the add menu offers the sixteen other workflow types by name', () => {
    expect(shownNames()).toEqual(['Start', 'End', 'Task', 'Category']);
    expect(addableNames()).toEqual([
      'Annotation', 'Conditional Start', 'Data Store', 'Decision', 'Group', 'Image', 'Intermediate', 'Message Catch',
      'Message Start', 'Message Throw', 'Parallel', 'Signal Catch', 'Signal Start', 'Signal Throw', 'Timer', 'Timer Start'
    ]);
  });

  test('removing the entries one by one brings back the default four when the last goes', () => {
    for (const name of ['Start', 'End', 'Task']) apply((ids) => withRemoved(ids, idOf(name)));
    expect(shownNames()).toEqual(['Category']);
    apply((ids) => withRemoved(ids, idOf('Category')));
    expect(get(registry).paletteIds).toEqual([]);
    expect(shownNames()).toEqual(['Start', 'End', 'Task', 'Category']);
  });

  test('adding while none is stored keeps the defaults shown at that moment, then the new one', () => {
    registry.disable(idOf('Task'));
    apply((ids) => withAdded(ids, idOf('Timer')));
    expect(get(registry).paletteIds).toEqual(['Start', 'End', 'Category', 'Timer'].map(idOf));
    expect(shownNames()).toEqual(['Start', 'End', 'Category', 'Timer']);
  });

  test('adding an id already on the list changes nothing', () => {
    expect(withAdded(['a', 'b'], 'a')).toEqual(['a', 'b']);
  });

  test('with every workflow type on the palette nothing is left to add', () => {
    for (const type of addableTypes(get(lists.enabledTypes), list())) apply((ids) => withAdded(ids, type.id));
    expect(shownNames()).toHaveLength(20);
    expect(addableNames()).toEqual([]);
  });

  test('a disabled type is hidden, counts as a neighbour when moving, and comes back at its place', () => {
    registry.setPaletteIds(DEFAULT_PALETTE_IDS);
    registry.disable(idOf('End'));
    expect(shownNames()).toEqual(['Start', 'Task', 'Category']);
    expect(addableNames()).not.toContain('End');
    apply((ids) => movedUp(ids, idOf('Task')));
    expect(shownNames()).toEqual(['Start', 'Task', 'Category']);
    registry.enable(idOf('End'));
    expect(shownNames()).toEqual(['Start', 'Task', 'End', 'Category']);
  });
});

describe('moving', () => {
  test.each([
    ['up from the middle', movedUp, 'b', ['b', 'a', 'c']],
    ['up from the top', movedUp, 'a', ['a', 'b', 'c']],
    ['down from the middle', movedDown, 'b', ['a', 'c', 'b']],
    ['down from the bottom', movedDown, 'c', ['a', 'b', 'c']],
    ['up when absent', movedUp, 'x', ['a', 'b', 'c']],
    ['down when absent', movedDown, 'x', ['a', 'b', 'c']]
  ])('%s', (_, move, id, expected) => {
    const ids = ['a', 'b', 'c'];
    expect(move(ids, id)).toEqual(expected);
    expect(ids).toEqual(['a', 'b', 'c']);
  });
});

describe('glyphs of the icon font', () => {
  // Tests run in the page's folder.
  const font = readFileSync('node_modules/bpmn-js/dist/assets/bpmn-font/css/bpmn.css', 'utf8');
  const inFont = (iconClass: string) => font.includes(`.${iconClass}:before`);

  test.each([
    ['bpmn:StartEvent', 'bpmn:MessageEventDefinition', 'bpmn-icon-start-event-message'],
    ['bpmn:StartEvent', 'bpmn:TimerEventDefinition', 'bpmn-icon-start-event-timer'],
    ['bpmn:StartEvent', 'bpmn:ConditionalEventDefinition', 'bpmn-icon-start-event-condition'],
    ['bpmn:StartEvent', 'bpmn:SignalEventDefinition', 'bpmn-icon-start-event-signal'],
    ['bpmn:StartEvent', 'bpmn:EscalationEventDefinition', 'bpmn-icon-start-event-none'],
    ['bpmn:StartEvent', undefined, 'bpmn-icon-start-event-none'],
    ['bpmn:EndEvent', 'bpmn:MessageEventDefinition', 'bpmn-icon-end-event-none'],
    ['bpmn:IntermediateThrowEvent', 'bpmn:MessageEventDefinition', 'bpmn-icon-intermediate-event-throw-message'],
    ['bpmn:IntermediateThrowEvent', 'bpmn:SignalEventDefinition', 'bpmn-icon-intermediate-event-throw-signal'],
    ['bpmn:IntermediateThrowEvent', 'bpmn:TimerEventDefinition', 'bpmn-icon-intermediate-event-none'],
    ['bpmn:IntermediateThrowEvent', undefined, 'bpmn-icon-intermediate-event-none'],
    ['bpmn:IntermediateCatchEvent', 'bpmn:MessageEventDefinition', 'bpmn-icon-intermediate-event-catch-message'],
    ['bpmn:IntermediateCatchEvent', 'bpmn:TimerEventDefinition', 'bpmn-icon-intermediate-event-catch-timer'],
    ['bpmn:IntermediateCatchEvent', 'bpmn:SignalEventDefinition', 'bpmn-icon-intermediate-event-catch-signal'],
    ['bpmn:IntermediateCatchEvent', undefined, 'bpmn-icon-intermediate-event-none'],
    ['bpmn:ExclusiveGateway', undefined, 'bpmn-icon-gateway-xor'],
    ['bpmn:ParallelGateway', undefined, 'bpmn-icon-gateway-parallel'],
    ['bpmn:Task', 'bpmn:TimerEventDefinition', 'bpmn-icon-task'],
    ['bpmn:SubProcess', undefined, 'bpmn-icon-subprocess-expanded'],
    ['bpmn:DataStoreReference', undefined, 'bpmn-icon-data-store'],
    ['bpmn:TextAnnotation', undefined, 'bpmn-icon-text-annotation'],
    ['bpmn:Group', undefined, 'bpmn-icon-group'],
    ['bpmn:UserTask', undefined, 'bpmn-icon-task'],
    ['constructor', 'toString', 'bpmn-icon-task']
  ])('%s with %s shows %s', (bpmnType, eventDefinitionType, expected) => {
    expect(glyphClassOf({ bpmnType, eventDefinitionType })).toBe(expected);
    expect(inFont(expected)).toBe(true);
  });

  test('every tool glyph and every built-in workflow type has a glyph in the font', () => {
    for (const tool of PALETTE_TOOLS) expect(inFont(tool.iconClass), tool.iconClass).toBe(true);
    for (const type of builtinTypes) expect(inFont(glyphClassOf(type)), type.name).toBe(true);
  });
});
