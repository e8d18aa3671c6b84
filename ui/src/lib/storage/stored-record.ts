// A record in local storage that several windows share. Every change starts from the record as
// it is stored now (read, change, write), and a change another window stores reaches this one
// through the storage event, so no window undoes another's settings.
import { writable, type Readable } from 'svelte/store';
import { readStoredText, writeStoredJson, type KeyValueStorage, type StoredReading } from './stored-json';

/** Tells `changed` when another window stores the record under `key`; gives the function that stops it. */
export type StorageWatch = (key: string, changed: () => void) => () => void;

/** The page's storage event: fired in every other window of the same storage. */
export const watchPageStorage: StorageWatch = (key, changed) => {
  const target = globalThis.window;
  if (!target?.addEventListener) return () => {};
  const heard = (event: StorageEvent) => {
    if (event.key === key || event.key === null) changed();
  };
  target.addEventListener('storage', heard);
  return () => target.removeEventListener('storage', heard);
};

export interface StoredRecordOptions<T> {
  storage: KeyValueStorage | null;
  key: string;
  read(json: unknown): StoredReading<T>;
  empty(): T;
  /** The JSON that is stored for a value. */
  toJson(value: T): unknown;
  /**
   * The value to go on from, given the stored one and this window's own: by default the stored
   * one whole; a record with parts that belong to each window keeps them from its own.
   */
  merge?(stored: T, own: T): T;
  watch?: StorageWatch;
  /**
   * Whether a change that cannot be stored is kept in memory (the default); a record whose
   * caller reports such a change as not made drops it, so that no later change stores it.
   */
  keepUnstored?: boolean;
  /** Where it says that a change is kept in memory only, with the prefix its messages carry. */
  log?: Pick<Console, 'error'>;
  prefix: string;
}

export interface StoredRecord<T> extends Readable<T> {
  /**
   * Applies `change` to the record as stored now, stores the result and publishes it; tells
   * whether the result was stored (unless `keepUnstored` is false, it is kept in memory either way).
   */
  update(change: (value: T) => T): boolean;
  /** Stops following other windows. */
  stop(): void;
}

export function createStoredRecord<T>(options: StoredRecordOptions<T>): StoredRecord<T> {
  const { storage, key, read, empty, toJson, log = console, prefix, merge = (stored: T) => stored, keepUnstored = true } = options;
  const readNow = () => readStoredText(storage, key, read);
  let value: T = readNow()?.value ?? empty();
  const store = writable(value);
  let saidKeptInMemory = false;

  function publish(next: T): void {
    value = next;
    store.set(next);
  }

  const stop = (options.watch ?? watchPageStorage)(key, () => {
    const stored = readNow();
    if (stored?.complete) publish(merge(stored.value ?? empty(), value));
  });

  return {
    subscribe: store.subscribe,
    stop,
    update(change) {
      const stored = readNow();
      // A text this window could not read in full is what its own value was made from.
      const next = change(stored?.complete ? merge(stored.value ?? empty(), value) : value);
      if (stored && !stored.overwritable) {
        if (!keepUnstored) return false;
        publish(next);
        if (!saidKeptInMemory)
          log.error(
            `${prefix} The stored "${key}" could not be read and no copy of it could be kept, so it is left as it is. Changes last while this window is open.`
          );
        saidKeptInMemory = true;
        return false;
      }
      const written = writeStoredJson(storage, key, toJson(next));
      if (written || keepUnstored) publish(next);
      return written;
    }
  };
}
