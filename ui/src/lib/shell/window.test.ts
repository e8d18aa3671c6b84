import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell';
import { CLOSE_REQUESTED_EVENT, onCloseRequested, outerPosition, setTitle } from './window';

describe('the own window', () => {
  let shell: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    shell = installFakeShell({
      'plugin:window|destroy': () => null,
      'plugin:window|set_title': () => null,
      'plugin:window|outer_position': () => ({ x: 10, y: 20 })
    });
    vi.stubGlobal('fetch', shell.fetch);
  });

  it('names its own label in every window command', async () => {
    await setTitle('QEL Studio 0.5.3');
    expect(await outerPosition()).toEqual({ x: 10, y: 20 });
    expect(shell.calls.map((c) => c.args)).toEqual([{ label: 'main', value: 'QEL Studio 0.5.3' }, { label: 'main' }]);
  });

  it.each([
    ['lets the request pass: the window is destroyed', false, ['plugin:window|destroy']],
    ['holds the request: nothing more happens', true, []]
  ])('a close handler that %s', async (_, prevent, after) => {
    let asked = 0;
    await onCloseRequested(async (event) => {
      asked++;
      await Promise.resolve();
      if (prevent) event.preventDefault();
    });
    expect(shell.calls[0].args).toMatchObject({ event: CLOSE_REQUESTED_EVENT, target: { label: 'main' } });
    const before = shell.calls.length;
    shell.emitToThisWindow(CLOSE_REQUESTED_EVENT, null);
    await vi.waitFor(() => expect(asked).toBe(1));
    await new Promise((r) => setTimeout(r, 10));
    expect(shell.calls.slice(before).map((c) => c.command)).toEqual(after);
  });
});
