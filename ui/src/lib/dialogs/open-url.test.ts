import { describe, expect, test, vi } from 'vitest';
import { addressError, documentName, download, DOWNLOAD_LIMIT, rawContentAddress, tooLargeMessage, type CodeHosting } from './open-url';

const hosting: CodeHosting = { host: 'code.example', rawHost: 'raw.code.example' };

describe('address check', () => {
  test.each([
    ['', 'Please enter a URL.'],
    ['ftp://files.example/flow.qel', 'URL must start with http:// or https://'],
    ['file:///home/me/flow.qel', 'URL must start with http:// or https://'],
    ['www.example.com/flow.qel', 'URL must start with http:// or https://'],
    ['http:/example.com/flow.qel', 'URL must start with http:// or https://'],
    ['https://example.com/flow.qel', null],
    ['HTTPS://EXAMPLE.COM/flow.qel', null],
    ['Http://example.com/flow.qel', null]
  ])('%j: %s', (address, message) => {
    expect(addressError(address)).toBe(message);
  });
});

describe('code-hosting rewrite', () => {
  test.each([
    ['https://code.example/me/flows/blob/main/review.qel', 'https://raw.code.example/me/flows/refs/heads/main/review.qel'],
    ['http://code.example/me/flows/blob/main/review.qel', 'https://raw.code.example/me/flows/refs/heads/main/review.qel'],
    ['https://code.example/me/flows/blob/main/review.qel?raw=1#L3', 'https://raw.code.example/me/flows/refs/heads/main/review.qel'],
    // A branch with "/" splits at the first "/" after blob: the rest is the remainder.
    ['https://code.example/me/flows/blob/feature/x/docs/a.qel', 'https://raw.code.example/me/flows/refs/heads/feature/x/docs/a.qel'],
    ['https://code.example/me/flows/blob/main/my%20flow.qel', 'https://raw.code.example/me/flows/refs/heads/main/my%20flow.qel'],
    ['https://CODE.example/me/flows/blob/main/a.qel', 'https://raw.code.example/me/flows/refs/heads/main/a.qel']
  ])('%s -> %s', (address, fetched) => {
    expect(rawContentAddress(address, hosting)).toBe(fetched);
  });

  test.each([
    ['another host', 'https://other.example/me/flows/blob/main/review.qel'],
    ['a host ending in the code-hosting host', 'https://www.code.example/me/flows/blob/main/review.qel'],
    ['the repository page', 'https://code.example/me/flows'],
    ['a tree page', 'https://code.example/me/flows/tree/main/review.qel'],
    ['no remainder after the branch', 'https://code.example/me/flows/blob/main/'],
    ['no branch', 'https://code.example/me/flows/blob/'],
    ['an extra segment before blob', 'https://code.example/me/flows/x/blob/main/a.qel'],
    ['an address that does not parse', 'https://code.example:99999/me/flows/blob/main/a.qel'],
    ['the raw host itself', 'https://raw.code.example/me/flows/refs/heads/main/a.qel']
  ])('%s is fetched unchanged', (_case, address) => {
    expect(rawContentAddress(address, hosting)).toBe(address);
  });
});

describe('document name', () => {
  test.each([
    ['https://example.com/diagrams/workflow.qel', 'workflow.qel'],
    ['https://example.com/diagrams/workflow.qel?x=1#top', 'workflow.qel'],
    ['https://example.com/diagrams/', 'diagrams'],
    ['https://example.com/a//b//', 'b'],
    ['https://example.com', 'diagram.qel'],
    ['https://example.com/', 'diagram.qel'],
    ['https://example.com/my%20flow.qel', 'my%20flow.qel'],
    ['https://example.com/my flow.qel', 'my%20flow.qel'],
    ['https://exa mple.com/flow.qel', 'diagram.qel']
  ])('%s: %s', (address, name) => {
    expect(documentName(address)).toBe(name);
  });
});

function answer(body: string, init: ResponseInit = {}) {
  return vi.fn(async () => new Response(body, init)) as unknown as typeof fetch & ReturnType<typeof vi.fn>;
}

describe('download', () => {
  const xml = '\n  <?xml version="1.0"?><bpmn:definitions/>';

  test('a document is handed over as received, named from the typed address', async () => {
    const fetchText = answer(xml);
    const typed = 'https://code.example/me/flows/blob/main/review.qel?x=1';
    expect(await download(typed, hosting, { fetch: fetchText })).toEqual({ ok: true, text: xml, name: 'review.qel', replaced: null });
    expect(fetchText).toHaveBeenCalledWith('https://raw.code.example/me/flows/refs/heads/main/review.qel', undefined);
  });

  test('an HTML page passes, since it begins with "<"', async () => {
    expect(await download('https://example.com/', hosting, { fetch: answer('<!doctype html><p>hi') })).toMatchObject({ ok: true });
  });

  test.each([
    ['a 404', answer('<missing/>', { status: 404, statusText: 'Not Found' }), 'Download failed: 404 Not Found'],
    ['a status without reason phrase', answer('', { status: 503 }), 'Download failed: 503 '],
    ['a status just past the 2xx range', answer('x', { status: 300, statusText: 'Multiple Choices' }), 'Download failed: 300 Multiple Choices'],
    ['an empty body', answer(''), 'The URL returned an empty response.'],
    ['a blank body', answer(' \n\t '), 'The URL returned an empty response.'],
    ['a JSON body', answer('{"bpmn": "<x/>"}'), 'The URL does not appear to contain a diagram file.'],
    ['plain text', answer('hello <x/>'), 'The URL does not appear to contain a diagram file.'],
    ['a network failure', vi.fn(async () => Promise.reject(new TypeError('Load failed'))), 'Could not fetch URL: Load failed'],
    ['a thrown non-error', vi.fn(async () => Promise.reject('refused')), 'Could not fetch URL: refused'],
    [
      'a body that cannot be read',
      vi.fn(async () => ({ ok: true, status: 200, headers: new Headers(), body: null, arrayBuffer: () => Promise.reject(new Error('stream broke')) })),
      'Could not fetch URL: stream broke'
    ]
  ])('%s: %s', async (_case, fetchText, error) => {
    expect(await download('https://example.com/flow.qel', hosting, { fetch: fetchText as unknown as typeof fetch })).toEqual({
      ok: false,
      error
    });
  });

  test('a document is decoded as it declares', async () => {
    const text = '<?xml version="1.0" encoding="ISO-8859-1"?><bpmn:definitions name="Prüfung"/>';
    const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
    const fetchBytes = vi.fn(async () => new Response(bytes, { headers: { 'Content-Type': 'application/xml; charset=utf-8' } }));
    expect(await download('https://example.com/p.qel', hosting, { fetch: fetchBytes as unknown as typeof fetch })).toEqual({
      ok: true,
      text,
      name: 'p.qel',
      replaced: null
    });
  });

  test('a UTF-8 document with a stray byte is read as UTF-8, and what was replaced is given', async () => {
    const bytes = new Uint8Array([...new TextEncoder().encode('<a n="Größe'), 0xff, ...new TextEncoder().encode('"/>')]);
    const fetchBytes = vi.fn(async () => new Response(bytes));
    expect(await download('https://example.com/p.qel', hosting, { fetch: fetchBytes as unknown as typeof fetch })).toEqual({
      ok: true,
      text: '<a n="Größe\uFFFD"/>',
      name: 'p.qel',
      replaced: { count: 1, line: 1 }
    });
  });

  test('the limit is 256 MiB, the most the shell takes', () => {
    expect(DOWNLOAD_LIMIT).toBe(256 * 1024 * 1024);
    expect(tooLargeMessage(DOWNLOAD_LIMIT)).toBe('The file is larger than 256 MiB, more than a document can hold.');
  });

  /** A body that streams `chunks` pieces of `size` bytes and counts how many were read. */
  function streamed(chunks: number, size: number, headers: Record<string, string> = {}) {
    let pulled = 0;
    let cancelled = false;
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (pulled === chunks) return controller.close();
        pulled++;
        controller.enqueue(new Uint8Array(size).fill(0x3c));
      },
      cancel() {
        cancelled = true;
      }
    });
    const fetchIt = vi.fn(async () => new Response(body, { headers }));
    return { fetch: fetchIt as unknown as typeof fetch, pulled: () => pulled, cancelled: () => cancelled };
  }

  test.each([
    ['a declared length over the limit is refused before the body is read', { 'Content-Length': '1001' }, 0],
    ['a body without a length is refused at the first piece past the limit', {}, 11]
  ])('%s', async (_case, headers, read) => {
    const answer = streamed(1000, 100, headers);
    const result = await download('https://example.com/big.qel', hosting, { fetch: answer.fetch, limit: 1000 });
    expect(result).toEqual({ ok: false, error: tooLargeMessage(1000) });
    expect(answer.pulled()).toBeLessThanOrEqual(read + 1);
    expect(answer.cancelled()).toBe(true);
  });

  test('a body at the limit is taken whole', async () => {
    const answer = streamed(10, 100);
    const result = await download('https://example.com/full.qel', hosting, { fetch: answer.fetch, limit: 1000 });
    expect(result).toMatchObject({ ok: true });
    expect(result.ok && result.text.length).toBe(1000);
  });

  test('an abort stops the fetch and the download ends with its error', async () => {
    const controller = new AbortController();
    const fetchIt = vi.fn(
      (_input: unknown, init?: RequestInit) =>
        new Promise<Response>((_resolve, reject) => init?.signal?.addEventListener('abort', () => reject(Object.assign(new Error('The operation was aborted.'), { name: 'AbortError' }))))
    );
    const pending = download('https://example.com/slow.qel', hosting, { fetch: fetchIt as unknown as typeof fetch, signal: controller.signal });
    controller.abort();
    expect(await pending).toEqual({ ok: false, error: 'Could not fetch URL: The operation was aborted.' });
    expect(fetchIt.mock.calls[0][1]).toMatchObject({ signal: controller.signal });
  });
});

describe('seeded fuzz: any typed address and any answer', () => {
  // mulberry32: the same sequence on every run.
  function random(seed: number) {
    return () => {
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }
  const pieces = ['https://', 'HTTP://', 'code.example', 'raw.code.example', '/', 'blob', 'me', '%20', '%', '?', '#', ':', '..', ' ', '\t', '<', '{', 'é', '\u0000', 'x'];

  test('no address throws; a rewrite is unchanged or an https address on the raw host; a name is never empty', async () => {
    const next = random(1151);
    for (let run = 0; run < 2000; run++) {
      const address = Array.from({ length: 1 + Math.floor(next() * 12) }, () => pieces[Math.floor(next() * pieces.length)]).join('');
      const fetched = rawContentAddress(address, hosting);
      if (fetched !== address) expect(fetched.startsWith('https://raw.code.example/')).toBe(true);
      expect(documentName(address)).not.toBe('');
      expect(documentName(address)).not.toContain('/');
      addressError(address.trim());
      const body = address.repeat(Math.floor(next() * 3));
      const status = [200, 200, 404, 500][Math.floor(next() * 4)];
      const result = await download(address, hosting, { fetch: answer(body, { status }) });
      if (result.ok) expect(result.text).toBe(body);
      else expect(result.error).not.toBe('');
    }
  }, 30_000);
});
