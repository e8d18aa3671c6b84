import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell';
import { readFile, readFileAtMost, readTextFile, writeTextFile } from './fs';

describe('files', () => {
  let shell: ReturnType<typeof installFakeShell>;
  let stored: Uint8Array;
  beforeEach(() => {
    shell = installFakeShell({
      'plugin:fs|read_text_file': () => stored,
      'plugin:fs|read_file': () => stored,
      'plugin:fs|write_text_file': () => null
    });
    vi.stubGlobal('fetch', shell.fetch);
  });

  it.each([
    ['plain UTF-8', [0x61, 0xc3, 0xa4], 'aä'],
    ['a leading byte-order mark is dropped', [0xef, 0xbb, 0xbf, 0x61], 'a'],
    ['invalid bytes become U+FFFD', [0x61, 0xff, 0x62], 'a\ufffdb'],
    ['empty', [], '']
  ])('reads text: %s', async (_, bytes, text) => {
    stored = new Uint8Array(bytes);
    expect(await readTextFile('/d/a.qel')).toBe(text);
    expect(shell.calls[0].args).toEqual({ path: '/d/a.qel' });
  });

  it('reads bytes unchanged', async () => {
    stored = new Uint8Array([0xef, 0xbb, 0xbf, 0xff]);
    expect([...(await readFile('/d/a.png'))]).toEqual([0xef, 0xbb, 0xbf, 0xff]);
  });

  it.each([
    [4, [1, 2, 3, 4]],
    [3, null]
  ])('reads bytes up to a limit of %d', async (limit, expected) => {
    stored = new Uint8Array([1, 2, 3, 4]);
    const blob = await readFileAtMost('/d/a.png', limit);
    expect(blob && [...new Uint8Array(await blob.arrayBuffer())]).toEqual(expected);
    expect(shell.calls[0]).toMatchObject({ command: 'plugin:fs|read_file', args: { path: '/d/a.png' } });
  });

  it('writes exactly the UTF-8 bytes of the text, the path percent-encoded in a header', async () => {
    await writeTextFile('/home/ü/a b%.qel', '<a>ä\r\n</a>');
    const call = shell.calls[0];
    expect(call.command).toBe('plugin:fs|write_text_file');
    expect(call.headers.path).toBe('%2Fhome%2F%C3%BC%2Fa%20b%25.qel');
    expect([...call.body!]).toEqual([...new TextEncoder().encode('<a>ä\r\n</a>')]);
  });
});
