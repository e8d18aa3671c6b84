// Reading and writing files within the shell's file-system scope.

import { invoke, invokeBlobAtMost } from './ipc';

export function readFile(path: string): Promise<Uint8Array> {
  return invoke<Uint8Array>('plugin:fs|read_file', { path });
}

/** The file as a blob, or null when it holds more than `limit` bytes; a larger file is not taken in. */
export function readFileAtMost(path: string, limit: number): Promise<Blob | null> {
  return invokeBlobAtMost('plugin:fs|read_file', { path }, limit);
}

const utf8 = (bytes: Uint8Array) => new TextDecoder('utf-8').decode(bytes);

// The file's text, by default as UTF-8: a leading byte-order mark is dropped and invalid bytes
// become U+FFFD. Documents pass a decoder that reads what they declare.
export function readTextFile(path: string): Promise<string>;
export function readTextFile<T>(path: string, decode: (bytes: Uint8Array) => T): Promise<T>;
export async function readTextFile(path: string, decode: (bytes: Uint8Array) => unknown = utf8): Promise<unknown> {
  return decode(await invoke<Uint8Array>('plugin:fs|read_text_file', { path }));
}

// Replaces the file's content with exactly the text's UTF-8 bytes.
export async function writeTextFile(path: string, text: string): Promise<void> {
  await invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
    headers: { path: encodeURIComponent(path) }
  });
}
