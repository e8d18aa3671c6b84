import { get, writable, type Readable } from 'svelte/store';
import { pageStorage, type KeyValueStorage } from '$lib/storage/stored-json';
import { verifyTypeSignature } from './compiled-key';
import type { TypeDefinition } from './type-definition';
import type { TypeSignatureVerifier } from './type-signature';
import { readTypeRegistryRecord, writeTypeRegistryRecord } from './type-registry-record';

export interface TypeRegistryState {
  /** Every registered type in registration order; a re-registered id keeps its place. */
  types: ReadonlyMap<string, TypeDefinition>;
  /** Types the user switched off; they stay registered and are still found by the lookups. */
  disabledIds: ReadonlySet<string>;
  quickBarIds: readonly string[];
  /** The user's palette order; empty stands for the default palette. */
  paletteIds: readonly string[];
}

/** The two lookups that the document functions and the canvas take. */
export interface TypeLookups {
  getByStepType(stepType: string): TypeDefinition | undefined;
  getByBpmnTypeAndEvent(bpmnType: string, eventDefinitionType?: string): TypeDefinition | undefined;
}

export interface TypeRegistry extends Readable<TypeRegistryState>, TypeLookups {
  register(definition: unknown): Promise<void>;
  registerAll(definitions: readonly unknown[]): Promise<void>;
  registerUserType(definition: unknown): Promise<void>;
  unregisterUserType(id: string): void;
  enable(id: string): void;
  disable(id: string): void;
  isEnabled(id: string): boolean;
  setQuickBarIds(ids: readonly string[]): void;
  setPaletteIds(ids: readonly string[]): void;
  getById(id: string): TypeDefinition | undefined;
}

export interface TypeRegistryOptions {
  storage: KeyValueStorage | null;
  verify: TypeSignatureVerifier;
  log?: Pick<Console, 'error'>;
}

export function rejectionMessage(definition: unknown): string {
  const { name, id } = (typeof definition === 'object' && definition !== null ? definition : {}) as {
    name?: unknown;
    id?: unknown;
  };
  return `TypeDefinition "${String(name)}" (${String(id)}) has an invalid or missing signature. Type rejected.`;
}

export function createTypeRegistry({ storage, verify, log = console }: TypeRegistryOptions): TypeRegistry {
  const record = readTypeRegistryRecord(storage);
  const state = writable<TypeRegistryState>({
    types: new Map(),
    disabledIds: new Set(record.disabledIds),
    quickBarIds: record.quickBarIds,
    paletteIds: record.paletteIds
  });

  function current(): TypeRegistryState {
    return get(state);
  }

  function insert(definitions: readonly TypeDefinition[]): void {
    if (definitions.length === 0) return;
    state.update((s) => {
      const types = new Map(s.types);
      for (const definition of definitions) types.set(definition.id, definition);
      return { ...s, types };
    });
  }

  function change(next: (s: TypeRegistryState) => TypeRegistryState): void {
    state.update(next);
    const s = current();
    writeTypeRegistryRecord(storage, {
      disabledIds: [...s.disabledIds],
      quickBarIds: [...s.quickBarIds],
      paletteIds: [...s.paletteIds]
    });
  }

  async function register(definition: unknown): Promise<void> {
    if (!(await verify(definition))) throw new Error(rejectionMessage(definition));
    insert([definition as TypeDefinition]);
  }

  function find(match: (definition: TypeDefinition) => boolean): TypeDefinition | undefined {
    for (const definition of current().types.values()) if (match(definition)) return definition;
    return undefined;
  }

  return {
    subscribe: state.subscribe,
    register,
    registerUserType: register,

    async registerAll(definitions) {
      // Verified concurrently, inserted in list order: the order decides every first-match lookup.
      const verdicts = await Promise.all(definitions.map((definition) => verify(definition)));
      const accepted: TypeDefinition[] = [];
      definitions.forEach((definition, i) => {
        if (verdicts[i]) accepted.push(definition as TypeDefinition);
        else log.error('[TypeRegistry]', rejectionMessage(definition));
      });
      insert(accepted);
    },

    unregisterUserType(id) {
      change((s) => {
        const types = new Map(s.types);
        types.delete(id);
        const disabledIds = new Set(s.disabledIds);
        disabledIds.delete(id);
        return {
          types,
          disabledIds,
          quickBarIds: s.quickBarIds.filter((other) => other !== id),
          paletteIds: s.paletteIds.filter((other) => other !== id)
        };
      });
    },

    enable(id) {
      change((s) => {
        const disabledIds = new Set(s.disabledIds);
        disabledIds.delete(id);
        return { ...s, disabledIds };
      });
    },

    disable(id) {
      change((s) => ({ ...s, disabledIds: new Set(s.disabledIds).add(id) }));
    },

    isEnabled: (id) => !current().disabledIds.has(id),
    setQuickBarIds: (ids) => change((s) => ({ ...s, quickBarIds: [...ids] })),
    setPaletteIds: (ids) => change((s) => ({ ...s, paletteIds: [...ids] })),
    getById: (id) => current().types.get(id),
    getByStepType: (stepType) => find((d) => d.stepType === stepType),
    getByBpmnTypeAndEvent: (bpmnType, eventDefinitionType) =>
      find((d) => d.bpmnType === bpmnType && d.eventDefinitionType === eventDefinitionType)
  };
}

/** The page's registry; its stored record is read once, here, when the page loads. */
export const typeRegistry: TypeRegistry = createTypeRegistry({ storage: pageStorage(), verify: verifyTypeSignature });
