// Calling the shell: a POST to the IPC path with the command key in the path. The reply is
// JSON, raw bytes, or the error text of a failed call.

import { postBody } from './body-parts';
import { readCappedBlob } from './capped-body';

export const IPC_PATH = '/ipc/';

export class ShellError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ShellError';
  }
}

export type InvokeArgs = Record<string, unknown> | Uint8Array<ArrayBuffer>;

export interface InvokeOptions {
  // Request headers; only sent with a raw byte body.
  headers?: Record<string, string>;
}

function post(url: string, args: InvokeArgs, options: InvokeOptions): Promise<Response> {
  if (ArrayBuffer.isView(args)) {
    return postBody(url, { ...options.headers, 'Content-Type': 'application/octet-stream' }, args);
  }
  return postBody(url, { 'Content-Type': 'application/json' }, JSON.stringify(args));
}

// Calls a command of the shell ("get_pending_file") or of a facility ("plugin:fs|read_file").
export async function invoke<T>(command: string, args: InvokeArgs = {}, options: InvokeOptions = {}): Promise<T> {
  const response = await post(IPC_PATH + encodeURIComponent(command), args, options);
  if (!response.ok) throw new ShellError((await response.text()) || `${command} was refused`);
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/json')) return (await response.json()) as T;
  return new Uint8Array(await response.arrayBuffer()) as T;
}

/**
 * A command's byte reply as a blob, which the web view keeps outside the page's script; null as
 * soon as the reply is known to be larger than `limit`.
 */
export async function invokeBlobAtMost(command: string, args: Record<string, unknown>, limit: number): Promise<Blob | null> {
  const response = await post(IPC_PATH + encodeURIComponent(command), args, {});
  if (!response.ok) throw new ShellError((await response.text()) || `${command} was refused`);
  return readCappedBlob(response, limit);
}
