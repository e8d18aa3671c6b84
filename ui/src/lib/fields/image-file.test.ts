import { describe, expect, test, vi } from 'vitest';
import { chooseImageFile, dataUri, IMAGE_DIALOG, IMAGE_LIMIT, mediaTypeFor, tooLargeImage } from './image-file';
import { shownAddress } from './picture-urls';

describe('the media type of a chosen file', () => {
  test.each([
    ['/pics/a.svg', 'image/svg+xml'],
    ['/pics/A.SVG', 'image/svg+xml'],
    ['/pics/b.jpg', 'image/jpeg'],
    ['/pics/B.JPG', 'image/jpeg'],
    ['/pics/c.jpeg', 'image/jpeg'],
    ['/pics/d.gif', 'image/gif'],
    ['/pics/e.webp', 'image/webp'],
    ['/pics/f.bmp', 'image/bmp'],
    ['/pics/g.ico', 'image/x-icon'],
    ['/pics/h.png', 'image/png'],
    ['/pics/i.tiff', 'image/png'],
    ['/pics/no-extension', 'image/png'],
    ['/pics.d/archive.tar.gif', 'image/gif'],
    ['/pics/constructor', 'image/png'],
    ['/pics/x.toString', 'image/png']
  ])('%s is %s', (path, type) => {
    expect(mediaTypeFor(path)).toBe(type);
  });
});

describe('base64', () => {
  test.each([0, 1, 2, 3, 8191, 8192, 8193, 100_000, 786_433])('of %d bytes matches the standard encoding', async (length) => {
    const bytes = new Uint8Array(length);
    for (let i = 0; i < length; i++) bytes[i] = (i * 131 + 7) % 256;
    expect(await dataUri('/p/a.png', bytes)).toBe(`data:image/png;base64,${Buffer.from(bytes).toString('base64')}`);
  });

  test('a data URI carries the whole file', async () => {
    expect(await dataUri('/a/logo.SVG', new TextEncoder().encode('<svg/>'))).toBe('data:image/svg+xml;base64,PHN2Zy8+');
  });

  test('a picture chosen here is shown from its blob, not from the data URI', async () => {
    const created = vi.fn(() => 'blob:qel://localhost/1');
    vi.stubGlobal('URL', Object.assign(class extends URL {}, { createObjectURL: created }));
    const uri = await dataUri('/p/b.gif', new Uint8Array([71, 73, 70]));
    vi.unstubAllGlobals();
    expect(created).toHaveBeenCalledOnce();
    expect(shownAddress(uri)).toBe('blob:qel://localhost/1');
    expect(shownAddress('data:image/png;base64,AAAA')).toBe('data:image/png;base64,AAAA');
    expect(shownAddress('https://example.org/cat.png')).toBe('https://example.org/cat.png');
  });
});

describe('choosing a file', () => {
  const bytes = new Uint8Array([137, 80, 78, 71]);

  test('asks the dialog for one image and reads the chosen path', async () => {
    const open = vi.fn(async () => '/home/me/logo.png');
    const readFileAtMost = vi.fn(async () => new Blob([bytes]));
    const reading = vi.fn();
    expect(await chooseImageFile({ open, readFileAtMost }, reading)).toEqual({ kind: 'chosen', value: 'data:image/png;base64,iVBORw==' });
    expect(open).toHaveBeenCalledWith({
      title: 'Choose Image',
      filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'ico'] }]
    });
    expect(open.mock.calls[0]).toEqual([IMAGE_DIALOG]);
    expect(readFileAtMost).toHaveBeenCalledWith('/home/me/logo.png', IMAGE_LIMIT);
    expect(reading).toHaveBeenCalledOnce();
  });

  test('a cancelled dialog reads nothing', async () => {
    const readFileAtMost = vi.fn();
    const reading = vi.fn();
    expect(await chooseImageFile({ open: async () => null, readFileAtMost }, reading)).toEqual({ kind: 'cancelled' });
    expect(readFileAtMost).not.toHaveBeenCalled();
    expect(reading).not.toHaveBeenCalled();
  });

  test.each([
    [new Error('The file is outside the allowed folders'), 'The file is outside the allowed folders'],
    [new Error(''), 'Failed to read file'],
    ['disk gone', 'disk gone'],
    [undefined, 'Failed to read file']
  ])('a failed read (%j) reports %j', async (failure, message) => {
    const readFileAtMost = () => Promise.reject(failure);
    expect(await chooseImageFile({ open: async () => '/x.png', readFileAtMost }, () => {})).toEqual({ kind: 'failed', message });
  });

  test('a picture over the limit is refused with a message; the limit is 16 MiB', async () => {
    expect(IMAGE_LIMIT).toBe(16 * 1024 * 1024);
    const readFileAtMost = vi.fn(async () => null);
    expect(await chooseImageFile({ open: async () => '/big.png', readFileAtMost }, () => {})).toEqual({
      kind: 'failed',
      message: tooLargeImage(IMAGE_LIMIT)
    });
    expect(tooLargeImage(IMAGE_LIMIT)).toBe('This picture is larger than 16 MiB. Choose a smaller one.');
  });
});
