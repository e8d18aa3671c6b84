import { describe, expect, it, vi, beforeEach } from 'vitest';
import { invoke, ShellError } from './ipc';

describe('invoke', () => {
  let sent: { url: string; init: RequestInit }[];
  let reply: Response;
  beforeEach(() => {
    sent = [];
    vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
      sent.push({ url, init });
      return reply;
    });
  });

  it('posts the JSON arguments to the percent-encoded key and gives the JSON reply', async () => {
    reply = new Response(JSON.stringify({ x: 1, y: 2 }), { headers: { 'Content-Type': 'application/json' } });
    const result = await invoke('plugin:window|outer_position', { label: 'main' });
    expect(result).toEqual({ x: 1, y: 2 });
    expect(sent[0].url).toBe('/ipc/plugin%3Awindow%7Couter_position');
    expect(sent[0].init.method).toBe('POST');
    expect(JSON.parse(String(sent[0].init.body))).toEqual({ label: 'main' });
  });

  it('sends a raw body with its headers and gives a bytes reply as bytes', async () => {
    reply = new Response(new Uint8Array([0, 255]), { headers: { 'Content-Type': 'application/octet-stream' } });
    const result = await invoke<Uint8Array>('x', new Uint8Array([1, 2]), { headers: { path: '%2Fa' } });
    expect([...result]).toEqual([0, 255]);
    expect(sent[0].init.headers).toEqual({ path: '%2Fa', 'Content-Type': 'application/octet-stream' });
    expect([...(sent[0].init.body as Uint8Array)]).toEqual([1, 2]);
  });

  it('fails with the error text of a failed call, and with a text of its own when there is none', async () => {
    reply = new Response('command nope not found', { status: 400 });
    await expect(invoke('nope')).rejects.toEqual(new ShellError('command nope not found'));
    reply = new Response('', { status: 403 });
    await expect(invoke('nope')).rejects.toThrow('nope was refused');
  });
});
