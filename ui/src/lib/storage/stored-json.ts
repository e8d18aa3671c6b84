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

/** Whether the copy was stored; a full or refusing storage keeps the original where it is. */
function keepBackup(storage: KeyValueStorage, key: string, text: string): boolean {
  try {
    storage.setItem(backupKey(key), text);
    return true;
  } catch {
    return false;
  }
}

/** What a record's stored text gave: what could be read of it, and whether it may be replaced. */
export interface StoredText<T> {
  /** Undefined when there is no stored text or it is not JSON. */
  value: T | undefined;
  /** Whether every part of the stored text was understood. */
  complete: boolean;
  /** False when the text was not understood in full and no copy of it could be kept. */
  overwritable: boolean;
}

/**
 * Reads the record under `key`, keeping a copy of a text that is not understood in full under
 * the backup key. Null when the storage is missing or refuses access.
 */
export function readStoredText<T>(
  storage: KeyValueStorage | null,
  key: string,
  read: (json: unknown) => StoredReading<T>
): StoredText<T> | null {
  if (!storage) return null;
  let text: string | null;
  try {
    text = storage.getItem(key);
  } catch {
    return null;
  }
  if (text === null) return { value: undefined, complete: true, overwritable: true };
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    return { value: undefined, complete: false, overwritable: keepBackup(storage, key, text) };
  }
  const reading = read(json);
  const overwritable = reading.complete || keepBackup(storage, key, text);
  return { value: reading.value, complete: reading.complete, overwritable };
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
  return readStoredText(storage, key, read)?.value;
}

/** Writes the value as JSON and tells whether it was stored; a write the storage refuses is dropped. */
export function writeStoredJson(storage: KeyValueStorage | null, key: string, value: unknown): boolean {
  if (!storage) return false;
  try {
    storage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    // The in-memory state keeps the change.
    return false;
  }
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
