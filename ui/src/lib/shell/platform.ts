// What the platform's start-up script gives every page of an app window: the window's
// label and the entry through which the runtime delivers events.

export interface EventMessage {
  event: string;
  id: number;
  payload: unknown;
}

export interface PlatformEntry {
  readonly label: string;
  register(handler: (message: EventMessage) => void): number;
  unregister(handler: number): void;
  // Called by the runtime: the listeners (event id, handler number) that the event reaches.
  deliver(message: { event: string; payload: unknown; listeners: [number, number][] }): void;
}

declare global {
  interface Window {
    readonly __QEL__?: PlatformEntry;
  }
}

export function platform(): PlatformEntry {
  const entry = typeof window === 'undefined' ? undefined : window.__QEL__;
  if (!entry) throw new Error('the page is not running in an app window');
  return entry;
}

// The label of this page's window.
export function currentLabel(): string {
  return platform().label;
}
