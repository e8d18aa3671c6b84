import { afterEach, describe, expect, test, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import { installFakeShell, type FakeHandler } from '$lib/shell/fake-shell';
import ImageField from './ImageField.svelte';
import { forgetPictures } from './picture-loads';

let shown: Record<string, unknown> | null = null;
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
  forgetPictures();
  vi.unstubAllGlobals();
});

function showWith(download: FakeHandler) {
  const shell = installFakeShell({ download_address: download, cancel_download: () => null });
  vi.stubGlobal('fetch', shell.fetch);
  const onchange = vi.fn();
  shown = mount(ImageField, { target: document.body, props: { label: 'Image', onchange } });
  flushSync();
  const box = document.querySelector<HTMLInputElement>('.url-input')!;
  const type = (text: string) => {
    box.value = text;
    box.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
  };
  const errorLine = () => document.querySelector('.field-error')?.textContent ?? null;
  const downloads = () => shell.calls.filter((call) => call.command === 'download_address').map((call) => call.args!.url);
  return { type, errorLine, downloads, onchange };
}

describe('a picture from a web address', () => {
  test('over the cap: the error line says it is too large, the address stays the value', async () => {
    const field = showWith(() => ({ failure: 'too_large', limit: 16 * 1024 * 1024 }));
    field.type('http://pictures.example/endless.png');
    expect(document.querySelector('.preview-missing')!.textContent).toBe('Loading picture…');
    await vi.waitFor(() => expect(field.errorLine()).toBe('This picture is larger than 16 MiB. Choose a smaller one.'));
    expect(field.onchange).toHaveBeenLastCalledWith('http://pictures.example/endless.png');
    expect(document.querySelector('img')).toBeNull();
  });

  test('is loaded once the typing has paused, not for every key', async () => {
    const field = showWith(() => new Uint8Array([0x47, 0x49, 0x46]));
    for (const typed of ['http://p.example/a', 'http://p.example/a.', 'http://p.example/a.png']) field.type(typed);
    await vi.waitFor(() => expect(document.querySelector<HTMLImageElement>('img.preview')?.src).toMatch(/^blob:/));
    expect(field.downloads()).toEqual(['http://p.example/a.png']);
    expect(field.errorLine()).toBeNull();
  });

  test('a data URI is shown as it is, without a download', () => {
    const field = showWith(() => new Uint8Array());
    shown && unmount(shown);
    shown = mount(ImageField, { target: document.body, props: { label: 'Image', value: 'data:image/png;base64,AAAA' } });
    flushSync();
    expect(document.querySelector<HTMLImageElement>('img.preview')!.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    expect(field.downloads()).toEqual([]);
  });
});
