// The start-up of a window that the shell opened for a document: when the document cannot be
// shown, the window goes once its message has said why; the main window stays whatever it got.
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { createDocumentStore } from '$lib/state/document-store';
import { fakeCanvas, pageTestShell } from './app-test-shell';
import { createDocumentActions } from './document-actions';
import { runPageStartup } from './page-startup';

const label = vi.hoisted(() => ({ current: 'window-w0000000000000001' }));
vi.mock('$lib/shell/platform', async (original) => ({
  ...(await original<typeof import('$lib/shell/platform')>()),
  currentLabel: () => label.current
}));

beforeEach(() => vi.unstubAllGlobals());

async function startWith(pending: { file?: string; xml?: string }, windowLabel: string) {
  label.current = windowLabel;
  const t = pageTestShell({}, { get_pending_file: () => pending.file ?? null, get_pending_xml: () => pending.xml ?? null });
  t.files.set('/docs/shown.qel', '<shown/>');
  t.files.set('/docs/cut.qel', '<cut not-bpmn');
  const actions = createDocumentActions({ editor: () => fakeCanvas(''), document: createDocumentStore(), addRecentFile: () => {} });
  const removers = await runPageStartup({ initTypeRegistry: async () => {}, document: actions, listeners: [] });
  return { t, removers };
}

describe('a window opened for a document', () => {
  test.each([
    ['a file it cannot show', { file: '/docs/cut.qel' }],
    ['a file it cannot read', { file: '/docs/gone.qel' }],
    ['a text it cannot show', { xml: '<x>not-bpmn</x>' }]
  ])('goes after its message when handed %s', async (_case, pending) => {
    const { t, removers } = await startWith(pending, 'window-w0000000000000001');
    expect(t.commands().filter((c) => c === 'plugin:dialog|message' || c === 'plugin:window|destroy')).toEqual([
      'plugin:dialog|message',
      'plugin:window|destroy'
    ]);
    expect(removers).toEqual([]);
  });

  test.each([
    ['the main window, handed a file it cannot show', { file: '/docs/cut.qel' }, 'main'],
    ['a window handed a file it shows', { file: '/docs/shown.qel' }, 'window-w0000000000000001']
  ])('stays: %s', async (_case, pending, windowLabel) => {
    const { t, removers } = await startWith(pending, windowLabel);
    expect(t.commands()).not.toContain('plugin:window|destroy');
    expect(removers.length).toBeGreaterThan(0);
  });
});
