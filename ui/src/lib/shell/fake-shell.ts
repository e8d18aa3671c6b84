// A stand-in for the shell in page tests: answers command calls from handlers, keeps the
// page's listeners and delivers events as the shell does. Installs the platform entry
// (the real start-up script) once per test file.

import bootstrap from '../../../../platform/core/window_bootstrap.js?raw';
import { IPC_PATH } from './ipc';

export interface FakeCall {
  command: string;
  args: Record<string, unknown> | null; // null for a raw byte body
  body: Uint8Array | null;
  headers: Record<string, string>;
}

export type FakeHandler = (call: FakeCall) => unknown;

// Thrown by a handler: the call fails with this text.
export class FakeFailure extends Error {}

interface Listener {
  id: number;
  event: string;
  any: boolean;
  handler: number;
}

function installEntry(label: string) {
  if (!window.__QEL__) window.eval(`${bootstrap}(${JSON.stringify(label)});`);
  return window.__QEL__!;
}

export function installFakeShell(handlers: Record<string, FakeHandler> = {}) {
  const entry = installEntry('main');
  const calls: FakeCall[] = [];
  const listeners: Listener[] = [];
  let nextId = 1;

  const builtIn: Record<string, FakeHandler> = {
    'plugin:event|listen': ({ args }) => {
      const target = args!.target as { kind: string; label?: string };
      const id = nextId++;
      listeners.push({ id, event: String(args!.event), any: target.kind === 'Any', handler: Number(args!.handler) });
      return id;
    },
    'plugin:event|unlisten': ({ args }) => {
      const at = listeners.findIndex((l) => l.id === args!.eventId && l.event === args!.event);
      if (at >= 0) listeners.splice(at, 1);
      return null;
    }
  };

  async function answer(url: string, init: RequestInit): Promise<Response> {
    const command = decodeURIComponent(url.slice(IPC_PATH.length));
    const headers = Object.fromEntries(
      Object.entries((init.headers ?? {}) as Record<string, string>).map(([k, v]) => [k.toLowerCase(), v])
    );
    const raw = headers['content-type'] === 'application/octet-stream';
    const call: FakeCall = {
      command,
      args: raw ? null : JSON.parse(String(init.body)),
      body: raw ? (init.body as Uint8Array) : null,
      headers
    };
    calls.push(call);
    const handler = handlers[command] ?? builtIn[command];
    if (!handler) return new Response(`command ${command} not found`, { status: 400 });
    try {
      const result = await handler(call);
      if (ArrayBuffer.isView(result))
        return new Response(result as Uint8Array<ArrayBuffer>, { headers: { 'Content-Type': 'application/octet-stream' } });
      return new Response(JSON.stringify(result ?? null), { headers: { 'Content-Type': 'application/json' } });
    } catch (error) {
      return new Response(error instanceof Error ? error.message : String(error), { status: 400 });
    }
  }

  function deliver(event: string, payload: unknown, toThisWindow: boolean) {
    const reached = listeners.filter((l) => l.event === event && (l.any || toThisWindow));
    entry.deliver({ event, payload, listeners: reached.map((l) => [l.id, l.handler]) });
  }

  return {
    entry,
    calls,
    listeners,
    fetch: (url: string, init: RequestInit) => answer(url, init),
    // An event sent to this window, to another window, or to all windows.
    emitToThisWindow: (event: string, payload: unknown = '') => deliver(event, payload, true),
    emitToAnotherWindow: (event: string, payload: unknown = '') => deliver(event, payload, false),
    emitToAll: (event: string, payload: unknown = '') => deliver(event, payload, true)
  };
}
