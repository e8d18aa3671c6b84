// Native dialogs, modal to this page's window. Picked paths may then be read and written.

import { invoke } from './ipc';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

// The chosen file's path, or null when the user chose none.
export async function open(options: OpenDialogOptions = {}): Promise<string | null> {
  const chosen = await invoke<unknown>('plugin:dialog|open', { options: { ...options, multiple: false } });
  return typeof chosen === 'string' ? chosen : null;
}

export async function save(options: SaveDialogOptions = {}): Promise<string | null> {
  const chosen = await invoke<unknown>('plugin:dialog|save', { options });
  return typeof chosen === 'string' ? chosen : null;
}

export interface AskOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
  cancelLabel?: string;
}

// True exactly when the user picks the first button; the question cannot be dismissed.
export async function ask(message: string, options: AskOptions = {}): Promise<boolean> {
  const answer = await invoke<unknown>('plugin:dialog|ask', {
    message,
    title: options.title,
    kind: options.kind,
    yesButtonLabel: options.okLabel,
    noButtonLabel: options.cancelLabel
  });
  return answer === true;
}

// Completes when the user has dismissed the message.
export async function message(text: string, options: { title?: string; kind?: MessageKind } = {}): Promise<void> {
  await invoke('plugin:dialog|message', { message: text, title: options.title, kind: options.kind });
}
