// Downloads of what a web address names, made by the shell: http and https only, capped in
// size and bounded in time there, and cancelled through the signal. The page gets the bytes, or
// why there are none.

import { invoke } from './ipc';

export type DownloadFailure =
  | { failure: 'status'; status: number; statusText: string }
  | { failure: 'too_large'; limit: number }
  | { failure: 'no_answer' | 'timed_out' | 'redirect' | 'broken_body' | 'bad_address' | 'stopped' };

export type AddressDownload = { ok: true; bytes: Uint8Array<ArrayBuffer> } | { ok: false; failure: DownloadFailure };

export interface AddressDownloadOptions {
  /** The most bytes taken; the shell's own cap when absent or larger. */
  limit?: number;
  /** The whole download's time limit; none when absent. */
  seconds?: number;
  signal?: AbortSignal;
}

export type Transfer = (url: string, options: AddressDownloadOptions) => Promise<AddressDownload>;

let downloadsStarted = 0;

/** The address's content through the shell. A call the shell refuses throws its error. */
export const downloadAddress: Transfer = async (url, { limit, seconds, signal } = {}) => {
  if (signal?.aborted) return { ok: false, failure: { failure: 'stopped' } };
  const id = String(++downloadsStarted);
  const cancel = () => void invoke('cancel_download', { id }).catch(() => undefined);
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    const reply = await invoke<Uint8Array<ArrayBuffer> | DownloadFailure>('download_address', { id, url, limit, seconds });
    return reply instanceof Uint8Array ? { ok: true, bytes: reply } : { ok: false, failure: reply };
  } finally {
    signal?.removeEventListener('abort', cancel);
  }
};

/** What went wrong, in words for the user, to follow a "Could not …:" lead. */
export function failureReason(failure: DownloadFailure): string {
  switch (failure.failure) {
    case 'status':
      return `the server answered ${failure.status} ${failure.statusText}`.trimEnd();
    case 'too_large':
      return `it is larger than ${Math.floor(failure.limit / (1024 * 1024))} MiB`;
    case 'no_answer':
      return 'no server answered at this address. Check the address and your connection.';
    case 'timed_out':
      return 'the server took too long to answer.';
    case 'redirect':
      return 'the server sent it on to an address that is not http or https, or too many times.';
    case 'broken_body':
      return 'the download broke off before it was complete.';
    case 'bad_address':
      return 'the address is not a valid http or https address.';
    case 'stopped':
      return 'the download was cancelled.';
    default:
      return 'the download failed.';
  }
}
