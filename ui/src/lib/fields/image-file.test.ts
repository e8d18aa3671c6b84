import { describe, expect, test, vi } from 'vitest';
import { chooseImageFile, dataUri, IMAGE_DIALOG, mediaTypeFor, toBase64 } from './image-file';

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
  test.each([0, 1, 2, 3, 8191, 8192, 8193, 100_000])('of %d bytes matches the standard encoding', (length) => {
    const bytes = new Uint8Array(length);
    for (let i = 0; i < length; i++) bytes[i] = (i * 131 + 7) % 256;
    expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });

  test('a data URI carries the whole file', () => {
    expect(dataUri('/a/logo.SVG', new TextEncoder().encode('<svg/>'))).toBe('data:image/svg+xml;base64,PHN2Zy8+');
  });
});

describe('choosing a file', () => {
  const bytes = new Uint8Array([137, 80, 78, 71]);

  test('asks the dialog for one image and reads the chosen path', async () => {
    const open = vi.fn(async () => '/home/me/logo.png');
    const readFile = vi.fn(async () => bytes);
    const reading = vi.fn();
    expect(await chooseImageFile({ open, readFile }, reading)).toEqual({ kind: 'chosen', value: 'data:image/png;base64,iVBORw==' });
    expect(open).toHaveBeenCalledWith({
      title: 'Choose Image',
      filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'ico'] }]
    });
    expect(open.mock.calls[0]).toEqual([IMAGE_DIALOG]);
    expect(readFile).toHaveBeenCalledWith('/home/me/logo.png');
    expect(reading).toHaveBeenCalledOnce();
  });

  test('a cancelled dialog reads nothing', async () => {
    const readFile = vi.fn();
    const reading = vi.fn();
    expect(await chooseImageFile({ open: async () => null, readFile }, reading)).toEqual({ kind: 'cancelled' });
    expect(readFile).not.toHaveBeenCalled();
    expect(reading).not.toHaveBeenCalled();
  });

  test.each([
    [new Error('The file is outside the allowed folders'), 'The file is outside the allowed folders'],
    [new Error(''), 'Failed to read file'],
    ['disk gone', 'disk gone'],
    [undefined, 'Failed to read file']
  ])('a failed read (%j) reports %j', async (failure, message) => {
    const readFile = () => Promise.reject(failure);
    expect(await chooseImageFile({ open: async () => '/x.png', readFile }, () => {})).toEqual({ kind: 'failed', message });
  });
});
