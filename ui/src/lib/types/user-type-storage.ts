import { pageStorage, readStoredJson, type KeyValueStorage, type StoredReading } from '$lib/storage/stored-json';
import { createStoredRecord, type StorageWatch, type StoredRecord } from '$lib/storage/stored-record';
import type { TypeDefinition } from './type-definition';

export const USER_TYPES_KEY = 'qel-user-types-v1';

export class UserTypeStorageError extends Error {
  override name = 'UserTypeStorageError';
}

const readList = (json: unknown): StoredReading<unknown[]> =>
  Array.isArray(json) ? { value: json as unknown[], complete: true } : { value: [], complete: false };

/** The stored user-made definitions in the order they were added; empty when there is no readable list. */
export function loadUserTypes(storage: KeyValueStorage | null = pageStorage()): unknown[] {
  return readStoredJson(storage, USER_TYPES_KEY, readList) ?? [];
}

const idOf = (definition: unknown): unknown =>
  typeof definition === 'object' && definition !== null ? (definition as { id?: unknown }).id : undefined;

export interface UserTypeStore {
  load(): unknown[];
  add(definition: TypeDefinition): void;
  update(definition: TypeDefinition): void;
  remove(id: string): void;
}

/**
 * Each operation changes the list as it is stored now, so windows that save at once keep each
 * other's types; a list that cannot be read is copied aside before it is replaced, and left as
 * it is when no copy can be kept. An operation whose list is not stored fails, so that the
 * caller can tell the user.
 */
export function createUserTypeStore(
  storage: () => KeyValueStorage | null = pageStorage,
  log: Pick<Console, 'error' | 'warn'> = console,
  watch?: StorageWatch
): UserTypeStore {
  let record: StoredRecord<unknown[]> | undefined;
  const stored = () =>
    (record ??= createStoredRecord<unknown[]>({
      storage: storage(),
      key: USER_TYPES_KEY,
      read: readList,
      empty: () => [],
      toJson: (list) => list,
      watch,
      // A type the user was told is not saved stays out of every later save.
      keepUnstored: false,
      log,
      prefix: '[UserTypes]'
    }));
  function change(edit: (list: unknown[]) => unknown[]): void {
    if (stored().update(edit)) return;
    log.error('[UserTypes] Failed to persist user types to localStorage');
    throw new UserTypeStorageError('The type could not be saved: the local storage refused it.');
  }
  return {
    load: () => loadUserTypes(storage()),
    add(definition) {
      change((list) => [...list.filter((d) => idOf(d) !== definition.id), definition]);
    },
    update(definition) {
      change((list) => {
        const at = list.findIndex((d) => idOf(d) === definition.id);
        if (at !== -1) return list.map((d, i) => (i === at ? definition : d));
        log.warn(`[UserTypes] updateUserType: id ${definition.id} not found, adding instead`);
        return [...list, definition];
      });
    },
    remove(id) {
      change((list) => list.filter((d) => idOf(d) !== id));
    }
  };
}

export const userTypeStore = createUserTypeStore();
