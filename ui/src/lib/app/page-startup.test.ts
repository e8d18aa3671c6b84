import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeFailure } from '$lib/shell/fake-shell';
import { createDocumentStore, type DocumentStore } from '$lib/state/document-store';
import { fakeCanvas, pageTestShell } from './app-test-shell';
import { createDocumentActions, type DocumentActions } from './document-actions';
import type { CommandContext } from './page-commands';
import { pageEventListeners, runPageStartup } from './page-startup';
import { registerPendingEdit } from './pending-edits';
import type { AppStore } from '$lib/state/app-store';
import type { CanvasEditor } from '$lib/canvas/canvas-editor';

let document: DocumentStore;
let canvas: ReturnType<typeof fakeCanvas>;
let steps: string[];

beforeEach(() => {
  document = createDocumentStore();
  canvas = fakeCanvas('');
  steps = [];
});
afterEach(() => vi.unstubAllGlobals());

/** A command context whose every member records its name. */
function recordingContext(): CommandContext {
  const record = (name: string) => (payload?: unknown) => void steps.push(payload === undefined ? name : `${name} ${payload}`);
  return {
    editor: { zoomIn: record('zoomIn'), zoomOut: record('zoomOut'), fitViewport: record('fit') } as unknown as CanvasEditor,
    document: { newWindow: record('new'), open: record('open'), save: record('save'), saveAs: record('saveAs') } as unknown as DocumentActions,
    app: { togglePanel: record('togglePanel') } as unknown as AppStore,
    updates: { checkFromMenu: record('check'), askToRelaunch: record('ready'), showCheckError: record('error') },
    view: { showOpenByUrl: record('url') }
  };
}

async function start(pending: { file?: unknown; xml?: unknown }, files: Record<string, string> = {}) {
  const answer = (command: string, value: unknown) => () => {
    steps.push(command);
    if (value instanceof Error) throw new FakeFailure(value.message);
    return value ?? null;
  };
  const t = pageTestShell(
    {},
    { get_pending_file: answer('get_pending_file', pending.file), get_pending_xml: answer('get_pending_xml', pending.xml) }
  );
  for (const [path, text] of Object.entries(files)) t.files.set(path, text);
  const actions = createDocumentActions({ editor: () => canvas, document, addRecentFile: (p) => steps.push(`recent ${p}`) });
  const importXml = canvas.importXml;
  canvas.importXml = async (xml) => (steps.push(`import ${xml.includes('Untitled Workflow') ? 'template' : xml}`), importXml(xml));
  const removers = await runPageStartup({
    initTypeRegistry: async () => void steps.push('types'),
    document: actions,
    listeners: pageEventListeners(recordingContext())
  });
  return { t, removers };
}

describe('start-up', () => {
  test('with nothing pending: types, template, both questions, then the listeners and last the close handler', async () => {
    const { t, removers } = await start({});
    expect(steps).toEqual(['types', 'import template', 'get_pending_file', 'get_pending_xml']);
    expect(get(document)).toMatchObject({ filePath: null, isDirty: false });
    const listens = t.argsOf('plugin:event|listen');
    expect(listens.map((a) => [a!.event, (a!.target as { kind: string }).kind])).toEqual([
      ['menu:file-new', 'WebviewWindow'],
      ['menu:file-open', 'WebviewWindow'],
      ['menu:file-open-url', 'WebviewWindow'],
      ['menu:file-save', 'WebviewWindow'],
      ['menu:file-save-as', 'WebviewWindow'],
      ['menu:zoom-in', 'WebviewWindow'],
      ['menu:zoom-out', 'WebviewWindow'],
      ['menu:fit', 'WebviewWindow'],
      ['menu:toggle-panel', 'WebviewWindow'],
      ['menu:check-for-updates', 'WebviewWindow'],
      ['update:ready', 'Any'],
      ['update:error', 'Any'],
      ['window:close-requested', 'WebviewWindow']
    ]);
    expect(removers).toHaveLength(13);
  });

  test('a pending file is loaded into the window and the pending XML is not asked for', async () => {
    await start({ file: '/docs/handed.qel' }, { '/docs/handed.qel': '<handed/>' });
    expect(steps).toEqual(['types', 'import template', 'get_pending_file', 'import <handed/>', 'recent /docs/handed.qel']);
    expect(get(document)).toMatchObject({ filePath: '/docs/handed.qel', isDirty: false });
  });

  test('a pending file that cannot be read leaves the clean template', async () => {
    await start({ file: '/docs/deleted.qel' });
    expect(steps).toEqual(['types', 'import template', 'get_pending_file']);
    expect(get(document)).toMatchObject({ filePath: null, isDirty: false });
  });

  test.each([
    ['imported', '<handed-over/>', { filePath: null, isDirty: true }],
    ['not imported', 'not-bpmn', { filePath: null, isDirty: false }]
  ])('pending XML %s', async (_case, xml, expected) => {
    await start({ xml });
    expect(get(document)).toMatchObject(expected);
    expect(get(document).displayName).toBeNull();
  });

  test('failing questions count as nothing pending', async () => {
    await start({ file: new Error('gone'), xml: new Error('gone') });
    expect(steps).toEqual(['types', 'import template', 'get_pending_file', 'get_pending_xml']);
    expect(get(document).isDirty).toBe(false);
  });

  test('each menu event addressed to this window runs its action; the update events carry their payload', async () => {
    const { t } = await start({});
    steps = [];
    for (const event of ['menu:file-new', 'menu:file-open', 'menu:file-open-url', 'menu:file-save', 'menu:file-save-as',
      'menu:zoom-in', 'menu:zoom-out', 'menu:fit', 'menu:toggle-panel', 'menu:check-for-updates']) {
      t.shell.emitToThisWindow(event, '');
      t.shell.emitToAnotherWindow(event, '');
    }
    t.shell.emitToAnotherWindow('update:ready', '0.6.0');
    t.shell.emitToAll('update:error', 'feed down');
    expect(steps).toEqual(['new', 'open', 'url', 'save', 'saveAs', 'zoomIn', 'zoomOut', 'fit', 'togglePanel', 'check',
      'ready 0.6.0', 'error feed down']);
  });
});

describe('menu events', () => {
  test.each([
    ['menu:file-new', 'new'],
    ['menu:file-open', 'open'],
    ['menu:file-open-url', 'url'],
    ['menu:file-save', 'save'],
    ['menu:file-save-as', 'saveAs'],
    ['menu:zoom-in', 'zoomIn'],
    ['menu:zoom-out', 'zoomOut'],
    ['menu:fit', 'fit'],
    ['menu:toggle-panel', 'togglePanel'],
    ['menu:check-for-updates', 'check']
  ])('%s completes what is being typed, then runs %s', (event, command) => {
    const stop = registerPendingEdit(() => void steps.push('typed text written'));
    try {
      pageEventListeners(recordingContext())
        .find((listener) => listener.event === event)!
        .handle('');
    } finally {
      stop();
    }
    expect(steps).toEqual(['typed text written', command]);
  });
});
