import { beforeEach, describe, expect, it, vi } from 'vitest';
import { listen, TARGET_ANY, type ShellEvent } from './event';
import { FakeFailure, installFakeShell } from './fake-shell';

describe('listen', () => {
  let shell: ReturnType<typeof installFakeShell>;
  beforeEach(() => {
    shell = installFakeShell();
    vi.stubGlobal('fetch', shell.fetch);
  });

  it('hears events of its own window and those sent to all, not those of another window', async () => {
    const heard: ShellEvent<string>[] = [];
    await listen<string>('menu:file-new', (e) => heard.push(e));
    expect(shell.calls[0].args).toMatchObject({
      event: 'menu:file-new',
      target: { kind: 'WebviewWindow', label: 'main' }
    });
    shell.emitToAnotherWindow('menu:file-new', 'elsewhere');
    shell.emitToThisWindow('menu:file-new', 'here');
    shell.emitToAll('menu:file-new', 'all');
    shell.emitToThisWindow('menu:file-open', 'other name');
    expect(heard.map((e) => e.payload)).toEqual(['here', 'all']);
    expect(heard[0]).toMatchObject({ event: 'menu:file-new', id: shell.listeners[0].id });
  });

  it('with the target Any hears the events sent to every window', async () => {
    const heard: unknown[] = [];
    await listen('update:ready', (e) => heard.push(e.payload), { target: TARGET_ANY });
    shell.emitToAnotherWindow('update:ready', '1.0.0');
    shell.emitToThisWindow('update:ready', '1.0.1');
    expect(heard).toEqual(['1.0.0', '1.0.1']);
  });

  it('stops hearing once unlistened, and tells the shell', async () => {
    const heard: unknown[] = [];
    const unlisten = await listen('t:e', (e) => heard.push(e.payload));
    const { id } = shell.listeners[0];
    unlisten();
    shell.entry.deliver({ event: 't:e', payload: 'late', listeners: [[id, Number(shell.calls[0].args!.handler)]] });
    await vi.waitFor(() => expect(shell.calls.at(-1)?.command).toBe('plugin:event|unlisten'));
    expect(shell.calls.at(-1)!.args).toEqual({ event: 't:e', eventId: id });
    expect(heard).toEqual([]);
  });

  it('keeps no handler when the shell refuses the listener', async () => {
    const refusing = installFakeShell({
      'plugin:event|listen': () => {
        throw new FakeFailure('no');
      }
    });
    vi.stubGlobal('fetch', refusing.fetch);
    const heard: unknown[] = [];
    await expect(listen('t:e', (e) => heard.push(e))).rejects.toThrow('no');
    const handler = Number(refusing.calls[0].args!.handler);
    refusing.entry.deliver({ event: 't:e', payload: 1, listeners: [[1, handler]] });
    expect(heard).toEqual([]);
  });
});
