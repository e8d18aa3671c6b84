// A large request body goes to the shell as several requests, each holding a part and
// naming the whole, so that no single request is large (the web view copies a request's body
// in one go on the thread that answers every window). The part that completes the body is
// answered with the command's reply; the others are answered as kept.

export const BODY_PART_SIZE = 1 << 20;
export const BODY_PART_HEADER = 'X-Qel-Body-Part';
const KEPT = 202;

function bytesOf(body: string | Uint8Array<ArrayBuffer>): Uint8Array<ArrayBuffer> | undefined {
  if (typeof body !== 'string') return body;
  // A UTF-8 byte for each code unit at the most three: a shorter text is one part.
  return body.length * 3 > BODY_PART_SIZE ? new TextEncoder().encode(body) : undefined;
}

export async function postBody(
  url: string,
  headers: Record<string, string>,
  body: string | Uint8Array<ArrayBuffer>
): Promise<Response> {
  const bytes = bytesOf(body);
  if (!bytes || bytes.byteLength <= BODY_PART_SIZE) return fetch(url, { method: 'POST', headers, body });
  const upload = crypto.randomUUID();
  const send = (offset: number) =>
    fetch(url, {
      method: 'POST',
      headers: { ...headers, [BODY_PART_HEADER]: `${upload} ${offset} ${bytes.byteLength}` },
      body: bytes.subarray(offset, offset + BODY_PART_SIZE)
    });
  // The first part alone: a body the shell does not take is refused before the rest goes.
  const first = await send(0);
  if (first.status !== KEPT) return first;
  const offsets: number[] = [];
  for (let offset = BODY_PART_SIZE; offset < bytes.byteLength; offset += BODY_PART_SIZE) offsets.push(offset);
  const answers = await Promise.all(offsets.map(send));
  return (
    answers.find((answer) => answer.status !== KEPT) ??
    new Response('the shell kept every part of the request body but answered none', { status: 500 })
  );
}
