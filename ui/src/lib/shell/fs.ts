// Reading and writing files within the shell's file-system scope.

import { invoke } from './ipc';

export function readFile(path: string): Promise<Uint8Array> {
  return invoke<Uint8Array>('plugin:fs|read_file', { path });
}

// The file's text as UTF-8: a leading byte-order mark is dropped and invalid bytes become
// U+FFFD.
export async function readTextFile(path: string): Promise<string> {
  const bytes = await invoke<Uint8Array>('plugin:fs|read_text_file', { path });
  return new TextDecoder('utf-8').decode(bytes);
}

// Replaces the file's content with exactly the text's UTF-8 bytes.
export async function writeTextFile(path: string, text: string): Promise<void> {
  await invoke('plugin:fs|write_text_file', new TextEncoder().encode(text), {
    headers: { path: encodeURIComponent(path) }
  });
}
