// This page's own window: its title, position, closing and close requests.

import { listen, type UnlistenFn } from './event';
import { invoke } from './ipc';
import { currentLabel } from './platform';

export const CLOSE_REQUESTED_EVENT = 'window:close-requested';

export interface PhysicalPosition {
  x: number;
  y: number;
}

export function setTitle(value: string): Promise<void> {
  return invoke('plugin:window|set_title', { label: currentLabel(), value });
}

// The top-left corner of the window's frame, in physical screen pixels.
export function outerPosition(): Promise<PhysicalPosition> {
  return invoke<PhysicalPosition>('plugin:window|outer_position', { label: currentLabel() });
}

// Closes the window at once, without a further close request.
export function destroy(): Promise<void> {
  return invoke('plugin:window|destroy', { label: currentLabel() });
}

export interface CloseRequestedEvent {
  preventDefault(): void;
  readonly defaultPrevented: boolean;
}

// Once installed, every close request of the window comes here; the window closes when
// the handler returns without preventing it, or when the page destroys it.
export async function onCloseRequested(
  handler: (event: CloseRequestedEvent) => void | Promise<void>
): Promise<UnlistenFn> {
  return listen<null>(CLOSE_REQUESTED_EVENT, async () => {
    let prevented = false;
    const event: CloseRequestedEvent = {
      preventDefault: () => {
        prevented = true;
      },
      get defaultPrevented() {
        return prevented;
      }
    };
    await handler(event);
    if (!prevented) await destroy();
  });
}
