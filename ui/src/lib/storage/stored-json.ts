// JSON records in the web view's local storage. Reading never fails outward; a stored text
// that is not understood in full is copied under the backup key before anything overwrites it.

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

/** What a reader made of the stored JSON: the value to use, and whether all of it was understood. */
export interface StoredReading<T> {
  value: T;
  complete: boolean;
}

export function backupKey(key: string): string {
  return `${key}-backup`;
}

/** The page's local storage, or null where the web view refuses access to it. */
export function pageStorage(): KeyValueStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function keepBackup(storage: KeyValueStorage, key: string, text: string): void {
  try {
    storage.setItem(backupKey(key), text);
  } catch {
    // A full or refusing storage keeps the original where it is.
  }
}

/**
 * The value that `read` makes of the JSON stored under `key`; undefined when there is no
 * stored text, it is not JSON, or the storage fails.
 */
export function readStoredJson<T>(
  storage: KeyValueStorage | null,
  key: string,
  read: (json: unknown) => StoredReading<T>
): T | undefined {
  if (!storage) return undefined;
  let text: string | null;
  try {
    text = storage.getItem(key);
  } catch {
    return undefined;
  }
  if (text === null) return undefined;
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    keepBackup(storage, key, text);
    return undefined;
  }
  const reading = read(json);
  if (!reading.complete) keepBackup(storage, key, text);
  return reading.value;
}

/** Writes the value as JSON; a write the storage refuses is dropped. */
export function writeStoredJson(storage: KeyValueStorage | null, key: string, value: unknown): void {
  try {
    storage?.setItem(key, JSON.stringify(value));
  } catch {
    // The in-memory state keeps the change.
  }
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
