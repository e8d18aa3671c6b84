import { afterEach, describe, expect, test, vi } from 'vitest';
import { flushPendingEdits, registerPendingEdit } from '$lib/app/pending-edits';
import { runCommand, type CommandContext } from '$lib/app/page-commands';
import { installShortcuts } from '$lib/app/shortcuts';
import { diagramXml } from '../../../tests/canvas/canvas-fixture';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import type { MountedCanvasEditor } from './canvas-editor';

/* eslint-disable @typescript-eslint/no-explicit-any */

// Each test makes a real modeler, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

let editor: MountedCanvasEditor | undefined;
const stops: (() => void)[] = [];
afterEach(() => {
  stops.splice(0).forEach((stop) => stop());
  editor?.destroy();
  editor = undefined;
});

/** A moved task "Moved" (one command on the stack) and a task "Old" with its label editor open. */
async function editingOld() {
  editor = openCanvasEditor();
  await editor.importXml(diagramXml([{ id: 'Moved', attrs: 'name="Moved"' }, { id: 'A', attrs: 'name="Old"' }]));
  const registry = editor.getService('elementRegistry');
  editor.getService('modeling').moveElements([registry.get('Moved')], { x: 40, y: 0 });
  const directEditing = editor.getService('directEditing');
  directEditing.activate(registry.get('A'));
  const content = editor.getService('directEditing')._textbox.content as HTMLElement;
  const type = (text: string) => {
    content.innerText += text;
    content.dispatchEvent(new Event('input', { bubbles: true }));
  };
  return {
    type,
    shown: () => content.innerText,
    open: () => directEditing.isActive(),
    name: (id: string) => registry.get(id).businessObject.name,
    movedBy: () => registry.get('Moved').x - 100
  };
}

const commands = (): CommandContext => ({ editor: editor!, document: {} as any, app: {} as any, updates: {} as any, view: { showOpenByUrl() {} } });

describe('the label being typed is part of the document', () => {
  test.each([
    ['the page flush', () => flushPendingEdits()],
    ['a zoom command', () => runCommand('zoomIn', commands())],
    ['a waiting form write flushed with it', () => {
      stops.push(registerPendingEdit(() => editor!.getService('modeling').updateProperties(editor!.getService('elementRegistry').get('Moved'), { name: 'Written' })));
      flushPendingEdits();
    }]
  ])('%s completes it as Enter does', async (_, act) => {
    const label = await editingOld();
    label.type(' input');
    act();
    expect(label.open()).toBe(false);
    expect(label.name('A')).toBe('Old input');
  });

  test('a form write still waiting when the label editor opens is written first, and the editor stays open', async () => {
    editor = openCanvasEditor();
    await editor.importXml(diagramXml([{ id: 'A', attrs: 'name="Old"' }]));
    const a = editor.getService('elementRegistry').get('A');
    const stop = registerPendingEdit(() => {
      stop();
      editor!.getService('modeling').updateProperties(a, { documentation: [] });
    });
    const directEditing = editor.getService('directEditing');
    directEditing.activate(a);
    expect(editor.getService('commandStack').canUndo()).toBe(true);
    expect(directEditing.isActive()).toBe(true);
  });
});

describe('undo and redo while a label is typed act on the typing first', () => {
  test.each([
    ['undo', ['undo'], { shown: 'Old', open: true, name: 'Old', movedBy: 40 }],
    ['undo, redo', ['undo', 'redo'], { shown: 'Old input', open: true, name: 'Old', movedBy: 40 }],
    ['undo, then undo again (the typing is gone): the earlier move', ['undo', 'undo'], { shown: '', open: false, name: 'Old', movedBy: 0 }],
    ['redo with nothing taken back completes the label', ['redo'], { shown: '', open: false, name: 'Old input', movedBy: 40 }]
  ])('%s', async (_, keys, expected) => {
    const label = await editingOld();
    label.type(' input');
    for (const key of keys) runCommand(key, commands());
    expect({ shown: label.open() ? label.shown() : '', open: label.open(), name: label.name('A'), movedBy: label.movedBy() }).toEqual(expected);
  });

  test('the keys pressed in the label editor reach the page, which keeps an undo from the editor itself', async () => {
    const label = await editingOld();
    stops.push(installShortcuts(window, (id) => runCommand(id, commands()), (event) => editor!.handledKey(event)));
    label.type(' input');
    const content = editor!.getService('directEditing')._textbox.content as HTMLElement;
    const press = (key: string, init: KeyboardEventInit = {}) => {
      const event = new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true, ...init });
      content.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(press('z')).toBe(true);
    expect([label.open(), label.shown()]).toEqual([true, 'Old']);
    expect(press('y')).toBe(true);
    expect(label.shown()).toBe('Old input');
    expect(press('a')).toBe(false);
  });

  test('a second Ctrl+Z in the label editor closes it and undoes one command, once', async () => {
    const label = await editingOld();
    editor!.getService('directEditing').cancel();
    const registry = editor!.getService('elementRegistry');
    editor!.getService('modeling').moveElements([registry.get('Moved')], { x: 40, y: 0 });
    editor!.getService('directEditing').activate(registry.get('A'));
    stops.push(installShortcuts(window, (id) => runCommand(id, commands()), (event) => editor!.handledKey(event)));
    label.type(' input');
    const content = editor!.getService('directEditing')._textbox.content as HTMLElement;
    for (let i = 0; i < 2; i++) content.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true, cancelable: true }));
    expect([label.open(), label.name('A'), label.movedBy()]).toEqual([false, 'Old', 40]);
  });

  test('typing again after an undo is a new step, and redo has nothing left', async () => {
    const label = await editingOld();
    label.type(' one');
    runCommand('undo', commands());
    label.type(' two');
    expect(editor!.redoTyping()).toBe(false);
    runCommand('undo', commands());
    expect(label.shown()).toBe('Old');
  });

  test('a label editor that opens again starts without the last one\'s steps', async () => {
    const label = await editingOld();
    label.type(' input');
    flushPendingEdits();
    editor!.getService('directEditing').activate(editor!.getService('elementRegistry').get('A'));
    expect(editor!.undoTyping()).toBe(false);
    expect(label.name('A')).toBe('Old input');
  });
});

describe("the canvas's own undo key", () => {
  test('with a form write still waiting: the write is made and undone, the earlier move stays', async () => {
    editor = openCanvasEditor();
    await editor.importXml(diagramXml([{ id: 'Moved' }, { id: 'A', attrs: 'name="Old"' }]));
    const registry = editor.getService('elementRegistry');
    const modeling = editor.getService('modeling');
    modeling.moveElements([registry.get('Moved')], { x: 40, y: 0 });
    const stop = registerPendingEdit(() => {
      stop();
      modeling.updateProperties(registry.get('A'), { name: 'Typed' });
    });
    stops.push(stop);
    const keyboardTarget = editor.getService('canvas')._svg as SVGElement;
    keyboardTarget.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true, cancelable: true }));
    expect([registry.get('A').businessObject.name, registry.get('Moved').x]).toEqual(['Old', 140]);
  });
});
