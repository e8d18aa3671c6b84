// The connection form's name box follows its flow: a rename on the canvas, an undo and a
// selection show at once; what the user types, and only that, is written.
import { describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { diagram, typeInto } from '../../../../tests/forms/modeler-fixture';
import { panelOnCanvas } from '../../../../tests/forms/panel-fixture';
import PropertiesPanel from './PropertiesPanel.svelte';

const page = panelOnCanvas(PropertiesPanel);

const body =
  '<bpmn:task id="A" name="One"/><bpmn:task id="B" name="Two"/><bpmn:sequenceFlow id="F" name="go" sourceRef="A" targetRef="B"/>';

async function showFlow() {
  await page.load(diagram(body, ['A', 'B'], [['F', 'A', 'B']]));
  page.show();
  select('F');
  vi.useFakeTimers();
}
const get = (name: string) => page.editor.getService(name);
const element = (id: string) => get('elementRegistry').get(id);
const flowName = () => element('F').businessObject.name;
const select = page.select;
const nameBox = () => page.box('Name');
/** A key press at the end of the box's text. */
const typeKey = (key: string) => typeInto(nameBox(), nameBox().value + key);
const run = (change: () => void) => {
  change();
  flushSync();
};
const rename = (id: string, name: string) => run(() => get('modeling').updateLabel(element(id), name));
const undo = () => run(() => get('commandStack').undo());
const pause = (ms: number) => run(() => vi.advanceTimersByTime(ms));

describe('the connection name box', () => {
  test.each([
    ['a rename on the canvas while the flow is shown', () => rename('F', 'renamed'), 'renamed'],
    [
      'an undo of a name written from the box',
      () => {
        typeKey('X');
        pause(300);
        expect(flowName()).toBe('goX');
        undo();
      },
      'go'
    ],
    [
      'a rename on the canvas while a task is selected, then the flow again',
      () => {
        select('A');
        rename('F', 'renamed');
        select('F');
      },
      'renamed'
    ],
    [
      'an undo while a task is selected, then the flow again',
      () => {
        typeKey('X');
        pause(300);
        select('A');
        undo();
        select('F');
      },
      'go'
    ]
  ])("after %s it shows the flow's name, and a key press adds to that name", async (_case, change, shown) => {
    await showFlow();
    change();
    expect(nameBox().value).toBe(shown);
    typeKey('!');
    pause(300);
    expect(flowName()).toBe(`${shown}!`);
  });

  test('text typed and not yet written stays through a command and a reselection, and is written', async () => {
    await showFlow();
    typeKey('X');
    pause(100);
    rename('A', 'First');
    expect(nameBox().value).toBe('goX');
    select('A');
    pause(100);
    select('F');
    expect(nameBox().value).toBe('goX');
    expect(flowName()).toBe('go');
    typeKey('Y');
    pause(300);
    expect(flowName()).toBe('goXY');
    expect(element('A').businessObject.name).toBe('First');
    // One write per pause: the undo takes back the whole typed text.
    undo();
    expect(flowName()).toBe('go');
    expect(nameBox().value).toBe('go');
  });

  test('typing in a second flow within the pause writes each flow its own text', async () => {
    await showFlow();
    run(() => {
      const flow = get('modeling').connect(element('B'), element('A'), { type: 'bpmn:SequenceFlow' });
      get('selection').select(flow);
    });
    const other = get('selection').get()[0];
    typeKey('back');
    select('F');
    expect(nameBox().value).toBe('go');
    typeKey('!');
    pause(300);
    expect(flowName()).toBe('go!');
    expect(other.businessObject.name).toBe('back');
  });
});
