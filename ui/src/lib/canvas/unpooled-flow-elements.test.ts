import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, test } from 'vitest';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import type { MountedCanvasEditor } from './canvas-editor';

/* eslint-disable @typescript-eslint/no-explicit-any */

// A collaboration whose participant has no shape: the process's elements sit on the collaboration.
const xml = readFileSync('tests/fixtures/foreign/participant-without-shape.bpmn', 'utf8');

let editor: MountedCanvasEditor | undefined;
afterEach(() => {
  editor?.destroy();
  editor = undefined;
});

async function opened(text = xml): Promise<MountedCanvasEditor> {
  editor?.destroy();
  editor = openCanvasEditor();
  expect((await editor.importXml(text)).imported).toBe(true);
  return editor;
}

/** Where the saved text puts Task 1: its process, its flows' ends and its shape. */
function placeOfTask(saved: string) {
  const doc = new DOMParser().parseFromString(saved, 'application/xml');
  const byId = (id: string) => doc.querySelector(`[id="${id}"]`);
  const bounds = doc.querySelector('[bpmnElement="Task_1"] > *');
  return {
    process: byId('Task_1')?.parentElement?.getAttribute('id'),
    flows: ['Flow_1', 'Flow_2'].map((id) => [byId(id)?.getAttribute('sourceRef'), byId(id)?.getAttribute('targetRef')]),
    bounds: [bounds?.getAttribute('x'), bounds?.getAttribute('y')]
  };
}

describe('elements on a collaboration whose participant has no shape', () => {
  test('a task moved with the keyboard stays in its process, with its flows, and is saved and reopened so', async () => {
    const shown = await opened();
    const task = shown.getService('elementRegistry').get('Task_1');
    shown.getService('selection').select(task);
    for (const direction of ['right', 'right', 'down']) shown.getService('keyboardMoveSelection').moveSelection(direction);

    const saved = (await shown.getXml())!;
    const expected = { process: 'Process_1', flows: [['Start', 'Task_1'], ['Task_1', 'End']], bounds: ['202', '81'] };
    expect(placeOfTask(saved)).toEqual(expected);

    const reopened = await opened(saved);
    expect(placeOfTask((await reopened.getXml())!)).toEqual(expected);
    expect(reopened.getService('elementRegistry').get('Task_1').businessObject.$parent.id).toBe('Process_1');
  }, 30_000);

  test('the moves undo and redo, and a task appended beside it joins the process', async () => {
    const shown = await opened();
    const registry = shown.getService('elementRegistry');
    const task = registry.get('Task_1');
    shown.getService('selection').select(task);
    shown.getService('keyboardMoveSelection').moveSelection('right');
    shown.undo();
    expect(placeOfTask((await shown.getXml())!).bounds).toEqual(['200', '80']);
    shown.redo();
    expect(placeOfTask((await shown.getXml())!).bounds).toEqual(['201', '80']);

    const appended = shown.getService('modeling').appendShape(task, { type: 'bpmn:Task' }, { x: 500, y: 120 });
    const flow = appended.incoming[0];
    expect([appended.businessObject.$parent.id, flow.businessObject.$parent.id]).toEqual(['Process_1', 'Process_1']);
    const saved = (await shown.getXml())!;
    const doc = new DOMParser().parseFromString(saved, 'application/xml');
    expect(doc.querySelector(`[id="${appended.id}"]`)?.parentElement?.getAttribute('id')).toBe('Process_1');
    expect(doc.querySelector(`[bpmnElement="${flow.id}"]`)).not.toBeNull();
  }, 30_000);
});
