import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { freshPageParts, openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import { builtinRegistry } from '../../../tests/forms/modeler-fixture';
import { newDocumentXml } from '$lib/document/new-document';
import { builtinTypes } from '$lib/types/builtin-types';
import { detachedEditor, type MountedCanvasEditor } from './canvas-editor';
import { diagramCalls, type DiagramCalls } from './diagram-calls';
import { HELD_TOP_THRESHOLD, type PlaceableType, type PlaceOptions } from './place-type';

/* eslint-disable @typescript-eslint/no-explicit-any */

let editor: MountedCanvasEditor;

/** Places through the canvas handle, as the bars and panels do; they may have none yet. */
const placeType = (on: Pick<DiagramCalls, 'place'> | undefined, type: PlaceableType, event: MouseEvent, options?: PlaceOptions) =>
  on?.place(type, event, options) ?? false;

// The create interaction looks for the hovered element; jsdom lays nothing out.
document.elementFromPoint ??= () => null;

beforeEach(async () => {
  editor = openCanvasEditor(freshPageParts({ lookups: await builtinRegistry() }));
  await editor.importXml(newDocumentXml('Untitled Workflow'));
});
afterEach(() => {
  editor.destroy();
  vi.restoreAllMocks();
});

const byName = (name: string) => builtinTypes.find((t) => t.name === name && t.category === 'workflow')!;
const press = () => new MouseEvent('mousedown', { clientX: 10, clientY: 10, cancelable: true, bubbles: true });
const nextTimers = () => new Promise((resolve) => setTimeout(resolve, 0));
const entries = async () => [...(await editor.getXml())!.matchAll(/<qel:taskTypeEntry stepType="([^"]*)"/g)].map((m) => m[1]);
const topThreshold = () => editor.getService('autoScroll')._opts.scrollThresholdOut[1];

/** The shape handed to the create interaction, which is left running. */
function placed(type: PlaceableType) {
  const start = vi.spyOn(editor.getService('create'), 'start');
  const event = press();
  expect(placeType(editor, type, event)).toBe(true);
  expect(event.defaultPrevented).toBe(true);
  expect(start).toHaveBeenCalledOnce();
  expect(start.mock.calls[0][0]).toBe(event);
  return start.mock.calls[0][1] as any;
}

describe('the shape each type describes', () => {
  test.each([
    ['Image', 'bpmn:Task', 'image'],
    ['Task', 'bpmn:Task', undefined],
    ['Start', 'bpmn:StartEvent', undefined]
  ])('%s makes a %s with step type %s', (name, bpmnType, stepType) => {
    const shape = placed(byName(name));
    expect(shape.businessObject.$type).toBe(bpmnType);
    expect(shape.businessObject.stepType).toBe(stepType);
  });

  test('a typed step from another category carries its step type', () => {
    const context = builtinTypes.find((t) => t.stepType === 'context')!;
    expect(placed(context).businessObject.stepType).toBe('context');
  });

  test('Group makes an expanded sub-process; Category a BPMN group', () => {
    const group = placed(byName('Group'));
    expect(group.businessObject.$type).toBe('bpmn:SubProcess');
    expect(group.isExpanded ?? group.di.isExpanded).toBe(true);
    vi.restoreAllMocks();
    expect(placed(byName('Category')).businessObject.$type).toBe('bpmn:Group');
  });

  test('Timer Start makes a start event with a timer event definition', () => {
    const shape = placed(byName('Timer Start'));
    expect(shape.businessObject.$type).toBe('bpmn:StartEvent');
    expect(shape.businessObject.eventDefinitions.map((d: any) => d.$type)).toEqual(['bpmn:TimerEventDefinition']);
  });

  test('an empty step type leaves the attribute unset', () => {
    expect(placed({ bpmnType: 'bpmn:Task', stepType: '' }).businessObject.stepType).toBeUndefined();
  });

  test('a step type on anything but a task is not written', () => {
    expect(placed({ bpmnType: 'bpmn:StartEvent', stepType: 'context' }).businessObject.stepType).toBeUndefined();
  });
});

test('the task-type entry of a task just placed waits for the next drag to end instead of cancelling it', async () => {
  const root = editor.getService('canvas').getRootElement();
  const businessObject = editor.getService('bpmnFactory').create('bpmn:Task', { stepType: 'rule' });
  const task = editor.getService('modeling').createShape({ type: 'bpmn:Task', businessObject }, { x: 300, y: 200 }, root);
  // As after a drop: the label editor is open, and the entry waits for it.
  editor.getService('directEditing').activate(task);
  await nextTimers();
  const dragging = editor.getService('dragging');
  expect(placeType(editor, byName('End'), press())).toBe(true);
  await nextTimers();
  expect(dragging.context()?.prefix).toBe('create');
  dragging.cancel();
  await nextTimers();
  expect(await entries()).toEqual(['rule']);
});

describe('when placing cannot start', () => {
  test('without an editor nothing happens and the press keeps its default action', () => {
    const event = press();
    expect(placeType(undefined, byName('Task'), event)).toBe(false);
    expect(event.defaultPrevented).toBe(false);
  });

  test('before the canvas exists, or without the create services, nothing is placed', () => {
    for (const candidate of [detachedEditor, diagramCalls((name: string) => (name === 'create' ? {} : undefined) as any)]) {
      expect(placeType(candidate, byName('Task'), press())).toBe(false);
    }
    const throwing = diagramCalls(() => { throw new Error('No provider for "create"'); });
    expect(placeType(throwing, byName('Task'), press())).toBe(false);
  });

  test('a type the toolkit cannot build is refused with a logged error', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(placeType(editor, { bpmnType: 'bpmn:NoSuchThing' }, press())).toBe(false);
    expect(logged).toHaveBeenCalledOnce();
  });
});

describe('holding back auto-scroll at the top edge', () => {
  test('held during the drag and released once it ends; the other edges keep their values', () => {
    const autoScroll = editor.getService('autoScroll');
    autoScroll.setOptions({ scrollThresholdOut: [1, 0, 2, 3] });
    expect(placeType(editor, byName('Task'), press(), { holdTopAutoScroll: true })).toBe(true);
    expect(autoScroll._opts.scrollThresholdOut).toEqual([1, HELD_TOP_THRESHOLD, 2, 3]);
    editor.getService('dragging').cancel();
    expect(autoScroll._opts.scrollThresholdOut).toEqual([1, 0, 2, 3]);
    // The release was a one-time listener: a later drag from elsewhere keeps its thresholds.
    autoScroll.setOptions({ scrollThresholdOut: [0, 5, 0, 0] });
    editor.getService('eventBus').fire('drag.cleanup');
    expect(topThreshold()).toBe(5);
  });

  test('released at once when placing fails', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(placeType(editor, { bpmnType: 'bpmn:NoSuchThing' }, press(), { holdTopAutoScroll: true })).toBe(false);
    expect(topThreshold()).toBe(0);
    vi.spyOn(editor.getService('create'), 'start').mockImplementation(() => {
      throw new Error('refused');
    });
    expect(placeType(editor, byName('Task'), press(), { holdTopAutoScroll: true })).toBe(false);
    expect(topThreshold()).toBe(0);
  });

  test('a plain placement leaves auto-scroll alone', () => {
    placeType(editor, byName('Task'), press());
    expect(topThreshold()).toBe(0);
  });
});
