import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { debounce } from './debounce';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test('only the last of a quick succession runs, once, with its arguments, after the delay', () => {
  const calls: string[] = [];
  const held = debounce((text: string) => calls.push(text));
  held('a');
  vi.advanceTimersByTime(299);
  held('ab');
  vi.advanceTimersByTime(299);
  held('abc');
  expect(calls).toEqual([]);
  vi.advanceTimersByTime(300);
  expect(calls).toEqual(['abc']);
  vi.advanceTimersByTime(1000);
  expect(calls).toEqual(['abc']);
});

test('a flush runs the waiting call at once and only once; without one it does nothing', () => {
  const fn = vi.fn();
  const held = debounce(fn, 50);
  held.flush();
  expect(fn).not.toHaveBeenCalled();
  held(1);
  expect(held.pending()).toBe(true);
  held.flush();
  expect(fn).toHaveBeenCalledExactlyOnceWith(1);
  vi.advanceTimersByTime(100);
  expect(fn).toHaveBeenCalledTimes(1);
  expect(held.pending()).toBe(false);
});

test('a cancelled call never runs', () => {
  const fn = vi.fn();
  const held = debounce(fn);
  held('x');
  held.cancel();
  vi.advanceTimersByTime(1000);
  expect(fn).not.toHaveBeenCalled();
});
