import { get } from 'svelte/store';
import { beforeEach, expect, test } from 'vitest';
import { builtinTypes } from '$lib/types/builtin-types';
import type { TypeDefinition } from '$lib/types/type-definition';
import { createTypeLists, type TypeLists } from '$lib/types/type-lists';
import { createTypeRegistry, type TypeRegistry } from '$lib/types/type-registry';
import { GROUP_TYPE_ID, QUICK_CATEGORIES, categoryListsOf, categoryTooltip } from './quick-bar-lists';

let registry: TypeRegistry;
let lists: TypeLists;

beforeEach(async () => {
  registry = createTypeRegistry({ storage: null, verify: async () => true });
  await registry.registerAll(builtinTypes);
  lists = createTypeLists(registry);
});

const shown = () => categoryListsOf(get(lists.enabledTypes));
const labels = () => shown().map((list) => list.label);
const namesIn = (category: string) => shown().find((list) => list.category === category)?.types.map((t) => t.name);

const userType: TypeDefinition = {
  ...builtinTypes.find((t) => t.stepType === 'context')!,
  id: 'user-1',
  name: 'Checklist',
  category: 'my',
  stepType: 'checklist'
};

test('the built-in categories in fixed order, without workflow types and without Group', () => {
  expect(labels()).toEqual(['AI', 'Business', 'Software', 'Product']);
  expect(namesIn('ai')).toEqual(['Context', 'Prompt', 'Rule', 'Skill', 'Tool']);
  expect(namesIn('business')).toEqual(['Assumption', 'Decision', 'KPI', 'Objective', 'Requirement', 'Risk', 'Stakeholder']);
  expect(shown().flatMap((list) => list.types).some((t) => t.id === GROUP_TYPE_ID || t.category === 'workflow')).toBe(false);
});

test('a user-made type brings "My Types" first', async () => {
  await registry.register(userType);
  expect(labels()).toEqual(['My Types', 'AI', 'Business', 'Software', 'Product']);
  expect(namesIn('my')).toEqual(['Checklist']);
});

test('disabling every type of a category removes its button; disabling one keeps the rest in name order', () => {
  for (const type of builtinTypes.filter((t) => t.category === 'product')) registry.disable(type.id);
  registry.disable(builtinTypes.find((t) => t.name === 'Rule')!.id);
  expect(labels()).toEqual(['AI', 'Business', 'Software']);
  expect(namesIn('ai')).toEqual(['Context', 'Prompt', 'Skill', 'Tool']);
});

test('a Group type filed under another category still stays out of the lists', () => {
  const group = { ...builtinTypes.find((t) => t.id === GROUP_TYPE_ID)!, category: 'ai' };
  expect(categoryListsOf([group])).toEqual([]);
});

test('every tooltip is the label followed by " types", "My Types" included', () => {
  expect(QUICK_CATEGORIES.map(categoryTooltip)).toEqual([
    'My Types types',
    'AI types',
    'Business types',
    'Software types',
    'Product types'
  ]);
});
