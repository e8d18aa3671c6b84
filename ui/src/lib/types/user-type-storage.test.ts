import { describe, expect, it, vi } from 'vitest';
import { backupKey } from '$lib/storage/stored-json';
import { bumpPatchVersion, createUserTypeStore, USER_TYPES_KEY, UserTypeStorageError } from './user-type-storage';
import type { TypeDefinition } from './type-definition';

const memory = (initial?: string) => {
  const data = new Map<string, string>();
  if (initial !== undefined) data.set(USER_TYPES_KEY, initial);
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
};
const type = (id: string, name = id) => ({ id, name }) as unknown as TypeDefinition;
const log = () => ({ error: vi.fn(), warn: vi.fn() });

describe('bumpPatchVersion', () => {
  it.each([
    ['1.0.0', '1.0.1'],
    ['1.0.9', '1.0.10'],
    ['1.0.7-beta', '1.0.8'],
    ['2.3', '2.3'],
    ['1.0.x', '1.0.x'],
    ['1.2.3.4', '1.2.3.4'],
    ['', '']
  ])('%s → %s', (version, bumped) => expect(bumpPatchVersion(version)).toBe(bumped));
});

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

  it('a storage that refuses the write fails the operation and logs', () => {
    const refusing = { getItem: () => null, setItem: () => { throw new Error('QuotaExceededError'); } };
    const logger = log();
    expect(() => createUserTypeStore(() => refusing, logger).add(type('a'))).toThrow(UserTypeStorageError);
    expect(logger.error).toHaveBeenCalledWith('[UserTypes] Failed to persist user types to localStorage');
  });
});
