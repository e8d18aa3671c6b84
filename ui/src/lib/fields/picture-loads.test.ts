import { afterEach, describe, expect, test, vi } from 'vitest';
import type { AddressDownload, Transfer } from '$lib/shell/address-download';
import { forgetPictures, isWebAddress, loadPicture, pictureState } from './picture-loads';
import { seededRandom as random } from '../../../tests/fixtures/seeded-random';

afterEach(() => forgetPictures());

const bytes = (text: string) => new TextEncoder().encode(text) as Uint8Array<ArrayBuffer>;
const bringing = (answer: AddressDownload) => vi.fn<Transfer>(async () => answer);

describe('which sources come through the shell', () => {
  test.each([
    ['http://p.example/a.png', true],
    ['HTTPS://p.example/a.png', true],
    ['data:image/png;base64,AAAA', false],
    ['blob:qel://localhost/1', false],
    ['ftp://p.example/a.png', false],
    ['', false]
  ])('%s: %s', (source, web) => expect(isWebAddress(source)).toBe(web));
});

describe('a picture load', () => {
  test('an SVG is shown with its media type, other bytes as they are', async () => {
    const created = vi.spyOn(URL, 'createObjectURL');
    await loadPicture('http://p.example/a.svg', bringing({ ok: true, bytes: bytes('\uFEFF<?xml version="1.0"?>\n<!-- x --><svg xmlns="http://www.w3.org/2000/svg"/>') }));
    await loadPicture('http://p.example/b.png', bringing({ ok: true, bytes: new Uint8Array([0x89, 0x50]) }));
    expect(created.mock.calls.map(([blob]) => (blob as Blob).type)).toEqual(['image/svg+xml', '']);
    created.mockRestore();
  });

  test('goes to the shell with the picture cap and time limit, once per address', async () => {
    const transfer = bringing({ ok: false, failure: { failure: 'too_large', limit: 16 * 1024 * 1024 } });
    const [first, second] = await Promise.all([loadPicture('http://p.example/e', transfer), loadPicture('http://p.example/e', transfer)]);
    expect(first).toEqual({ kind: 'failed', message: 'This picture is larger than 16 MiB. Choose a smaller one.', tooLarge: true });
    expect(second).toBe(first);
    expect(transfer).toHaveBeenCalledOnce();
    expect(transfer.mock.calls[0][1]).toMatchObject({ limit: 16 * 1024 * 1024, seconds: 30 });
  });

  test('four run at once, the rest wait their turn; past the number kept, the oldest is cancelled and forgotten', async () => {
    const started: { url: string; signal: AbortSignal; finish: (answer: AddressDownload) => void }[] = [];
    const held = vi.fn<Transfer>(
      (url, { signal }) =>
        new Promise((resolve) => {
          started.push({ url, signal: signal!, finish: resolve });
          signal!.addEventListener('abort', () => resolve({ ok: false, failure: { failure: 'stopped' } }));
        })
    );
    const settled = Array.from({ length: 33 }, (_, i) => loadPicture(`http://p.example/${i}`, held));
    await vi.waitFor(() => expect(started.length).toBeGreaterThanOrEqual(4));
    expect(started.map((s) => s.url)).toEqual(['http://p.example/0', 'http://p.example/1', 'http://p.example/2', 'http://p.example/3']);
    expect(started[0].signal.aborted).toBe(true);
    expect(pictureState('http://p.example/0')).toBeUndefined();
    expect(pictureState('http://p.example/32')).toEqual({ kind: 'loading' });
    for (let i = 1; i < 33; i++) {
      await vi.waitFor(() => expect(started.length).toBeGreaterThan(i));
      expect(started.length).toBeLessThanOrEqual(i + 4);
      started[i].finish({ ok: false, failure: { failure: 'no_answer' } });
    }
    await Promise.all(settled);
    expect(held).toHaveBeenCalledTimes(33);
  });

  test('a load let go while it waits for its turn never reaches the shell', async () => {
    // As the shell does, a cancelled download answers "stopped".
    const held = vi.fn<Transfer>(
      (_url, { signal }) =>
        new Promise((resolve) => signal!.addEventListener('abort', () => resolve({ ok: false, failure: { failure: 'stopped' } })))
    );
    for (let i = 0; i < 4; i++) loadPicture(`http://p.example/busy${i}`, held);
    const waiting = loadPicture('http://p.example/waiting', held);
    for (let i = 0; i < 32; i++) loadPicture(`http://p.example/later${i}`, held);
    expect(await waiting).toMatchObject({ kind: 'failed', tooLarge: false });
    expect(held.mock.calls.map(([url]) => url)).not.toContain('http://p.example/waiting');
  });
});

describe('seeded fuzz: whatever the shell answers', () => {
  const answers: (() => Promise<AddressDownload>)[] = [
    async () => ({ ok: true, bytes: bytes('<svg') }),
    async () => ({ ok: true, bytes: new Uint8Array() }),
    async () => ({ ok: false, failure: { failure: 'status', status: 404, statusText: 'Not Found' } }),
    async () => ({ ok: false, failure: { failure: 'too_large', limit: 3 } }),
    async () => ({ ok: false, failure: { failure: 'nonsense' } as never }),
    async () => ({ ok: false, failure: {} as never }),
    async () => Promise.reject(new Error('download_address was refused')),
    async () => Promise.reject('no object')
  ];

  test('every load settles shown or failed with a message, and never throws', async () => {
    const next = random(77);
    for (let run = 0; run < 300; run++) {
      const source = `http://p.example/${Math.floor(next() * 40)}`;
      const answer = answers[Math.floor(next() * answers.length)];
      const state = await loadPicture(source, vi.fn<Transfer>(answer));
      if (state.kind === 'failed') expect(state.message).not.toBe('');
      else expect(state.kind).toBe('shown');
    }
  });
});
