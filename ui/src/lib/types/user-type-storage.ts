import { pageStorage, readStoredJson, type KeyValueStorage } from '$lib/storage/stored-json';
import type { TypeDefinition } from './type-definition';

export const USER_TYPES_KEY = 'qel-user-types-v1';

export class UserTypeStorageError extends Error {
  override name = 'UserTypeStorageError';
}

/** The stored user-made definitions in the order they were added; empty when there is no readable list. */
export function loadUserTypes(storage: KeyValueStorage | null = pageStorage()): unknown[] {
  const stored = readStoredJson(storage, USER_TYPES_KEY, (json) =>
    Array.isArray(json) ? { value: json as unknown[], complete: true } : { value: [], complete: false }
  );
  return stored ?? [];
}

const idOf = (definition: unknown): unknown =>
  typeof definition === 'object' && definition !== null ? (definition as { id?: unknown }).id : undefined;

/** Writes the whole list; a storage that refuses is reported, so the caller can tell the user. */
function persist(storage: KeyValueStorage | null, list: readonly unknown[], log: Pick<Console, 'error'>): void {
  try {
    if (!storage) throw new Error('no local storage');
    storage.setItem(USER_TYPES_KEY, JSON.stringify(list));
  } catch {
    log.error('[UserTypes] Failed to persist user types to localStorage');
    throw new UserTypeStorageError('The type could not be saved: the local storage refused it.');
  }
}

export interface UserTypeStore {
  load(): unknown[];
  add(definition: TypeDefinition): void;
  update(definition: TypeDefinition): void;
  remove(id: string): void;
}

/** Each operation reads the stored list anew, so windows that save at once keep each other's types. */
export function createUserTypeStore(
  storage: () => KeyValueStorage | null = pageStorage,
  log: Pick<Console, 'error' | 'warn'> = console
): UserTypeStore {
  const load = () => loadUserTypes(storage());
  return {
    load,
    add(definition) {
      persist(storage(), [...load().filter((d) => idOf(d) !== definition.id), definition], log);
    },
    update(definition) {
      const list = load();
      const at = list.findIndex((d) => idOf(d) === definition.id);
      if (at === -1) {
        log.warn(`[UserTypes] updateUserType: id ${definition.id} not found, adding instead`);
        list.push(definition);
      } else list[at] = definition;
      persist(storage(), list, log);
    },
    remove(id) {
      persist(storage(), load().filter((d) => idOf(d) !== id), log);
    }
  };
}

export const userTypeStore = createUserTypeStore();

/** 1.0.0 → 1.0.1, 1.0.9 → 1.0.10, 1.0.7-beta → 1.0.8; anything else stays as it is. */
export function bumpPatchVersion(version: string): string {
  const parts = version.split('.');
  if (parts.length !== 3) return version;
  const patch = /^\d+/.exec(parts[2]);
  if (!patch) return version;
  return `${parts[0]}.${parts[1]}.${BigInt(patch[0]) + 1n}`;
}
