import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../../../tests/fixtures/memory-storage';
import { GUIDE_SEEN_KEY, guideSeen, markGuideSeen } from './seen-flag';

describe('seen flag', () => {
  test.each([
    ['absent', {}, false],
    ['empty', { [GUIDE_SEEN_KEY]: '' }, false],
    ['"1"', { [GUIDE_SEEN_KEY]: '1' }, true],
    ['any other text', { [GUIDE_SEEN_KEY]: 'no' }, true]
  ])('%s: seen %s', (_case, items, seen) => {
    expect(guideSeen(new MemoryStorage(items))).toBe(seen);
  });

  test('a read that throws, or no storage, counts as not seen', () => {
    const storage = new MemoryStorage({ [GUIDE_SEEN_KEY]: '1' });
    storage.refuseReads = true;
    expect(guideSeen(storage)).toBe(false);
    expect(guideSeen(null)).toBe(false);
  });

  test('closing stores "1"; a write that throws is swallowed', () => {
    const storage = new MemoryStorage({ [GUIDE_SEEN_KEY]: '' });
    markGuideSeen(storage);
    expect(storage.items.get(GUIDE_SEEN_KEY)).toBe('1');
    const refusing = new MemoryStorage();
    refusing.refuseWrites = true;
    expect(() => markGuideSeen(refusing)).not.toThrow();
    expect(() => markGuideSeen(null)).not.toThrow();
  });
});
