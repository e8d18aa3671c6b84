import { afterEach, describe, expect, test, vi } from 'vitest';
import { downloadAddress, failureReason, type DownloadFailure } from './address-download';
import { installFakeShell, type FakeHandler } from './fake-shell';

function shellWith(download: FakeHandler) {
  const shell = installFakeShell({ download_address: download, cancel_download: () => null });
  vi.stubGlobal('fetch', shell.fetch);
  return shell;
}
afterEach(() => vi.unstubAllGlobals());

describe('a download through the shell', () => {
  test('bytes are the body; a JSON answer is the failure', async () => {
    shellWith(() => new Uint8Array([0x3c, 0x61, 0x2f, 0x3e]));
    expect(await downloadAddress('http://example.com/a.qel', {})).toEqual({ ok: true, bytes: new Uint8Array([0x3c, 0x61, 0x2f, 0x3e]) });
    shellWith(() => ({ failure: 'too_large', limit: 16 }));
    expect(await downloadAddress('http://example.com/a.qel', {})).toEqual({ ok: false, failure: { failure: 'too_large', limit: 16 } });
  });

  test('the address, limit and time limit go to the shell under a new id each time', async () => {
    const shell = shellWith(() => new Uint8Array());
    await downloadAddress('https://example.com/p.png', { limit: 100, seconds: 30 });
    await downloadAddress('https://example.com/p.png', {});
    const [first, second] = shell.calls.filter((call) => call.command === 'download_address');
    expect(first.args).toMatchObject({ url: 'https://example.com/p.png', limit: 100, seconds: 30 });
    expect(first.args!.id).not.toBe(second.args!.id);
  });

  test('an abort cancels the download of its own id; an aborted signal downloads nothing', async () => {
    let finish: (value: unknown) => void = () => {};
    const shell = shellWith(() => new Promise((resolve) => (finish = resolve)));
    const controller = new AbortController();
    const pending = downloadAddress('http://example.com/slow.qel', { signal: controller.signal });
    await vi.waitFor(() => expect(shell.calls.some((call) => call.command === 'download_address')).toBe(true));
    controller.abort();
    await vi.waitFor(() => expect(shell.calls.some((call) => call.command === 'cancel_download')).toBe(true));
    const started = shell.calls.find((call) => call.command === 'download_address')!;
    const cancelled = shell.calls.find((call) => call.command === 'cancel_download')!;
    expect(cancelled.args).toEqual({ id: started.args!.id });
    finish({ failure: 'stopped' });
    expect(await pending).toEqual({ ok: false, failure: { failure: 'stopped' } });

    const calls = shell.calls.length;
    expect(await downloadAddress('http://example.com/a.qel', { signal: controller.signal })).toEqual({ ok: false, failure: { failure: 'stopped' } });
    expect(shell.calls.length).toBe(calls);
  });

  test('a call the shell refuses throws its text', async () => {
    shellWith(() => {
      throw new Error('the `url` argument is missing');
    });
    await expect(downloadAddress('x', {})).rejects.toThrow('the `url` argument is missing');
  });
});

describe('failure reasons', () => {
  test.each<[DownloadFailure, string]>([
    [{ failure: 'status', status: 404, statusText: 'Not Found' }, 'the server answered 404 Not Found'],
    [{ failure: 'status', status: 599, statusText: '' }, 'the server answered 599'],
    [{ failure: 'too_large', limit: 16 * 1024 * 1024 }, 'it is larger than 16 MiB'],
    [{ failure: 'no_answer' }, 'no server answered at this address. Check the address and your connection.'],
    [{ failure: 'unknown' } as unknown as DownloadFailure, 'the download failed.']
  ])('%j: %s', (failure, reason) => {
    expect(failureReason(failure)).toBe(reason);
  });
});
