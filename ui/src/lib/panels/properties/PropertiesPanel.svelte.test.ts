import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { flushPendingEdits } from '$lib/app/pending-edits';
import { selectionStore } from '$lib/state/selection-store';
import { builtinTypes } from '$lib/types/builtin-types';
import { typeRegistry } from '$lib/types/type-registry';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { pageCanvasBindings } from '$lib/canvas/page-bindings';
import { openCanvasEditor } from '../../../../tests/canvas/editor-fixture';
import { diagram, render, typeInto, warmUpModeler, WARM_UP_TIMEOUT } from '../../../../tests/forms/modeler-fixture';
import PropertiesPanel from './PropertiesPanel.svelte';

beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
// Each test makes a real modeler, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

beforeAll(async () => {
  await typeRegistry.registerAll(builtinTypes);
}, WARM_UP_TIMEOUT);

/** The page's own canvas, fed into the page's stores, as the panel meets it. */
let m: (MountedCanvasEditor & { modeler: any; element(id: string): any; bo(id: string): any }) | undefined;
let panel: ReturnType<typeof render> | undefined;
afterEach(() => {
  flushPendingEdits();
  panel?.unmount();
  vi.useRealTimers();
  m?.destroy();
  m = undefined;
  selectionStore.clear();
  for (const type of builtinTypes) typeRegistry.enable(type.id);
});

const body =
  '<bpmn:task id="C" name="Facts" qel:stepType="context" content="c"/><bpmn:task id="T" name="Plain"/>' +
  '<bpmn:sequenceFlow id="F" name="go" sourceRef="C" targetRef="T"/>';

async function openPanel() {
  const editor = openCanvasEditor(pageCanvasBindings);
  const get = editor.getService;
  m = Object.assign(editor, {
    modeler: { get },
    element: (id: string) => get('elementRegistry').get(id),
    bo: (id: string) => get('elementRegistry').get(id).businessObject
  });
  await editor.importXml(diagram(body, ['C', 'T'], [['F', 'C', 'T']]));
  selectionStore.setElement(get('canvas').getRootElement());
  panel = render(PropertiesPanel, { visible: true, editor });
  return panel;
}

function select(id: string) {
  m!.getService('selection').select(m!.element(id));
  flushSync();
}

const box = (label: string) => panel!.query<HTMLInputElement>(`.panel-body [id="${label}"]`)!;
const press = (target: Element) => {
  target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  flushSync();
};

describe('the properties panel', () => {
  test('shows the diagram form when nothing is selected, and nothing when hidden', async () => {
    await openPanel();
    expect(panel!.query('.panel-title')!.textContent).toBe('Properties');
    expect(panel!.query('.panel-type-name')!.textContent).toBe('Diagram');
    expect(box('Name').value).toBe('Old');
    expect(panel!.query('.type-switcher-btn')).toBeNull();
    panel!.unmount();
    panel = render(PropertiesPanel, { visible: false, editor: m! });
    expect(panel.target.innerHTML.replace(/<!--.*?-->/g, '')).toBe('');
  });

  test('a Context task shows its form and the switcher with Context highlighted', async () => {
    await openPanel();
    select('C');
    expect(panel!.query('.panel-type-name')!.textContent).toBe('Context');
    expect(box('Name').value).toBe('Facts');
    const button = panel!.query('.type-switcher-btn')!;
    expect(button.title).toBe('Change type');
    button.click();
    flushSync();
    expect(button.classList.contains('active')).toBe(true);
    expect(panel!.queryAll('.switcher-cat').map((c) => c.textContent)).toEqual(['AI', 'Business', 'Product', 'Software', 'Workflow']);
    expect(panel!.queryAll('.switcher-item.active .switcher-name').map((i) => i.textContent)).toEqual(['Context']);
  });

  test('a press inside the popover keeps it open; a press outside closes it', async () => {
    await openPanel();
    select('C');
    panel!.query('.type-switcher-btn')!.click();
    flushSync();
    press(panel!.query('.type-switcher-popover')!);
    press(panel!.query('.switcher-cat')!);
    expect(panel!.query('.type-switcher-popover')).not.toBeNull();
    press(document.body);
    expect(panel!.query('.type-switcher-popover')).toBeNull();
  });

  test('picking a type switches the task as one command, closes the popover and shows the new form', async () => {
    await openPanel();
    select('C');
    panel!.query('.type-switcher-btn')!.click();
    flushSync();
    const task = panel!.queryAll('.switcher-item').find((i) => i.textContent!.includes('Task'))!;
    task.click();
    flushSync();
    expect(panel!.query('.type-switcher-popover')).toBeNull();
    expect(panel!.query('.panel-type-name')!.textContent).toBe('Task');
    expect(panel!.query('[id="Content"]')).toBeNull();
    expect(m!.bo('C').content).toBeUndefined();
    m!.undo();
    flushSync();
    expect(panel!.query('.panel-type-name')!.textContent).toBe('Context');
    expect(m!.bo('C').content).toBe('c');
  });

  test('text typed just before a switch is written first, then the switch removes what the new type lacks', async () => {
    await openPanel();
    select('C');
    vi.useFakeTimers();
    typeInto(box('Name'), 'Typed');
    typeInto(box('Content'), 'gone soon');
    panel!.query('.type-switcher-btn')!.click();
    flushSync();
    panel!.queryAll('.switcher-item').find((i) => i.textContent!.includes('Task'))!.click();
    vi.advanceTimersByTime(1000);
    expect(m!.bo('C').name).toBe('Typed');
    expect(m!.bo('C').content).toBeUndefined();
  });

  test('a disabled type is read-only and follows the registry without a new form; its switcher stays', async () => {
    await openPanel();
    select('C');
    const context = typeRegistry.getByStepType('context')!;
    const nameBox = box('Name');
    typeRegistry.disable(context.id);
    flushSync();
    expect(panel!.query('.readonly-notice')!.textContent).toBe('Type disabled — read only');
    expect(box('Name')).toBe(nameBox);
    expect(nameBox.readOnly).toBe(true);
    panel!.query('.type-switcher-btn')!.click();
    flushSync();
    expect(panel!.queryAll('.switcher-name').map((i) => i.textContent)).not.toContain('Context');
    typeRegistry.enable(context.id);
    flushSync();
    expect(panel!.query('.readonly-notice')).toBeNull();
    expect(nameBox.readOnly).toBe(false);
  });

  test('a cleared connection name is removed from that flow, even after another element was selected', async () => {
    await openPanel();
    select('F');
    expect(panel!.query('.panel-type-name')!.textContent).toBe('Connection');
    expect(box('Name').value).toBe('go');
    expect(box('Name').placeholder).toBe('Connection name');
    vi.useFakeTimers();
    typeInto(box('Name'), '');
    vi.advanceTimersByTime(100);
    select('T');
    expect(m!.bo('F').name).toBe('go');
    vi.advanceTimersByTime(300);
    expect(m!.bo('F').name).toBeUndefined();
    expect(m!.bo('T').name).toBe('Plain');
    expect(box('Name').value).toBe('Plain');
  });

  test.each([
    ['a label', 'F_label', 'Select the connected element to edit its properties.', ''],
  ])('%s shows a notice', async (_, id, text, hint) => {
    await openPanel();
    const label = m!.getService('elementRegistry').filter((e: any) => e.type === 'label')[0];
    expect(label, id).toBeDefined();
    selectionStore.setElement(label);
    flushSync();
    expect(panel!.query('.panel-empty')!.textContent!.trim()).toBe(text + hint);
  });
});
