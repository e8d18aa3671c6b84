import { afterEach, describe, expect, test, vi } from 'vitest';
import { diagramXml, lookupsOver, mountContainer, plainTaskType } from '../../../tests/canvas/canvas-fixture';
import { qelModdleExtensions } from '$lib/document/qel-package';
import type { CanvasBindings } from './canvas-bindings';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { detachedEditor, detachedInspectableEditor, pageHandleOf, type MountedCanvasEditor } from './canvas-editor';

/* eslint-disable @typescript-eslint/no-explicit-any */

function fakeBindings({ syncResult = false, upkeepResult = false } = {}) {
  const calls: string[] = [];
  const bindings: CanvasBindings = {
    moddleExtensions: qelModdleExtensions(),
    lookups: lookupsOver([plainTaskType]),
    entries: {
      syncTaskTypeEntries: ({ rootElement }) => (calls.push(`sync ${rootElement.businessObject.id}`), syncResult),
      addTaskTypeEntry: ({ rootElement }, stepType) => (calls.push(`add ${rootElement.businessObject.id} "${stepType}"`), upkeepResult),
      removeTaskTypeEntry: ({ rootElement }, stepType) => (calls.push(`remove ${rootElement.businessObject.id} "${stepType}"`), upkeepResult)
    },
    selection: {
      setElement: (element) => calls.push(`element ${element?.id}`),
      setStepType: (stepType) => calls.push(`stepType "${stepType}"`)
    },
    document: { markDirty: () => calls.push('dirty') }
  };
  return { bindings, calls };
}

let editor: MountedCanvasEditor | undefined;
afterEach(() => {
  editor?.destroy();
  editor = undefined;
  vi.restoreAllMocks();
});

function mount(options?: Parameters<typeof fakeBindings>[0]) {
  const { bindings, calls } = fakeBindings(options);
  const container = mountContainer(1000, 600);
  editor = openCanvasEditor(bindings, container);
  return { editor, calls, container };
}

const nextTimers = () => new Promise((resolve) => setTimeout(resolve, 0));
const twoTasks = diagramXml([{ id: 'A', stepType: 'context' }, { id: 'B' }]);

describe('before the canvas exists', () => {
  test('nothing is imported, there is no XML and the rest does nothing', async () => {
    expect(await detachedEditor.importXml(twoTasks)).toEqual({ imported: false, migrated: false });
    expect(await detachedEditor.getXml()).toBeNull();
    expect(detachedInspectableEditor.getService('canvas')).toBeUndefined();
    for (const op of ['undo', 'redo', 'zoomIn', 'zoomOut', 'fitViewport'] as const) expect(() => detachedEditor[op]()).not.toThrow();
  });
});

test("the page's handle calls into the same canvas but offers neither its services nor its end", async () => {
  const { editor } = mount();
  const handle = pageHandleOf(editor);
  expect(['getService', 'destroy'].filter((name) => name in handle)).toEqual([]);
  expect((await handle.importXml(twoTasks)).imported).toBe(true);
  expect(handle.elements().some((element) => element.id === 'A')).toBe(true);
  expect(await handle.getXml()).toBe(await editor.getXml());
});

describe('importing', () => {
  test('tells the stores nothing until the canvas reports an event', () => {
    const { calls } = mount();
    expect(calls).toEqual([]);
  });

  test.each([false, true])('reports the entry sync (%s) as migrated', async (syncResult) => {
    const { editor } = mount({ syncResult });
    expect(await editor.importXml(twoTasks)).toEqual({ imported: true, migrated: syncResult });
  });

  test('the sync runs on the new root before the deferred upkeep of every shape', async () => {
    const { editor, calls } = mount();
    await editor.importXml(twoTasks);
    await nextTimers();
    calls.length = 0;
    await editor.importXml(diagramXml([{ id: 'C', stepType: 'prompt' }]).replace(/Process_1/g, 'Process_2'));
    expect(calls.filter((c) => !c.startsWith('element'))).toEqual(['sync Process_2']);
    await nextTimers();
    expect(calls.filter((c) => !c.startsWith('element'))).toEqual([
      'sync Process_2',
      'remove Process_2 "context"',
      'remove Process_2 ""',
      'add Process_2 "prompt"'
    ]);
  });

  test.each([
    ['text that is not XML', 'not a diagram'],
    ['XML that is not BPMN', '<?xml version="1.0"?><note><to>x</to></note>']
  ])('%s: logged, nothing imported, the diagram shown stays', async (_case, text) => {
    const { editor } = mount();
    await editor.importXml(twoTasks);
    editor.getService('modeling').updateLabel(editor.getService('elementRegistry').get('A'), 'kept');
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});

    expect(await editor.importXml(text)).toEqual({ imported: false, migrated: false });
    expect(errors).toHaveBeenCalledWith('Failed to import XML:', expect.anything());
    const registry = editor.getService('elementRegistry');
    expect(registry.get('A').businessObject.name).toBe('kept');
    expect(editor.getService('commandStack').canUndo()).toBe(true);
  });

  test('a failing sync after the import leaves the new document shown, not migrated', async () => {
    const { bindings } = fakeBindings();
    bindings.entries.syncTaskTypeEntries = () => {
      throw new Error('sync broke');
    };
    editor = openCanvasEditor(bindings);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await editor.importXml(twoTasks)).toEqual({ imported: true, migrated: false });
    expect(errors).toHaveBeenCalledWith('Failed to import XML:', expect.any(Error));
    expect(editor.getService('elementRegistry').get('A')).toBeTruthy();
  });

  test('a DOCTYPE with entity declarations imports without expanding them', async () => {
    const { editor } = mount();
    const xml = twoTasks
      .replace('<bpmn:definitions', '<!DOCTYPE bpmn:definitions [<!ENTITY inner "EXPANDED"><!ENTITY outer "&inner;&inner;&inner;">]>\n<bpmn:definitions')
      .replace('<bpmn:task id="B"', '<bpmn:task id="B" name="&outer;"');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const result = await editor.importXml(xml);
    expect(result.imported).toBe(true);
    const name = editor.getService('elementRegistry').get('B').businessObject.name ?? '';
    expect(name).not.toContain('EXPANDED');
  });
});

describe('whether a text can be shown, before any window is opened for it', () => {
  test.each([
    ['a diagram', diagramXml([{ id: 'T' }]), true],
    ['a web page', '<!DOCTYPE html><html><body><p>Not here</p></body></html>', false],
    ['definitions without a diagram', '<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL"/>', false],
    ['an XML document of another kind', '<?xml version="1.0"?><feed><entry/></feed>', false],
    ['broken XML', '<bpmn:definitions', false],
    ['no text', '', false]
  ])('%s: %s', async (_case, xml, shown) => {
    const { editor } = mount();
    await editor.importXml(diagramXml([{ id: 'Before' }]));
    expect(await editor.canShow(xml)).toBe(shown);
    expect(editor.getService('elementRegistry').get('Before')).toBeTruthy();
  });

  test('the canvas before it exists shows nothing', async () => {
    expect(await detachedEditor.canShow(diagramXml([{ id: 'T' }]))).toBe(false);
  });
});

describe('the stores follow the canvas', () => {
  test('selection sets the first selected element, else the root', async () => {
    const { editor, calls } = mount();
    await editor.importXml(twoTasks);
    const registry = editor.getService('elementRegistry');
    calls.length = 0;
    editor.getService('selection').select([registry.get('B'), registry.get('A')]);
    editor.getService('selection').select([]);
    expect(calls).toEqual(['element B', 'element Process_1']);
  });

  test('every command, undo and redo sets the step type of the selection (else the root), then marks dirty', async () => {
    const { editor, calls } = mount();
    await editor.importXml(twoTasks);
    const registry = editor.getService('elementRegistry');
    editor.getService('selection').select(registry.get('A'));
    calls.length = 0;
    editor.getService('modeling').updateLabel(registry.get('A'), 'renamed');
    editor.getService('selection').select([]);
    editor.undo();
    editor.redo();
    expect(calls).toEqual(['stepType "context"', 'dirty', 'element Process_1', 'stepType ""', 'dirty', 'stepType ""', 'dirty']);
    expect(registry.get('A').businessObject.name).toBe('renamed');
  });

  test.each([
    [true, ['add Process_1 ""', 'dirty']],
    [false, ['add Process_1 ""']]
  ])('placing a task keeps the entries in line a moment later (changed: %s)', async (upkeepResult, upkeep) => {
    const { editor, calls } = mount({ upkeepResult });
    await editor.importXml(twoTasks);
    await nextTimers();
    const root = editor.getService('canvas').getRootElement();
    editor.getService('modeling').createShape({ type: 'bpmn:Task' }, { x: 600, y: 300 }, root);
    editor.getService('modeling').createShape({ type: 'bpmn:UserTask' }, { x: 800, y: 300 }, root);
    calls.length = 0;
    await nextTimers();
    expect(calls).toEqual(upkeep);
  });

  test('deleting a task drops its entry with the step type it had', async () => {
    const { editor, calls } = mount({ upkeepResult: true });
    await editor.importXml(twoTasks);
    await nextTimers();
    editor.getService('modeling').removeElements([editor.getService('elementRegistry').get('A')]);
    calls.length = 0;
    await nextTimers();
    expect(calls).toEqual(['remove Process_1 "context"', 'dirty']);
  });

  test('the label editor turns off autocorrect, autocapitalize and spell checking', async () => {
    const { editor, container } = mount();
    await editor.importXml(twoTasks);
    editor.getService('directEditing').activate(editor.getService('elementRegistry').get('A'));
    const editable = container.querySelector('.djs-direct-editing-content')!;
    expect(['autocorrect', 'autocapitalize', 'spellcheck'].map((a) => editable.getAttribute(a))).toEqual(['off', 'off', 'false']);
  });
});

describe('export', () => {
  test('runs the sync and gives formatted XML', async () => {
    const { editor, calls } = mount();
    await editor.importXml(twoTasks);
    calls.length = 0;
    const xml = (await editor.getXml())!;
    expect(calls).toEqual(['sync Process_1']);
    const lines = xml.split('\n');
    expect(lines[0]).toBe('<?xml version="1.0" encoding="UTF-8"?>');
    expect(lines[1]).toMatch(/^<bpmn:definitions /);
    expect(lines[2]).toMatch(/^ {2}<bpmn:process /);
    expect(lines[3]).toMatch(/^ {4}<bpmn:task id="A" qel:stepType="context" \/>$/);
  });
});

describe('zoom and fit', () => {
  const LEVEL = Math.pow(20, 1 / 20);

  test.each([
    [1, 'in', LEVEL],
    [1, 'in twice', LEVEL * LEVEL],
    [1, 'out', 1 / LEVEL],
    [0.73, 'in', Math.pow(20, 1 / 20) ** -1],
    [4, 'in', 4],
    [0.2, 'out', 0.2]
  ])('from %s zooming %s gives %f, the top-left corner fixed', async (start, direction, expected) => {
    const { editor } = mount();
    await editor.importXml(twoTasks);
    const canvas = editor.getService('canvas');
    canvas.viewbox({ x: 40, y: 30, width: 1000 / start, height: 600 / start });
    const corner = canvas.viewbox();
    if (direction === 'out') editor.zoomOut();
    else editor.zoomIn();
    if (direction === 'in twice') editor.zoomIn();
    expect(canvas.zoom()).toBeCloseTo(expected, 3);
    expect([canvas.viewbox().x, canvas.viewbox().y]).toEqual([expect.closeTo(corner.x, 1), expect.closeTo(corner.y, 1)]);
  });

  test.each([
    ['smaller than the view: 100%, centred', { x: 100, y: 100, width: 400, height: 80 }, 1],
    ['wider than the view: scaled down to fit', { x: 0, y: 0, width: 2000, height: 300 }, 0.5],
    ['empty: 100%, origin in the middle', { x: 0, y: 0, width: 0, height: 0 }, 1]
  ])('fit, diagram %s', async (_case, inner, scale) => {
    const { editor } = mount();
    await editor.importXml(twoTasks);
    const canvas = editor.getService('canvas');
    canvas.getActiveLayer().getBBox = () => inner;
    canvas.zoom(2.5);
    editor.fitViewport();
    const box = canvas.viewbox();
    expect(box.scale).toBeCloseTo(scale, 3);
    expect(box.x + box.width / 2).toBeCloseTo(inner.x + inner.width / 2, 3);
    expect(box.y + box.height / 2).toBeCloseTo(inner.y + inner.height / 2, 3);
  });
});
