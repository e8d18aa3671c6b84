import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { debounce } from './debounce';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test('a quick succession of calls runs once, after the delay, with the last arguments', () => {
  const run = vi.fn();
  const later = debounce(run, 50);
  later('a');
  vi.advanceTimersByTime(30);
  later('b');
  vi.advanceTimersByTime(49);
  expect(run).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(run).toHaveBeenCalledExactlyOnceWith('b');
});

test('the delay is 300 ms when none is given, and calls after a run schedule a new one', () => {
  const run = vi.fn();
  const later = debounce(run);
  later(1);
  vi.advanceTimersByTime(299);
  expect(run).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  later(2);
  vi.advanceTimersByTime(300);
  expect(run.mock.calls).toEqual([[1], [2]]);
});
