// Listening to the shell's events: those sent to this window (and to all windows), or
// those of a name whichever window they were sent to.

import { invoke } from './ipc';
import { currentLabel, platform, type EventMessage } from './platform';

export type ListenTarget = { kind: 'Any' } | { kind: 'WebviewWindow'; label: string };

export const TARGET_ANY: ListenTarget = { kind: 'Any' };

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

export async function listen<T>(
  event: string,
  handler: (event: ShellEvent<T>) => void,
  options: { target?: ListenTarget } = {}
): Promise<UnlistenFn> {
  const target = options.target ?? { kind: 'WebviewWindow', label: currentLabel() };
  const entry = platform();
  // The handler is in place before the shell knows of the listener.
  const handlerNumber = entry.register((message: EventMessage) => handler(message as ShellEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', { event, target, handler: handlerNumber });
  } catch (error) {
    entry.unregister(handlerNumber);
    throw error;
  }
  return () => {
    entry.unregister(handlerNumber);
    invoke('plugin:event|unlisten', { event, eventId }).catch(() => {});
  };
}
