import { get } from 'svelte/store';
import { describe, expect, test, vi } from 'vitest';
import { MemoryStorage } from '../../../tests/fixtures/memory-storage';
import { sharedStorage } from '../../../tests/fixtures/shared-storage';
import { isPlainObject, type KeyValueStorage, type StoredReading } from './stored-json';
import { createStoredRecord, type StorageWatch } from './stored-record';

const KEY = 'test-record';
type Flags = Record<string, boolean>;

function readFlags(json: unknown): StoredReading<Flags> {
  if (!isPlainObject(json)) return { value: {}, complete: false };
  const entries = Object.entries(json);
  const flags = entries.filter((e): e is [string, boolean] => typeof e[1] === 'boolean');
  return { value: Object.fromEntries(flags), complete: flags.length === entries.length };
}

function record(storage: KeyValueStorage | null, watch: StorageWatch = () => () => {}) {
  const log = { error: vi.fn() };
  const flags = createStoredRecord<Flags>({ storage, key: KEY, read: readFlags, empty: () => ({}), toJson: (v) => v, watch, log, prefix: '[Test]' });
  return { flags, log, set: (name: string, on: boolean) => flags.update((f) => ({ ...f, [name]: on })) };
}

describe('read, change, write', () => {
  test('two windows switching different things keep both, and each follows the other', () => {
    const shared = sharedStorage();
    const a = shared.window();
    const b = shared.window();
    const first = record(a.storage, a.watch);
    const second = record(b.storage, b.watch);
    first.set('rule', false);
    second.set('skill', false);
    expect(shared.storage.json(KEY)).toEqual({ rule: false, skill: false });
    expect(get(first.flags)).toEqual({ rule: false, skill: false });
    expect(get(second.flags)).toEqual({ rule: false, skill: false });
    first.set('skill', true);
    expect(get(second.flags)).toEqual({ rule: false, skill: true });
  });

  test('without the storage event a write still starts from what is stored now', () => {
    const shared = sharedStorage();
    const first = record(shared.window().storage);
    const second = record(shared.window().storage);
    first.set('rule', false);
    second.set('skill', false);
    expect(shared.storage.json(KEY)).toEqual({ rule: false, skill: false });
  });
});

describe('a stored text that is not understood', () => {
  test.each([
    ['not JSON', '{"rule":', {}],
    ['partly understood', '{"rule":false,"skill":"no"}', { rule: false }]
  ])('%s is copied aside, then replaced', (_case, text, start) => {
    const storage = new MemoryStorage({ [KEY]: text });
    const { flags, set, log } = record(storage);
    expect(get(flags)).toEqual(start);
    set('tool', false);
    expect(storage.items.get(`${KEY}-backup`)).toBe(text);
    expect(storage.json(KEY)).toEqual({ ...start, tool: false });
    expect(log.error).not.toHaveBeenCalled();
  });

  test('with a full storage it is neither copied nor overwritten: the change lives in memory, and the console says so once', () => {
    const storage = new MemoryStorage({ [KEY]: '{"rule":' });
    storage.refuseWrites = true;
    const { flags, set, log } = record(storage);
    set('tool', false);
    set('rule', false);
    expect(storage.items.get(KEY)).toBe('{"rule":');
    expect(storage.items.has(`${KEY}-backup`)).toBe(false);
    expect(get(flags)).toEqual({ tool: false, rule: false });
    expect(log.error).toHaveBeenCalledOnce();
    expect(log.error.mock.calls[0].join(' ')).toMatch(/^\[Test\] .*"test-record".* left as it is/);

    // Once the storage takes the copy again, this window's changes are what is written.
    storage.refuseWrites = false;
    set('skill', true);
    expect(storage.items.get(`${KEY}-backup`)).toBe('{"rule":');
    expect(storage.json(KEY)).toEqual({ tool: false, rule: false, skill: true });
  });

  test('a readable record is written even when the storage could not take a backup', () => {
    const storage = new MemoryStorage({ [KEY]: '{"rule":true}' });
    const { set } = record(storage);
    set('tool', false);
    expect(storage.json(KEY)).toEqual({ rule: true, tool: false });
  });

  test('a storage that refuses access keeps every change in memory', () => {
    const storage = new MemoryStorage({ [KEY]: '{"rule":false}' });
    storage.refuseReads = true;
    storage.refuseWrites = true;
    const { flags, set } = record(storage);
    set('tool', false);
    set('rule', true);
    expect(get(flags)).toEqual({ tool: false, rule: true });
  });
});

describe('seeded fuzz of the stored-record reader', () => {
  function random(seed: number) {
    return () => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed / 0x7fffffff;
    };
  }
  const PIECES = ['{', '}', '[', ']', '"rule"', '"skill"', ':', ',', 'true', 'false', 'null', '1', '"x"', ' ', '\\', '"'];

  test('any stored text starts a record, and a change either replaces it after a copy or leaves it', { timeout: 30_000 }, () => {
    const next = random(425);
    for (let run = 0; run < 1500; run++) {
      const text = Array.from({ length: Math.floor(next() * 14) }, () => PIECES[Math.floor(next() * PIECES.length)]).join('');
      const storage = new MemoryStorage({ [KEY]: text });
      const full = next() < 0.3;
      storage.refuseWrites = full;
      const { flags, set } = record(storage);
      set('tool', false);
      expect(get(flags).tool).toBe(false);
      const stored = storage.items.get(KEY);
      if (full) expect(stored).toBe(text);
      else {
        expect(readFlags(JSON.parse(stored!)).value.tool).toBe(false);
        if (stored !== text && !readFlags(safeParse(text)).complete) expect(storage.items.get(`${KEY}-backup`)).toBe(text);
      }
    }
  });
  const safeParse = (text: string) => {
    try {
      return JSON.parse(text);
    } catch {
      return undefined;
    }
  };
});
