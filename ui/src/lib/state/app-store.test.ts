import { get } from 'svelte/store';
import { describe, expect, test } from 'vitest';
import { MemoryStorage } from '../../../tests/fixtures/memory-storage';
import { sharedStorage } from '../../../tests/fixtures/shared-storage';
import { APP_STATE_KEY, createAppStore } from './app-store';

const BACKUP = `${APP_STATE_KEY}-backup`;

function store(stored?: unknown, clock = { now: 1000 }) {
  const storage = new MemoryStorage(
    stored === undefined ? {} : { [APP_STATE_KEY]: typeof stored === 'string' ? stored : JSON.stringify(stored) }
  );
  return { storage, app: createAppStore(storage, () => clock.now++), clock };
}

describe('appStore', () => {
  test('starts with the defaults', () => {
    expect(get(store().app)).toEqual({ recentFiles: [], activePanel: null, zoom: 1 });
  });

  test('a recent file moves to the front with a new time; the eleventh drops the oldest', () => {
    const { app, storage } = store();
    for (let i = 1; i <= 10; i++) app.addRecentFile(`/d/f${i}.qel`);
    app.addRecentFile('/d/f3.qel');
    let files = get(app).recentFiles;
    expect(files.map((f) => f.name).slice(0, 3)).toEqual(['f3.qel', 'f10.qel', 'f9.qel']);
    expect(files).toHaveLength(10);
    expect(files[0].openedAt).toBe(1010);
    app.addRecentFile('C:\\docs\\eleven.bpmn');
    files = get(app).recentFiles;
    expect(files[0]).toEqual({ path: 'C:\\docs\\eleven.bpmn', name: 'eleven.bpmn', openedAt: 1011 });
    expect(files.map((f) => f.path)).not.toContain('/d/f1.qel');
    expect(storage.json(APP_STATE_KEY)).toEqual(get(app));
  });

  test.each([
    ['togglePanel', 'properties'],
    ['toggleHelp', 'help'],
    ['toggleTypes', 'types'],
    ['toggleDiagramLibrary', 'diagram-library'],
    ['toggleOutline', 'outline']
  ] as const)('%s opens %s over another panel and closes it when it is open', (toggle, panel) => {
    const { app, storage } = store({ activePanel: 'something-else' });
    app[toggle]();
    expect(get(app).activePanel).toBe(panel);
    app.setActivePanel(panel === 'outline' ? 'types' : 'outline');
    app[toggle]();
    expect(get(app).activePanel).toBe(panel);
    app[toggle]();
    expect(get(app).activePanel).toBeNull();
    expect(storage.items.get(APP_STATE_KEY)).toBe('{"recentFiles":[],"activePanel":null,"zoom":1}');
  });

  test.each([
    [{ panelVisible: true, libraryVisible: true }, 'properties'],
    [{ libraryVisible: true }, 'help'],
    [{ activePanel: 'library' }, 'help'],
    [{ activePanel: 'diagram-library' }, 'diagram-library'],
    [{ activePanel: 'help' }, 'help'],
    [{ panelVisible: false, libraryVisible: false }, null],
    [{ activePanel: 'outline', panelVisible: true }, 'outline'],
    [{ activePanel: 'unknown-panel' }, 'unknown-panel']
  ])('stored %o opens %s', (stored, panel) => {
    expect(get(store(stored).app).activePanel).toBe(panel);
  });

  test('the first write keeps only the three members, in order', () => {
    const { app, storage } = store({ zoom: 1.5, panelVisible: true, recentFiles: [{ path: '/a', name: 'a', openedAt: 5 }] });
    app.setZoom(2);
    expect(storage.items.get(APP_STATE_KEY)).toBe(
      '{"recentFiles":[{"path":"/a","name":"a","openedAt":5}],"activePanel":"properties","zoom":2}'
    );
    expect(storage.items.has(BACKUP)).toBe(false);
  });

  test.each([
    ['not JSON', '{"recentFiles": [', { recentFiles: [], activePanel: null, zoom: 1 }],
    ['null', 'null', { recentFiles: [], activePanel: null, zoom: 1 }],
    ['a number', '42', { recentFiles: [], activePanel: null, zoom: 1 }],
    ['recent files not a list', '{"recentFiles":{"path":"/a"},"zoom":3}', { recentFiles: [], activePanel: null, zoom: 3 }],
    [
      'a recent file that is not a record',
      '{"recentFiles":[null,{"path":"/b","name":"b","openedAt":1},{"path":7}]}',
      { recentFiles: [{ path: '/b', name: 'b', openedAt: 1 }], activePanel: null, zoom: 1 }
    ],
    ['a zoom that is not a number', '{"zoom":"big","activePanel":"types"}', { recentFiles: [], activePanel: 'types', zoom: 1 }],
    ['a panel that is not a text', '{"activePanel":3}', { recentFiles: [], activePanel: null, zoom: 1 }]
  ])('a stored state that is %s starts with what can be read and keeps a backup', (_name, text, state) => {
    const { app, storage } = store(text);
    expect(get(app)).toEqual(state);
    expect(storage.items.get(BACKUP)).toBe(text);
    app.addRecentFile('/x.qel');
    expect(storage.items.get(BACKUP)).toBe(text);
    expect(get(app).recentFiles[0].path).toBe('/x.qel');
  });

  test('a storage that refuses access gives the defaults and the store keeps its changes', () => {
    const storage = new MemoryStorage({ [APP_STATE_KEY]: '{"activePanel":"types"}' });
    storage.refuseReads = true;
    storage.refuseWrites = true;
    const app = createAppStore(storage);
    expect(get(app).activePanel).toBeNull();
    app.togglePanel();
    expect(get(app).activePanel).toBe('properties');
  });

  test('two windows keep each other\'s recent files; each keeps its own open panel', () => {
    const shared = sharedStorage();
    const [a, b] = [shared.window(), shared.window()];
    const clock = { now: 1 };
    const first = createAppStore(a.storage, () => clock.now++, a.watch);
    const second = createAppStore(b.storage, () => clock.now++, b.watch);
    first.addRecentFile('/d/one.qel');
    second.addRecentFile('/d/two.qel');
    first.toggleTypes();
    second.toggleOutline();
    expect(get(first).recentFiles.map((f) => f.name)).toEqual(['two.qel', 'one.qel']);
    expect(get(second).recentFiles.map((f) => f.name)).toEqual(['two.qel', 'one.qel']);
    expect([get(first).activePanel, get(second).activePanel]).toEqual(['types', 'outline']);
    first.toggleTypes();
    expect([get(first).activePanel, get(second).activePanel]).toEqual([null, 'outline']);
    expect(shared.storage.json(APP_STATE_KEY)).toMatchObject({ activePanel: null });
    expect((shared.storage.json(APP_STATE_KEY) as { recentFiles: unknown[] }).recentFiles).toHaveLength(2);
  });
});
