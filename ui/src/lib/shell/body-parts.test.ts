import { beforeEach, describe, expect, it, vi } from 'vitest';
import { BODY_PART_HEADER, BODY_PART_SIZE, postBody } from './body-parts';
import { invoke, ShellError } from './ipc';

interface Sent {
  headers: Record<string, string>;
  body: Uint8Array | string;
  answeredBefore: number;
}

describe('request bodies in parts', () => {
  let sent: Sent[];
  let answered: number;
  // A shell that keeps parts until the body is whole, then answers with the body's size.
  let answer: (sent: Sent, whole?: Uint8Array) => Response;
  beforeEach(() => {
    sent = [];
    answered = 0;
    const uploads = new Map<string, Uint8Array>();
    const received = new Map<string, number>();
    answer = (_sent, whole) => new Response(JSON.stringify(whole?.byteLength ?? 'one'), { headers: { 'Content-Type': 'application/json' } });
    vi.stubGlobal('fetch', async (_url: string, init: RequestInit) => {
      const request: Sent = { headers: init.headers as Record<string, string>, body: init.body as Uint8Array | string, answeredBefore: answered };
      sent.push(request);
      await Promise.resolve();
      answered++;
      const part = request.headers[BODY_PART_HEADER];
      if (!part) return answer(request);
      const [upload, offset, total] = part.split(' ');
      const whole = uploads.get(upload) ?? new Uint8Array(Number(total));
      uploads.set(upload, whole);
      whole.set(request.body as Uint8Array, Number(offset));
      received.set(upload, (received.get(upload) ?? 0) + (request.body as Uint8Array).byteLength);
      if (received.get(upload)! < Number(total)) return new Response('', { status: 202 });
      return answer(request, whole);
    });
  });

  it('sends a body of one part as it is', async () => {
    const exact = new Uint8Array(BODY_PART_SIZE);
    expect(await (await postBody('/ipc/x', { path: 'p' }, exact)).json()).toBe('one');
    expect(await (await postBody('/ipc/x', {}, 'x'.repeat(BODY_PART_SIZE))).json()).toBe('one');
    expect(sent.map((s) => s.headers[BODY_PART_HEADER])).toEqual([undefined, undefined]);
    expect(sent[0].body).toBe(exact);
  });

  it('sends a larger body in parts, the first alone, each with the headers, and gives the answer of the last', async () => {
    const bytes = new Uint8Array(2 * BODY_PART_SIZE + 5).map((_, i) => i % 251);
    const result = await invoke<number>('plugin:fs|write_text_file', bytes, { headers: { path: '%2Fa' } });
    expect(result).toBe(bytes.byteLength);
    expect(sent).toHaveLength(3);
    const [upload] = sent[0].headers[BODY_PART_HEADER].split(' ');
    expect(sent.map((s) => s.headers[BODY_PART_HEADER])).toEqual([0, BODY_PART_SIZE, 2 * BODY_PART_SIZE].map((o) => `${upload} ${o} ${bytes.byteLength}`));
    expect(sent.every((s) => s.headers.path === '%2Fa' && s.headers['Content-Type'] === 'application/octet-stream')).toBe(true);
    expect(sent.map((s) => (s.body as Uint8Array).byteLength)).toEqual([BODY_PART_SIZE, BODY_PART_SIZE, 5]);
    expect(sent[1].answeredBefore).toBe(1);  // the rest went after the first was kept
  });

  it('sends a long JSON text as its UTF-8 bytes in parts', async () => {
    let json = '';
    answer = (_s, whole) => new Response(JSON.stringify(whole ? (json = new TextDecoder().decode(whole)).length : 'one'), { headers: { 'Content-Type': 'application/json' } });
    const args = { path: '/a', text: 'é€😀'.repeat(200_000) };
    await invoke('plugin:fs|read_text_file', args);
    expect(sent.length).toBeGreaterThan(1);
    expect(sent[0].headers['Content-Type']).toBe('application/json');
    expect(JSON.parse(json)).toEqual(args);
  });

  it('gives a refused first part as the answer and sends no more; a refused later part likewise', async () => {
    const refuseFirst = vi.fn(async () => new Response('the request body is larger than 256 MiB, the most a command takes', { status: 400 }));
    vi.stubGlobal('fetch', refuseFirst);
    await expect(invoke('x', new Uint8Array(5 * BODY_PART_SIZE))).rejects.toEqual(
      new ShellError('the request body is larger than 256 MiB, the most a command takes')
    );
    expect(refuseFirst).toHaveBeenCalledTimes(1);

    let calls = 0;
    vi.stubGlobal('fetch', async () => (++calls === 3 ? new Response('a part of the request body lies outside its body', { status: 400 }) : new Response('', { status: 202 })));
    await expect(invoke('x', new Uint8Array(4 * BODY_PART_SIZE))).rejects.toThrow('a part of the request body lies outside its body');

    vi.stubGlobal('fetch', async () => new Response('', { status: 202 }));
    await expect(invoke('x', new Uint8Array(2 * BODY_PART_SIZE))).rejects.toThrow('the shell kept every part of the request body but answered none');
  });
});
