// Reading an answer's body no further than a limit: a body known to be larger is refused before
// it is read, and one that grows past the limit is cancelled there.

/** Whether the answer says, before its body, that it holds more than `limit` bytes. */
export function declaredOver(response: Response, limit: number): boolean {
  return Number(response.headers.get('Content-Length') ?? NaN) > limit;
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
  const pieces: Blob[] = [];
  const whole = await streamWithin(response, limit, async (chunk) => {
    for (let at = 0; at < chunk.byteLength; at += BLOB_PIECE) {
      pieces.push(new Blob([chunk.subarray(at, at + BLOB_PIECE)]));
      await nextTurn();
    }
  });
  return whole ? new Blob(pieces, { type }) : null;
}

/**
 * Hands the body to `take` chunk by chunk; false, with the rest of the body cancelled, as soon as
 * it is known to be over the limit (from its declared length, or counting as it comes).
 */
async function streamWithin(
  response: Response,
  limit: number,
  take: (chunk: Uint8Array<ArrayBuffer>) => void | Promise<void>
): Promise<boolean> {
  if (declaredOver(response, limit)) {
    await response.body?.cancel().catch(() => {});
    return false;
  }
  if (!response.body) {
    await take(new Uint8Array(await response.arrayBuffer()));
    return true;
  }
  const reader = response.body.getReader();
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return true;
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => {});
      return false;
    }
    await take(value);
  }
}
