import { pageStorage, readStoredJson, type KeyValueStorage } from '$lib/storage/stored-json';

export const USER_TYPES_KEY = 'qel-user-types-v1';

/** The stored user-made definitions in the order they were added; empty when there is no readable list. */
export function loadUserTypes(storage: KeyValueStorage | null = pageStorage()): unknown[] {
  const stored = readStoredJson(storage, USER_TYPES_KEY, (json) =>
    Array.isArray(json) ? { value: json as unknown[], complete: true } : { value: [], complete: false }
  );
  return stored ?? [];
}
