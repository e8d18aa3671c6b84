import { get, writable, type Readable } from 'svelte/store';
import { pageStorage, type KeyValueStorage } from '$lib/storage/stored-json';
import { createStoredRecord, type StorageWatch } from '$lib/storage/stored-record';
import { verifyTypeSignature } from './compiled-key';
import type { TypeDefinition } from './type-definition';
import type { TypeSignatureVerifier } from './type-signature';
import {
  emptyTypeRegistryRecord,
  readTypeRegistryRecord,
  TYPE_REGISTRY_KEY,
  typeRegistryJson,
  type TypeRegistryRecord
} from './type-registry-record';

export interface TypeRegistryState {
  /** Every registered type in registration order; a re-registered id keeps its place. */
  types: ReadonlyMap<string, TypeDefinition>;
  /** Types the user switched off; they stay registered and are still found by the lookups. */
  disabledIds: ReadonlySet<string>;
  /** The stored quick-bar ids of registered types. */
  quickBarIds: readonly string[];
  /** The user's palette order, registered types only; empty stands for the default palette. */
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
  /** How changes that other windows store are heard; the page's storage event by default. */
  watch?: StorageWatch;
}

export function rejectionMessage(definition: unknown): string {
  const { name, id } = (typeof definition === 'object' && definition !== null ? definition : {}) as {
    name?: unknown;
    id?: unknown;
  };
  return `TypeDefinition "${String(name)}" (${String(id)}) has an invalid or missing signature. Type rejected.`;
}

export function createTypeRegistry({ storage, verify, log = console, watch }: TypeRegistryOptions): TypeRegistry {
  // The record as stored, shared by every window; ids of types not registered here stay in it.
  const record = createStoredRecord<TypeRegistryRecord>({
    storage,
    key: TYPE_REGISTRY_KEY,
    read: readTypeRegistryRecord,
    empty: emptyTypeRegistryRecord,
    toJson: typeRegistryJson,
    watch,
    log,
    prefix: '[TypeRegistry]'
  });
  let types: ReadonlyMap<string, TypeDefinition> = new Map();
  let stored = get(record);
  const known = (ids: readonly string[]) => ids.filter((id) => types.has(id));
  const project = (): TypeRegistryState => ({
    types,
    disabledIds: new Set(stored.disabledIds),
    quickBarIds: known(stored.quickBarIds),
    paletteIds: known(stored.paletteIds)
  });
  const state = writable<TypeRegistryState>(project());
  const republish = () => state.set(project());
  record.subscribe((next) => {
    if (next === stored) return;
    stored = next;
    republish();
  });

  function current(): TypeRegistryState {
    return get(state);
  }

  function setTypes(next: ReadonlyMap<string, TypeDefinition>): void {
    types = next;
    republish();
  }

  function insert(definitions: readonly TypeDefinition[]): void {
    if (definitions.length === 0) return;
    const next = new Map(types);
    for (const definition of definitions) next.set(definition.id, definition);
    setTypes(next);
  }

  const change = (next: (stored: TypeRegistryRecord) => TypeRegistryRecord) => record.update(next);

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
      const next = new Map(types);
      next.delete(id);
      setTypes(next);
      const other = (ids: string[]) => ids.filter((stored) => stored !== id);
      change((s) => ({ disabledIds: other(s.disabledIds), quickBarIds: other(s.quickBarIds), paletteIds: other(s.paletteIds) }));
    },

    enable(id) {
      change((s) => ({ ...s, disabledIds: s.disabledIds.filter((stored) => stored !== id) }));
    },

    disable(id) {
      change((s) => ({ ...s, disabledIds: s.disabledIds.includes(id) ? s.disabledIds : [...s.disabledIds, id] }));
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
