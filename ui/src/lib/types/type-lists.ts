import { derived, type Readable } from 'svelte/store';
import type { TypeDefinition } from './type-definition';
import { typeRegistry, type TypeRegistryState } from './type-registry';

/** Start, End, Task and Category. */
export const DEFAULT_PALETTE_IDS: readonly string[] = [
  'a1b2c3d4-0001-0001-0001-000000000001',
  'a1b2c3d4-0001-0002-0001-000000000001',
  'a1b2c3d4-0001-0005-0001-000000000001',
  'a1b2c3d4-0001-0008-0001-000000000001'
];

/** Sorted by name in the user's locale; the sort is stable, so equal names keep registration order. */
function byName(types: Iterable<TypeDefinition>): TypeDefinition[] {
  const collator = new Intl.Collator();
  return [...types].sort((a, b) => collator.compare(a.name, b.name));
}

export function enabledTypesOf(state: TypeRegistryState): TypeDefinition[] {
  return byName([...state.types.values()].filter((type) => !state.disabledIds.has(type.id)));
}

export function typesByCategoryOf(state: TypeRegistryState): Map<string, TypeDefinition[]> {
  const groups = new Map<string, TypeDefinition[]>();
  for (const type of state.types.values()) {
    const group = groups.get(type.category);
    if (group) group.push(type);
    else groups.set(type.category, [type]);
  }
  for (const [category, group] of groups) groups.set(category, byName(group));
  return groups;
}

export function paletteTypesOf(state: TypeRegistryState): TypeDefinition[] {
  const ids = state.paletteIds.length > 0 ? state.paletteIds : DEFAULT_PALETTE_IDS;
  return ids.flatMap((id) => {
    const type = state.types.get(id);
    return type && !state.disabledIds.has(id) ? [type] : [];
  });
}

export interface TypeLists {
  enabledTypes: Readable<TypeDefinition[]>;
  /** Category to its types, disabled ones included; the order of the categories means nothing. */
  typesByCategory: Readable<Map<string, TypeDefinition[]>>;
  paletteTypes: Readable<TypeDefinition[]>;
}

export function createTypeLists(registry: Readable<TypeRegistryState>): TypeLists {
  return {
    enabledTypes: derived(registry, enabledTypesOf),
    typesByCategory: derived(registry, typesByCategoryOf),
    paletteTypes: derived(registry, paletteTypesOf)
  };
}

/** The page's registry by category, for the Types panel; the bars derive their lists from the registry they are given. */
export const typesByCategory = derived(typeRegistry, typesByCategoryOf);
