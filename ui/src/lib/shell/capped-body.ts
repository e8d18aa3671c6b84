// Reading an answer's body no further than a limit: a body known to be larger is refused before
// it is read, and one that grows past the limit is cancelled there.

/** Whether the answer says, before its body, that it holds more than `limit` bytes. */
export function declaredOver(response: Response, limit: number): boolean {
  return Number(response.headers.get('Content-Length') ?? NaN) > limit;
}

/** The body's bytes, or null as soon as it is known to be over the limit. */
export async function readCappedBody(response: Response, limit: number): Promise<Uint8Array<ArrayBuffer> | null> {
  if (declaredOver(response, limit)) {
    await response.body?.cancel().catch(() => {});
    return null;
  }
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const chunks: Uint8Array<ArrayBuffer>[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  if (chunks.length === 1) return chunks[0];
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return bytes;
}

/** The size of the blobs a large body is gathered in: the web view copies each one out in one go. */
export const BLOB_PIECE = 1 << 20;

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The body as a blob, or null as soon as it is known to be over the limit. The blob is made of
 * pieces of at most `BLOB_PIECE` bytes, each made in a turn of its own, so that no single turn
 * of the page copies the whole body.
 */
export async function readCappedBlob(response: Response, limit: number, type = ''): Promise<Blob | null> {
  if (declaredOver(response, limit)) {
    await response.body?.cancel().catch(() => {});
    return null;
  }
  if (!response.body) return new Blob([await response.arrayBuffer()], { type });
  const reader = response.body.getReader();
  const pieces: Blob[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => {});
      return null;
    }
    for (let at = 0; at < value.byteLength; at += BLOB_PIECE) {
      pieces.push(new Blob([value.subarray(at, at + BLOB_PIECE)]));
      await nextTurn();
    }
  }
  return new Blob(pieces, { type });
}
