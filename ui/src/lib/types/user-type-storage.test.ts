import { describe, expect, it, vi } from 'vitest';
import { backupKey } from '$lib/storage/stored-json';
import { MemoryStorage } from '../../../tests/fixtures/memory-storage';
import { createUserTypeStore, USER_TYPES_KEY, UserTypeStorageError } from './user-type-storage';
import type { TypeDefinition } from './type-definition';

const memory = (initial?: string) => {
  const data = new Map<string, string>();
  if (initial !== undefined) data.set(USER_TYPES_KEY, initial);
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
};
const type = (id: string, name = id) => ({ id, name }) as unknown as TypeDefinition;
const log = () => ({ error: vi.fn(), warn: vi.fn() });

describe('user type store', () => {
  it('adds at the end, replacing the same id; updates in place; removes', () => {
    const storage = memory();
    const store = createUserTypeStore(() => storage, log());
    store.add(type('a'));
    store.add(type('b'));
    store.add(type('a', 'again'));
    expect(store.load()).toEqual([type('b'), type('a', 'again')]);
    store.update(type('b', 'edited'));
    expect(store.load()).toEqual([type('b', 'edited'), type('a', 'again')]);
    store.remove('b');
    expect(store.load()).toEqual([type('a', 'again')]);
  });

  it('an update of an unknown id warns and appends', () => {
    const logger = log();
    const store = createUserTypeStore(() => memory(), logger);
    store.update(type('x'));
    expect(logger.warn).toHaveBeenCalledWith('[UserTypes] updateUserType: id x not found, adding instead');
  });

  it('reads the list anew for every change, keeping what another window stored', () => {
    const storage = memory();
    const mine = createUserTypeStore(() => storage, log());
    const other = createUserTypeStore(() => storage, log());
    mine.add(type('a'));
    other.add(type('b'));
    mine.remove('a');
    expect(other.load()).toEqual([type('b')]);
  });

  it('keeps a stored list that does not parse under the backup key before writing anew', () => {
    const storage = memory('[{"id":"a"');
    createUserTypeStore(() => storage, log()).add(type('b'));
    expect(storage.data.get(backupKey(USER_TYPES_KEY))).toBe('[{"id":"a"');
    expect(JSON.parse(storage.data.get(USER_TYPES_KEY)!)).toEqual([type('b')]);
  });

  /** A storage with room for `room` characters: replacing a text frees its room first. */
  const fullStorage = (text: string, room = text.length + 60) => {
    const storage = new MemoryStorage({ [USER_TYPES_KEY]: text });
    const used = (without: string) => [...storage.items].reduce((n, [k, v]) => (k === without ? n : n + v.length), 0);
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key: string, value: string) => {
      if (used(key) + value.length > room) throw new DOMException('full', 'QuotaExceededError');
      setItem(key, value);
    };
    return storage;
  };

  it.each([
    ['not JSON', `[{"id":"a","name":"${'x'.repeat(200)}"`],
    ['not a list', `{"id":"a","name":"${'x'.repeat(200)}"}`]
  ])('a stored list that is %s, with no room for its copy, is not overwritten and every change fails', (_case, text) => {
    const storage = fullStorage(text);
    const logger = log();
    const store = createUserTypeStore(() => storage, logger);
    expect(() => store.add(type('b'))).toThrow(UserTypeStorageError);
    expect(() => store.update(type('a', 'edited'))).toThrow(UserTypeStorageError);
    expect(() => store.remove('a')).toThrow(UserTypeStorageError);
    expect(storage.items.get(USER_TYPES_KEY)).toBe(text);
    expect(storage.items.has(backupKey(USER_TYPES_KEY))).toBe(false);
    expect(logger.error).toHaveBeenCalledWith('[UserTypes] Failed to persist user types to localStorage');
  });

  it('seeded fuzz: a stored text is replaced only after it is read or copied, and a change that stores nothing fails', () => {
    const PIECES = ['[', ']', '{', '}', '"id"', ':', ',', '"a"', '"b"', 'null', '1', ' ', '"', '"xxxxxxxxxxxxxxxxxxxx"'];
    let seed = 1217;
    const next = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
    for (let run = 0; run < 500; run++) {
      const text = Array.from({ length: Math.floor(next() * 12) }, () => PIECES[Math.floor(next() * PIECES.length)]).join('');
      const storage = fullStorage(text, Math.floor(next() * 3 * (text.length + 30)));
      let readable = false;
      try {
        readable = Array.isArray(JSON.parse(text));
      } catch {
        // not JSON
      }
      let failed = false;
      try {
        createUserTypeStore(() => storage, log()).add(type('new'));
      } catch (error) {
        expect(error).toBeInstanceOf(UserTypeStorageError);
        failed = true;
      }
      const stored = storage.items.get(USER_TYPES_KEY);
      if (failed) expect(stored).toBe(text);
      else {
        expect((storage.json(USER_TYPES_KEY) as unknown[]).at(-1)).toEqual(type('new'));
        if (!readable && text !== '') expect(storage.items.get(backupKey(USER_TYPES_KEY))).toBe(text);
      }
    }
  });

  it.each([
    ['none', undefined, ['later']],
    ['a readable one', JSON.stringify([{ id: 'kept' }]), ['kept', 'later']],
    ['an unreadable one', '[{"id":', ['later']]
  ])('a type the storage refused is in no later save (stored list: %s)', (_, initial, ids) => {
    const storage = memory(initial);
    let full = true;
    const setItem = storage.setItem;
    storage.setItem = (key: string, value: string) => {
      if (full && key === USER_TYPES_KEY) throw new Error('QuotaExceededError');
      setItem(key, value);
    };
    const store = createUserTypeStore(() => storage, log());
    expect(() => store.add(type('refused'))).toThrow(UserTypeStorageError);
    full = false;
    store.add(type('later'));
    expect(JSON.parse(storage.data.get(USER_TYPES_KEY)!).map((d: { id: string }) => d.id)).toEqual(ids);
  });

  it('a storage that refuses the write fails the operation and logs', () => {
    const refusing = { getItem: () => null, setItem: () => { throw new Error('QuotaExceededError'); } };
    const logger = log();
    expect(() => createUserTypeStore(() => refusing, logger).add(type('a'))).toThrow(UserTypeStorageError);
    expect(logger.error).toHaveBeenCalledWith('[UserTypes] Failed to persist user types to localStorage');
  });
});
