import { afterEach, describe, expect, test, vi } from 'vitest';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import type { MountedCanvasEditor } from './canvas-editor';
import { failedCommandText } from './failed-command-recovery';

/* eslint-disable @typescript-eslint/no-explicit-any */

const DOCUMENT = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" id="Defs" targetNamespace="urn:t">
  <bpmn:process id="P" isExecutable="false">
    <bpmn:task id="A" name="First"><bpmn:outgoing>F</bpmn:outgoing></bpmn:task>
    <bpmn:task id="B" name="Second"><bpmn:incoming>F</bpmn:incoming></bpmn:task>
    <bpmn:sequenceFlow id="F" sourceRef="A" targetRef="B" />
  </bpmn:process>
  <bpmndi:BPMNDiagram id="D"><bpmndi:BPMNPlane id="PL" bpmnElement="P">
    <bpmndi:BPMNShape id="A_di" bpmnElement="A"><dc:Bounds x="100" y="100" width="100" height="80" /></bpmndi:BPMNShape>
    <bpmndi:BPMNShape id="B_di" bpmnElement="B"><dc:Bounds x="300" y="100" width="100" height="80" /></bpmndi:BPMNShape>
    <bpmndi:BPMNEdge id="F_di" bpmnElement="F"><di:waypoint x="200" y="140" /><di:waypoint x="300" y="140" /></bpmndi:BPMNEdge>
  </bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;

let editor: MountedCanvasEditor | undefined;
let told: string[] = [];
let marked = 0;
afterEach(() => {
  editor?.destroy();
  editor = undefined;
  told = [];
  marked = 0;
  vi.restoreAllMocks();
});

const pause = (ms = 5) => new Promise((resolve) => setTimeout(resolve, ms));

async function opened(): Promise<MountedCanvasEditor> {
  // The toolkit reports each failure it lets through.
  vi.spyOn(console, 'error').mockImplementation(() => {});
  editor = openCanvasEditor({ document: { markDirty: () => marked++, commandFailed: (message) => told.push(message) } });
  expect((await editor.importXml(DOCUMENT)).imported).toBe(true);
  // The document is kept as text a moment after it is shown.
  await pause();
  marked = 0;
  return editor;
}

const service = (name: string) => editor!.getService(name);
const element = (id: string) => service('elementRegistry').get(id);
const modeling = () => service('modeling');
const commandStack = () => service('commandStack');
const BROKEN = new Error('broken on purpose');
const fail = () => {
  throw BROKEN;
};

/** A command that renames and moves through the toolkit's own commands, then fails. */
function registerFailingCommand(): void {
  commandStack().register('test.failing', {
    preExecute() {
      modeling().updateLabel(element('A'), 'Renamed');
      modeling().moveShape(element('B'), { x: 40, y: 40 });
    },
    postExecute: fail
  });
}

/** What the document says, read back from the program's own text. */
async function content(): Promise<string | null> {
  const xml = await editor!.getXml();
  // An empty label bound, which the toolkit adds on a rename and leaves on its undo, says nothing.
  return xml && xml.replace(/ id="[^"]*"/g, '').replace(/\s*<bpmndi:BPMNLabel \/>/g, '');
}

describe('a command that throws', () => {
  test('has each step it completed taken back; the stack, Undo and later commands work as before', async () => {
    await opened();
    modeling().updateLabel(element('B'), 'Second, renamed');
    const before = await content();
    const undoable = commandStack()._stackIdx;
    registerFailingCommand();

    expect(() => commandStack().execute('test.failing', {})).toThrow(BROKEN);
    expect(await content()).toBe(before);
    expect(commandStack()._stackIdx).toBe(undoable);
    expect(told).toEqual([failedCommandText(BROKEN, 'reverted')]);
    expect(element('B').x).toBe(300);

    editor!.undo();
    expect(element('B').businessObject.name).toBe('Second');
    editor!.redo();
    modeling().moveShape(element('A'), { x: 10, y: 0 });
    expect(element('A').x).toBe(110);
    expect(commandStack()._currentExecution.actions).toEqual([]);
  }, 30_000);

  test('an undo that throws leaves the document and the stack as before the undo', async () => {
    await opened();
    modeling().updateLabel(element('A'), 'Moved');
    modeling().moveShape(element('A'), { x: 0, y: 50 });
    const before = await content();
    service('eventBus').on('commandStack.shape.move.reverted', fail);

    expect(() => editor!.undo()).toThrow(BROKEN);
    expect(await content()).toBe(before);
    expect(told).toEqual([failedCommandText(BROKEN, 'reverted')]);
    expect(commandStack().canRedo()).toBe(false);
  }, 30_000);

  test.each([
    // The toolkit's fault that started this: a listener fails when the move is done and again when it is undone.
    ['a listener fails when it is done and when it is taken back', () => {
      service('eventBus').on('commandStack.shape.move.executed', fail);
      service('eventBus').on('commandStack.shape.move.reverted', fail);
    }],
    ['the command fails halfway through its own change', () => {
      service('eventBus').on('commandStack.shape.move.execute', () => {
        element('A').businessObject.$parent.flowElements.splice(0, 1);
        fail();
      });
    }]
  ])('and cannot be taken back (%s): the document is shown again as it was, and only then saved', async (_case, breakMoves) => {
    await opened();
    const before = await content();
    breakMoves();

    expect(() => modeling().moveShape(element('A'), { x: 20, y: 0 })).toThrow(BROKEN);
    // Asked at once, the text waits for the document shown again.
    expect(await content()).toBe(before);
    expect(told).toEqual([failedCommandText(BROKEN, 'restored')]);
    expect(element('A').x).toBe(100);
    expect(commandStack().canUndo()).toBe(false);
  }, 30_000);

  test('that cannot be taken back right after other changes says that those are gone too', async () => {
    await opened();
    service('eventBus').on('commandStack.shape.move.executed', fail);
    service('eventBus').on('commandStack.shape.move.reverted', fail);
    modeling().updateLabel(element('B'), 'Just now');
    expect(() => modeling().moveShape(element('A'), { x: 20, y: 0 })).toThrow(BROKEN);
    expect(await content()).toMatch(/name="Second"/);
    expect(told).toEqual([failedCommandText(BROKEN, 'restored-earlier')]);
  }, 30_000);

  test('that cannot be taken back right after the document is shown, before any pause, shows it again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    editor = openCanvasEditor({ document: { markDirty() {}, commandFailed: (message) => told.push(message) } });
    expect((await editor.importXml(DOCUMENT)).imported).toBe(true);
    const before = await content();
    service('eventBus').on('commandStack.shape.move.executed', fail);
    service('eventBus').on('commandStack.shape.move.reverted', fail);

    expect(() => modeling().moveShape(element('A'), { x: 20, y: 0 })).toThrow(BROKEN);
    expect(await content()).toBe(before);
    expect(told).toEqual([failedCommandText(BROKEN, 'restored')]);
    expect(element('A').x).toBe(100);
  }, 30_000);

  test('when the document cannot be shown again, nothing is given for saving', async () => {
    await opened();
    service('eventBus').on('commandStack.shape.move.executed', fail);
    service('eventBus').on('commandStack.shape.move.reverted', fail);
    service('eventBus').on('import.parse.start', 3000, () => {
      throw new Error('cannot read');
    });
    expect(() => modeling().moveShape(element('A'), { x: 20, y: 0 })).toThrow(BROKEN);
    expect(await editor!.getXml()).toBeNull();
    expect(told).toEqual([failedCommandText(BROKEN, 'lost')]);
  }, 30_000);

  // A document without unsaved changes keeps them none when the failed command left it as it
  // was; one that the failed command left otherwise has them.
  test.each([
    ['taken back step by step', 'test.failing', 0],
    ['shown again as it was', 'move', 1]
  ])('%s, it marks the document changed only when it is not as it was', async (_, command, times) => {
    await opened();
    if (command === 'move') {
      service('eventBus').on('commandStack.shape.move.executed', fail);
      service('eventBus').on('commandStack.shape.move.reverted', fail);
      expect(() => modeling().moveShape(element('A'), { x: 20, y: 0 })).toThrow(BROKEN);
    } else {
      registerFailingCommand();
      expect(() => commandStack().execute(command, {})).toThrow(BROKEN);
    }
    await content();
    expect(marked).toBe(times);
    modeling().updateLabel(element('B'), 'Changed');
    expect(marked).toBe(times + 1);
  }, 30_000);
});
