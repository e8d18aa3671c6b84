// Reading an answer's body no further than a limit: a body known to be larger is refused before
// it is read, and one that grows past the limit is cancelled there.

/** The body's bytes, or null as soon as it is known to be over the limit. */
/** Whether the answer says, before its body, that it holds more than `limit` bytes. */
export function declaredOver(response: Response, limit: number): boolean {
  return Number(response.headers.get('Content-Length') ?? NaN) > limit;
}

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
