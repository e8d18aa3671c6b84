import { afterEach, describe, expect, test, vi } from 'vitest';
import EventBus from 'diagram-js/lib/core/EventBus';
import { COMMAND_FAILED, ROLLBACK } from './command-rollback';
import { recoverFailedCommands } from './failed-command-recovery';

/* eslint-disable @typescript-eslint/no-explicit-any */

afterEach(() => vi.useRealTimers());

/** A recovery whose copies are made only when the test lets each one end. */
function recoveryWithCopies() {
  vi.useFakeTimers();
  const eventBus: any = new EventBus();
  const copies: { stale: () => boolean; end: (text: string) => void }[] = [];
  const shown: string[] = [];
  recoverFailedCommands({
    eventBus,
    documentText: (stale) => new Promise((end) => copies.push({ stale, end })),
    show: async (xml) => (shown.push(xml), true),
    tell() {},
    delay: 1000
  });
  eventBus.fire('import.parse.start', { xml: 'imported' });
  eventBus.fire('import.done', {});
  const change = (trigger = 'execute') => eventBus.fire('commandStack.changed', { trigger });
  const failClean = () => {
    change(ROLLBACK);
    eventBus.fire(COMMAND_FAILED, { error: new Error('x'), clean: true });
  };
  const failUnclean = async () => {
    eventBus.fire(COMMAND_FAILED, { error: new Error('x'), clean: false });
    await vi.runAllTimersAsync();
  };
  return { copies, shown, change, failClean, failUnclean };
}

describe('the copy kept after a pause in editing', () => {
  test.each([
    ['another change', (r: ReturnType<typeof recoveryWithCopies>) => r.change()],
    ['a failed command taken back cleanly', (r: ReturnType<typeof recoveryWithCopies>) => r.failClean()]
  ])('is given up when %s comes while it is made: a failure then shows the last whole copy', async (_, interrupt) => {
    const r = recoveryWithCopies();
    r.change();
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.copies).toHaveLength(1);
    expect(r.copies[0].stale()).toBe(false);
    interrupt(r);
    expect(r.copies[0].stale()).toBe(true);
    r.copies[0].end('half changed');
    await vi.advanceTimersByTimeAsync(0);
    await r.failUnclean();
    expect(r.shown).toEqual(['imported']);
  });

  test('made without a change in between, it is what a failure shows', async () => {
    const r = recoveryWithCopies();
    r.change();
    await vi.advanceTimersByTimeAsync(1000);
    r.copies[0].end('after the change');
    await vi.advanceTimersByTimeAsync(0);
    await r.failUnclean();
    expect(r.shown).toEqual(['after the change']);
  });
});
