import { describe, expect, it } from 'vitest';
import { BLOB_PIECE, readCappedBlob } from './capped-body';

/** An answer whose body arrives in the given chunks, with or without its length. */
function answer(chunks: Uint8Array[], withLength: boolean): { response: Response; cancelled: () => boolean } {
  let cancelled = false;
  let next = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (next < chunks.length) controller.enqueue(chunks[next++]);
      else controller.close();
    },
    cancel() {
      cancelled = true;
    }
  });
  const size = chunks.reduce((sum, chunk) => sum + chunk.byteLength, 0);
  const headers = withLength ? { 'Content-Length': String(size) } : undefined;
  return { response: new Response(body, { headers }), cancelled: () => cancelled };
}

const filled = (size: number, seed: number) => Uint8Array.from({ length: size }, (_, i) => (i * 31 + seed) & 0xff);

describe('readCappedBlob', () => {
  it.each([
    ['one small chunk', [5], 10, true],
    ['a chunk larger than a piece, and a short one after it', [BLOB_PIECE * 2 + 7, 3], BLOB_PIECE * 3, false],
    ['exactly the limit', [BLOB_PIECE, BLOB_PIECE], BLOB_PIECE * 2, true],
    ['an empty body', [], 10, true]
  ])('%s: the blob holds the body unchanged, with the given type', async (_, sizes, limit, withLength) => {
    const chunks = sizes.map((size, i) => filled(size, i));
    const { response } = answer(chunks, withLength);
    const blob = await readCappedBlob(response, limit, 'image/png');
    expect(blob?.type).toBe('image/png');
    const whole = new Uint8Array(await blob!.arrayBuffer());
    const expected = new Uint8Array(sizes.reduce((a, b) => a + b, 0));
    let at = 0;
    for (const chunk of chunks) expected.set(chunk, (at += chunk.byteLength) - chunk.byteLength);
    expect(whole.byteLength).toBe(expected.byteLength);
    expect(Buffer.from(whole).equals(Buffer.from(expected))).toBe(true);
  });

  it.each([
    ['a length over the limit is refused before the body is read', true],
    ['a body that grows past the limit is cancelled there', false]
  ])('%s', async (_, withLength) => {
    const { response, cancelled } = answer([filled(8, 0), filled(8, 1), filled(8, 2)], withLength);
    expect(await readCappedBlob(response, 12)).toBeNull();
    expect(cancelled()).toBe(true);
  });
});
