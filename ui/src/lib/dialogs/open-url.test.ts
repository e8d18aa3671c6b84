import { describe, expect, test, vi } from 'vitest';
import type { DownloadFailure, Transfer } from '$lib/shell/address-download';
import { addressError, documentName, download, rawContentAddress, tooLargeMessage, type CodeHosting } from './open-url';
import { seededRandom as random } from '../../../tests/fixtures/seeded-random';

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

const encode = (text: string) => new TextEncoder().encode(text) as Uint8Array<ArrayBuffer>;

/** A shell download that brings `body`. */
function brings(body: string | Uint8Array<ArrayBuffer>) {
  return vi.fn<Transfer>(async () => ({ ok: true, bytes: typeof body === 'string' ? encode(body) : body }));
}
function fails(failure: DownloadFailure) {
  return vi.fn<Transfer>(async () => ({ ok: false, failure }));
}

describe('download', () => {
  const xml = '\n  <?xml version="1.0"?><bpmn:definitions/>';

  test('a document is handed over as received, named from the typed address', async () => {
    const transfer = brings(xml);
    const typed = 'https://code.example/me/flows/blob/main/review.qel?x=1';
    expect(await download(typed, hosting, { transfer })).toEqual({ ok: true, text: xml, name: 'review.qel', replaced: null });
    expect(transfer).toHaveBeenCalledWith('https://raw.code.example/me/flows/refs/heads/main/review.qel', { signal: undefined });
  });

  test('an HTML page passes, since it begins with "<"', async () => {
    expect(await download('https://example.com/', hosting, { transfer: brings('<!doctype html><p>hi') })).toMatchObject({ ok: true });
  });

  test.each([
    ['a 404', fails({ failure: 'status', status: 404, statusText: 'Not Found' }), 'Download failed: 404 Not Found'],
    ['a status without reason phrase', fails({ failure: 'status', status: 599, statusText: '' }), 'Download failed: 599 '],
    ['a status just past the 2xx range', fails({ failure: 'status', status: 300, statusText: 'Multiple Choices' }), 'Download failed: 300 Multiple Choices'],
    ['a body over the shell\'s cap', fails({ failure: 'too_large', limit: 256 * 1024 * 1024 }), 'The file is larger than 256 MiB, more than a document can hold.'],
    ['no server answers', fails({ failure: 'no_answer' }), 'Could not fetch URL: no server answered at this address. Check the address and your connection.'],
    ['a server that stops sending', fails({ failure: 'timed_out' }), 'Could not fetch URL: the server took too long to answer.'],
    ['a redirect to another scheme', fails({ failure: 'redirect' }), 'Could not fetch URL: the server sent it on to an address that is not http or https, or too many times.'],
    ['a body that breaks off', fails({ failure: 'broken_body' }), 'Could not fetch URL: the download broke off before it was complete.'],
    ['an address the shell cannot read', fails({ failure: 'bad_address' }), 'Could not fetch URL: the address is not a valid http or https address.'],
    ['a cancelled download', fails({ failure: 'stopped' }), 'Could not fetch URL: the download was cancelled.'],
    ['an empty body', brings(''), 'The URL returned an empty response.'],
    ['a blank body', brings(' \n\t '), 'The URL returned an empty response.'],
    ['a JSON body', brings('{"bpmn": "<x/>"}'), 'The URL does not appear to contain a diagram file.'],
    ['plain text', brings('hello <x/>'), 'The URL does not appear to contain a diagram file.'],
    ['a call the shell refuses', vi.fn<Transfer>(async () => Promise.reject(new Error('download_address was refused'))), 'Could not fetch URL: download_address was refused'],
    ['a thrown non-error', vi.fn<Transfer>(async () => Promise.reject('refused')), 'Could not fetch URL: refused']
  ])('%s: %s', async (_case, transfer, error) => {
    expect(await download('https://example.com/flow.qel', hosting, { transfer })).toEqual({ ok: false, error });
  });

  test('a document is decoded as it declares', async () => {
    const text = '<?xml version="1.0" encoding="ISO-8859-1"?><bpmn:definitions name="Prüfung"/>';
    const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
    expect(await download('https://example.com/p.qel', hosting, { transfer: brings(bytes) })).toEqual({ ok: true, text, name: 'p.qel', replaced: null });
  });

  test('a UTF-8 document with a stray byte is read as UTF-8, and what was replaced is given', async () => {
    const bytes = new Uint8Array([...new TextEncoder().encode('<a n="Größe'), 0xff, ...new TextEncoder().encode('"/>')]);
    expect(await download('https://example.com/p.qel', hosting, { transfer: brings(bytes) })).toEqual({
      ok: true,
      text: '<a n="Größe\uFFFD"/>',
      name: 'p.qel',
      replaced: { count: 1, line: 1 }
    });
  });

  test('the too-large message names the limit the shell reports', () => {
    expect(tooLargeMessage(256 * 1024 * 1024)).toBe('The file is larger than 256 MiB, more than a document can hold.');
  });

  test('the signal goes to the shell download, which the abort cancels', async () => {
    const controller = new AbortController();
    const transfer = vi.fn<Transfer>(
      (_url, { signal }) =>
        new Promise((resolve) => signal?.addEventListener('abort', () => resolve({ ok: false, failure: { failure: 'stopped' } })))
    );
    const pending = download('https://example.com/slow.qel', hosting, { transfer, signal: controller.signal });
    controller.abort();
    expect(await pending).toEqual({ ok: false, error: 'Could not fetch URL: the download was cancelled.' });
    expect(transfer.mock.calls[0][1]).toEqual({ signal: controller.signal });
  });
});

describe('seeded fuzz: any typed address and any answer', () => {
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
      const failures: DownloadFailure[] = [
        { failure: 'status', status: 404, statusText: 'Not Found' },
        { failure: 'too_large', limit: Math.floor(next() * 2 ** 32) },
        { failure: 'no_answer' }
      ];
      const pick = Math.floor(next() * 5);
      const transfer = pick < failures.length ? fails(failures[pick]) : brings(body);
      const result = await download(address, hosting, { transfer });
      if (result.ok) expect(result.text).toBe(body);
      else expect(result.error).not.toBe('');
    }
  }, 30_000);
});
