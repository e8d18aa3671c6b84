// A shell and a canvas for the page's tests: files in memory, dialogs answered from fields.
import { vi } from 'vitest';
import type { CanvasEditor, ImportResult } from '$lib/canvas/canvas-editor';
import { diagramCalls } from '$lib/canvas/diagram-calls';
import { FakeFailure, installFakeShell, type FakeHandler } from '$lib/shell/fake-shell';

export interface Answers {
  open: unknown;
  save: unknown;
  ask: unknown;
  position: { x: number; y: number } | null;
  failWrites: boolean;
  /** Runs while a write is under way. */
  duringWrite?: () => void;
  /** How long each write takes, in the order the writes come; none: at once. */
  writeDelays: number[];
}

export function pageTestShell(answers: Partial<Answers> = {}, handlers: Record<string, FakeHandler> = {}) {
  const files = new Map<string, string>();
  /** Files given as bytes; they take precedence over `files`. */
  const bytes = new Map<string, Uint8Array>();
  const given: Answers = { open: null, save: null, ask: false, position: { x: 100, y: 50 }, failWrites: false, writeDelays: [], ...answers };
  const shell = installFakeShell({
    'plugin:dialog|open': () => given.open,
    'plugin:dialog|save': () => given.save,
    'plugin:dialog|ask': () => given.ask,
    'plugin:dialog|message': () => null,
    'plugin:window|outer_position': () => {
      if (!given.position) throw new FakeFailure('no position');
      return given.position;
    },
    'plugin:window|set_title': () => null,
    'plugin:window|destroy': () => null,
    'plugin:fs|read_text_file': ({ args }) => {
      const given = bytes.get(String(args!.path));
      if (given) return given;
      const text = files.get(String(args!.path));
      if (text === undefined) throw new FakeFailure('no such file');
      return new TextEncoder().encode(text);
    },
    'plugin:fs|write_text_file': async ({ body, headers }) => {
      given.duringWrite?.();
      await new Promise((r) => setTimeout(r, given.writeDelays.shift() ?? 0));
      if (given.failWrites) throw new FakeFailure('disk full');
      files.set(decodeURIComponent(headers.path), new TextDecoder().decode(body!));
      return null;
    },
    set_window_file: () => null,
    focus_window_of_file: () => false,
    claim_window_file: () => true,
    release_file_claim: () => null,
    open_new_window: () => null,
    open_file_in_new_window: () => null,
    open_xml_in_new_window: () => null,
    ...handlers
  });
  vi.stubGlobal('fetch', shell.fetch);
  const commands = () => shell.calls.map((c) => c.command);
  const argsOf = (command: string) => shell.calls.filter((c) => c.command === command).map((c) => c.args);
  return { shell, files, bytes, answers: given, commands, argsOf };
}

export const NOT_BPMN_PROBLEM = 'It is XML, but not a BPMN document.';

/**
 * A canvas whose import reads "imported" and "migrated" from markers in the text, and names the
 * element "Twin" as not drawn when the text holds "undrawn".
 */
export function fakeCanvas(initialXml = '<diagram/>') {
  let shown = initialXml;
  const editor: CanvasEditor & { shown(): string; exportText: string | null | Error } = {
    exportText: null,
    async importXml(xml): Promise<ImportResult> {
      if (xml.includes('not-bpmn')) return { imported: false, migrated: false, problem: NOT_BPMN_PROBLEM };
      shown = xml;
      return { imported: true, migrated: xml.includes('migrate'), undrawn: xml.includes('undrawn') ? ['Task "Twin"'] : [] };
    },
    whyNotShown: async (xml) => (xml.includes('not-bpmn') ? NOT_BPMN_PROBLEM : null),
    async getXml() {
      if (editor.exportText instanceof Error) throw editor.exportText;
      return editor.exportText ?? shown;
    },
    undo: vi.fn(),
    redo: vi.fn(),
    undoTyping: () => false,
    redoTyping: () => false,
    zoomIn: vi.fn(),
    zoomOut: vi.fn(),
    fitViewport: vi.fn(),
    handledKey: () => false,
    ...diagramCalls(() => undefined),
    shown: () => shown
  };
  return editor;
}
