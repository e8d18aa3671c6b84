import { afterEach, describe, expect, test, vi } from 'vitest';
import type { AddressDownload, Transfer } from '$lib/shell/address-download';
import { forgetPictures, isWebAddress, loadPicture, pictureState } from './picture-loads';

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

  test('past the number kept, the oldest load is cancelled and forgotten', async () => {
    const signals: AbortSignal[] = [];
    const held = vi.fn<Transfer>((_url, { signal }) => (signals.push(signal!), new Promise(() => {})));
    for (let i = 0; i < 17; i++) loadPicture(`http://p.example/${i}`, held);
    expect(signals[0].aborted).toBe(true);
    expect(signals.slice(1).some((signal) => signal.aborted)).toBe(false);
    expect(pictureState('http://p.example/0')).toBeUndefined();
    expect(pictureState('http://p.example/16')).toEqual({ kind: 'loading' });
  });
});

describe('seeded fuzz: whatever the shell answers', () => {
  function random(seed: number) {
    return () => {
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }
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
