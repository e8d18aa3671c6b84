// When the outline rebuilds, driven by the real canvas's commands, imports and selection.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { diagramXml } from '../../../../tests/canvas/canvas-fixture';
import { freshPageParts, openCanvasEditor } from '../../../../tests/canvas/editor-fixture';
import { builtinRegistry } from '../../../../tests/forms/modeler-fixture';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { diagramCalls } from '$lib/canvas/diagram-calls';
import { createOutlineRefresh, type ListedCanvas, type OutlineRefresh } from './outline-refresh';

let editor: MountedCanvasEditor;
let rebuilds: ListedCanvas[];
let refresh: OutlineRefresh;

beforeEach(async () => {
  editor = openCanvasEditor(freshPageParts({ lookups: await builtinRegistry() }));
  await editor.importXml(diagramXml([{ id: 'A' }, { id: 'B' }]));
  rebuilds = [];
  refresh = createOutlineRefresh((source) => rebuilds.push(source));
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  refresh.dispose();
  editor.destroy();
});

const rename = (id: string, name: string) => {
  const modeling = editor.getService('modeling');
  modeling.updateProperties(editor.getService('elementRegistry').get(id), { name });
};

test('showing the panel rebuilds at once; hiding and showing again rebuilds again', () => {
  refresh.update(true, editor);
  expect(rebuilds).toEqual([editor]);
  refresh.update(true, editor);
  expect(rebuilds.length).toBe(1);
  refresh.update(false, editor);
  refresh.update(true, editor);
  expect(rebuilds.length).toBe(2);
});

test('without a canvas nothing rebuilds until one is given', () => {
  refresh.update(true, undefined);
  refresh.registryChanged();
  expect(rebuilds).toEqual([]);
  refresh.update(true, editor);
  expect(rebuilds).toEqual([editor]);
});

test('ten edits within 50 ms of each other give one rebuild, 50 ms after the last', () => {
  refresh.update(true, editor);
  rebuilds = [];
  for (let i = 0; i < 10; i++) {
    rename(i % 2 ? 'A' : 'B', `name ${i}`);
    vi.advanceTimersByTime(40);
  }
  expect(rebuilds).toEqual([]);
  vi.advanceTimersByTime(9);
  expect(rebuilds).toEqual([]);
  vi.advanceTimersByTime(1);
  expect(rebuilds).toEqual([editor]);
});

test('a rebuild after commands is told every element they changed; one after an import is whole', async () => {
  const calls: (readonly string[] | undefined)[] = [];
  refresh.dispose();
  refresh = createOutlineRefresh((_source, changedIds) => calls.push(changedIds));
  refresh.update(true, editor);
  rename('A', 'one');
  rename('B', 'two');
  editor.getService('commandStack').undo();
  vi.advanceTimersByTime(50);
  rename('A', 'three');
  vi.advanceTimersByTime(50);
  vi.useRealTimers();
  await editor.importXml(diagramXml([{ id: 'C' }]));
  expect(calls.map((ids) => ids && [...ids].sort())).toEqual([undefined, ['A', 'B'], ['A'], undefined]);
});

test('an edit while hidden does not rebuild; one waiting when the panel is hidden still does', () => {
  refresh.update(true, editor);
  rename('A', 'first');
  refresh.update(false, editor);
  rename('A', 'second');
  vi.advanceTimersByTime(100);
  expect(rebuilds.length).toBe(2);
});

test('a rebuild waiting when the panel goes away or changes canvas is dropped', () => {
  refresh.update(true, editor);
  rename('A', 'first');
  refresh.dispose();
  vi.advanceTimersByTime(100);
  expect(rebuilds).toEqual([editor]);

  refresh = createOutlineRefresh((source) => rebuilds.push(source));
  refresh.update(true, editor);
  rename('A', 'second');
  const elsewhere = diagramCalls(() => undefined);
  refresh.update(true, elsewhere);
  vi.advanceTimersByTime(100);
  expect(rebuilds).toEqual([editor, editor, elsewhere]);
});

test('every import rebuilds at once, also one that leaves the command stack untouched', async () => {
  vi.useRealTimers();
  refresh.update(true, editor);
  await editor.importXml(diagramXml([{ id: 'C' }]));
  expect(rebuilds.length).toBe(2);
  refresh.update(false, editor);
  await editor.importXml(diagramXml([{ id: 'D' }]));
  expect(rebuilds.length).toBe(2);
});

test('a selection alone does not rebuild', () => {
  refresh.update(true, editor);
  editor.getService('selection').select(editor.getService('elementRegistry').get('A'));
  vi.advanceTimersByTime(100);
  expect(rebuilds.length).toBe(1);
});

test('a registry change rebuilds at once while shown, and not while hidden', () => {
  refresh.registryChanged();
  expect(rebuilds).toEqual([]);
  refresh.update(true, editor);
  refresh.registryChanged();
  expect(rebuilds.length).toBe(2);
});

test('a new canvas moves the listeners to it', async () => {
  refresh.update(true, editor);
  const other = openCanvasEditor(freshPageParts());
  try {
    refresh.update(true, other);
    expect(rebuilds).toEqual([editor, other]);
    rename('A', 'old canvas');
    vi.advanceTimersByTime(100);
    expect(rebuilds).toEqual([editor, other]);
  } finally {
    other.destroy();
  }
});
