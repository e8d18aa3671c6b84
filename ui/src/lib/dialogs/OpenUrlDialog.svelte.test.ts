import { afterEach, describe, expect, test, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import type { AddressDownload, Transfer } from '$lib/shell/address-download';
import OpenUrlDialog from './OpenUrlDialog.svelte';

// The shell's download, held until a test answers it.
const shell = vi.hoisted(() => ({ download: null as unknown as ReturnType<typeof vi.fn<Transfer>> }));
vi.mock('$lib/shell/address-download', async (original) => {
  shell.download = vi.fn<Transfer>();
  return { ...(await original<object>()), downloadAddress: shell.download };
});

const DIAGRAM = '<?xml version="1.0"?><bpmn:definitions/>';

let shown: Record<string, unknown> | null = null;
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
  shell.download.mockReset();
  delete window.qelAutomation;
});

/** A shell download that answers only when the test lets it: the body, or the status's failure. */
function heldFetch() {
  const waiting: ((answer: AddressDownload) => void)[] = [];
  shell.download.mockImplementation(() => new Promise<AddressDownload>((resolve) => waiting.push(resolve)));
  const answer = (body: string, init?: ResponseInit) =>
    waiting.shift()!(
      init?.status
        ? { ok: false, failure: { failure: 'status', status: init.status, statusText: init.statusText ?? '' } }
        : { ok: true, bytes: new TextEncoder().encode(body) as Uint8Array<ArrayBuffer> }
    );
  return { fetch: shell.download, answer };
}

const settle = async () => {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r, 0));
  flushSync();
};

function show(onOpen = vi.fn()) {
  const onClose = vi.fn();
  shown = mount(OpenUrlDialog, { target: document.body, props: { onOpen, onClose } });
  flushSync();
  const query = <T extends HTMLElement>(selector: string) => document.querySelector<T>(selector)!;
  const field = query<HTMLInputElement>('#url-input');
  const openButton = query<HTMLButtonElement>('.btn-open');
  const cancel = query<HTMLButtonElement>('.btn-cancel');
  const type = (text: string) => {
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
  };
  const press = (key: string, target: EventTarget = field) => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    flushSync();
  };
  const message = () => document.querySelector('.error-msg')?.textContent ?? null;
  const hint = () => document.querySelector('.hint')?.textContent ?? null;
  return { onOpen, onClose, query, field, openButton, cancel, type, press, message, hint };
}

describe('showing', () => {
  test('the field has the focus, the hint shows and Open waits for an address', () => {
    const { query, field, openButton, cancel, hint, message, type } = show();
    const backdrop = query('.backdrop');
    expect([backdrop.getAttribute('role'), backdrop.getAttribute('aria-modal'), backdrop.getAttribute('aria-label')]).toEqual([
      'dialog',
      'true',
      'Open by URL'
    ]);
    expect(document.activeElement).toBe(field);
    expect([field.type, field.getAttribute('spellcheck'), field.autocomplete]).toEqual(['url', 'false', 'off']);
    expect(field.placeholder).toMatch(/^https:\/\/example\.\w+\/.*\/workflow\.qel$/);
    expect(query('.field-label').textContent).toBe('URL');
    expect(hint()).toBe('Downloads the file and opens it as an unsaved diagram.');
    expect(message()).toBeNull();
    expect([cancel.textContent!.trim(), openButton.textContent!.trim()]).toEqual(['Cancel', 'Open']);
    expect(openButton.disabled).toBe(true);
    type('   ');
    expect(openButton.disabled).toBe(true);
    type(' https://example.com/a.qel ');
    expect(openButton.disabled).toBe(false);
  });
});

describe('refused addresses', () => {
  test.each([
    ['Enter on an empty field', '', 'Please enter a URL.'],
    ['Enter on blanks', '  \t ', 'Please enter a URL.'],
    ['another scheme', 'ftp://files.example/a.qel', 'URL must start with http:// or https://']
  ])('%s: the message replaces the hint, the address stays and nothing is fetched', (_case, address, expected) => {
    const fetch = shell.download;
    const { field, type, press, message, hint } = show();
    type(address);
    press('Enter');
    expect(message()).toBe(expected);
    expect(hint()).toBeNull();
    expect(field.classList.contains('error')).toBe(true);
    expect(field.value).toBe(address.trim());
    expect(fetch).not.toHaveBeenCalled();
  });
});

describe('downloading', () => {
  test('busy while it runs, then hands over the text as received and the name from the trimmed address', async () => {
    const { fetch, answer } = heldFetch();
    const { onOpen, field, openButton, cancel, type, press } = show();
    type('  https://example.com/flows/review.qel  ');
    openButton.click();
    flushSync();
    expect(fetch).toHaveBeenCalledWith('https://example.com/flows/review.qel', { signal: expect.any(AbortSignal) });
    expect(openButton.textContent!.trim()).toBe('Downloading…');
    expect(openButton.querySelector('.spinner')).not.toBeNull();
    expect([field.disabled, cancel.disabled, openButton.disabled]).toEqual([true, true, true]);
    press('Enter');
    expect(fetch).toHaveBeenCalledTimes(1);

    answer(`\n${DIAGRAM}`);
    await settle();
    expect(onOpen).toHaveBeenCalledExactlyOnceWith(`\n${DIAGRAM}`, 'review.qel', null);
  });

  test('a failure leaves the dialog open with its message, the address and enabled controls; a retry clears it', async () => {
    const { answer } = heldFetch();
    const { onOpen, field, openButton, cancel, type, press, message, hint } = show();
    type('https://example.com/missing.qel');
    press('Enter');
    answer('', { status: 404, statusText: 'Not Found' });
    await settle();
    expect(message()).toBe('Download failed: 404 Not Found');
    expect([field.disabled, cancel.disabled, openButton.disabled]).toEqual([false, false, false]);
    expect(field.value).toBe('https://example.com/missing.qel');
    expect(onOpen).not.toHaveBeenCalled();

    press('Enter');
    expect(message()).toBeNull();
    expect(hint()).not.toBeNull();
    answer(DIAGRAM);
    await settle();
    expect(onOpen).toHaveBeenCalledOnce();
  });

  test('the code-hosting settings come from automation when it sets them', async () => {
    const { fetch, answer } = heldFetch();
    window.qelAutomation = { codeHosting: { host: '127.0.0.1', rawHost: 'raw.test' } } as typeof window.qelAutomation;
    const { onOpen, type, press } = show();
    type('http://127.0.0.1:8000/me/flows/blob/main/a.qel');
    press('Enter');
    expect(fetch).toHaveBeenCalledWith('https://raw.test/me/flows/refs/heads/main/a.qel', expect.anything());
    answer(DIAGRAM);
    await settle();
    expect(onOpen).toHaveBeenCalledWith(DIAGRAM, 'a.qel', null);
  });

  test('a document the page refuses keeps the dialog, with the reason under the field', async () => {
    const { answer } = heldFetch();
    const onOpen = vi.fn(async () => 'The downloaded file holds no diagram that can be shown. Check the address.');
    const { type, press, message, field, openButton } = show(onOpen);
    type('https://example.com/page.html');
    press('Enter');
    answer('<html><p>not a diagram</p></html>');
    await settle();
    expect(onOpen).toHaveBeenCalledOnce();
    expect(message()).toBe('The downloaded file holds no diagram that can be shown. Check the address.');
    expect([field.disabled, openButton.disabled, field.value]).toEqual([false, false, 'https://example.com/page.html']);
  });

  test('a failure of the hand-over shows as a fetch failure', async () => {
    const { answer } = heldFetch();
    const { type, press, message } = show(
      vi.fn(() => {
        throw new Error('no canvas');
      })
    );
    type('https://example.com/a.qel');
    press('Enter');
    answer(DIAGRAM);
    await settle();
    expect(message()).toBe('Could not fetch URL: no canvas');
  });
});

describe('closing', () => {
  test.each([
    ['Escape in the field', (d: ReturnType<typeof show>) => d.press('Escape')],
    ['Escape elsewhere in the window', (d: ReturnType<typeof show>) => d.press('Escape', document.body)],
    ['a click on the backdrop', (d: ReturnType<typeof show>) => d.query('.backdrop').click()],
    ['Cancel', (d: ReturnType<typeof show>) => d.cancel.click()]
  ])('%s closes', (_case, act) => {
    const dialog = show();
    act(dialog);
    expect(dialog.onClose).toHaveBeenCalledOnce();
  });

  test('a click inside the dialog does not close it', () => {
    const { query, onClose } = show();
    for (const selector of ['.dialog', '.dialog-header', '.dialog-body', '.dialog-footer', '#url-input']) query(selector).click();
    expect(onClose).not.toHaveBeenCalled();
  });

  test('closing the dialog while a download runs aborts the download: nothing opens later', async () => {
    const signals: AbortSignal[] = [];
    shell.download.mockImplementation(
      (_url, { signal }) =>
        new Promise<AddressDownload>((resolve) => {
          signals.push(signal!);
          signal!.addEventListener('abort', () => resolve({ ok: false, failure: { failure: 'stopped' } }));
        })
    );
    const dialog = show();
    dialog.type('https://example.com/a.qel');
    dialog.press('Enter');
    dialog.press('Escape');
    expect(dialog.onClose).toHaveBeenCalledOnce();
    expect(signals[0].aborted).toBe(false);
    unmount(shown!);
    shown = null;
    await settle();
    expect(signals[0].aborted).toBe(true);
    expect(dialog.onOpen).not.toHaveBeenCalled();
  });

});
