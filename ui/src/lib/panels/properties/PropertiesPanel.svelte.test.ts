import { describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { selectionStore } from '$lib/state/selection-store';
import { builtinTypes } from '$lib/types/builtin-types';
import { typeRegistry } from '$lib/types/type-registry';
import { diagram, typeInto } from '../../../../tests/forms/modeler-fixture';
import { panelOnCanvas } from '../../../../tests/forms/panel-fixture';
import PropertiesPanel from './PropertiesPanel.svelte';

/** The page's own canvas, fed into the page's stores, as the panel meets it. */
const page = panelOnCanvas(PropertiesPanel, {
  reset: () => {
    for (const type of builtinTypes) typeRegistry.enable(type.id);
  }
});

const body =
  '<bpmn:task id="C" name="Facts" qel:stepType="context" content="c"/><bpmn:task id="T" name="Plain"/>' +
  '<bpmn:sequenceFlow id="F" name="go" sourceRef="C" targetRef="T"/>';

const openPanel = () => page.open(diagram(body, ['C', 'T'], [['F', 'C', 'T']]));
const select = page.select;
const box = page.box;
const press = (target: Element) => {
  target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  flushSync();
};

describe('the properties panel', () => {
  test('shows the diagram form when nothing is selected, and nothing when hidden', async () => {
    await openPanel();
    expect(page.panel.query('.panel-title')!.textContent).toBe('Properties');
    expect(page.panel.query('.panel-type-name')!.textContent).toBe('Diagram');
    expect(box('Name').value).toBe('Old');
    expect(page.panel.query('.type-switcher-btn')).toBeNull();
    page.show({ visible: false });
    expect(page.panel.target.innerHTML.replace(/<!--.*?-->/g, '')).toBe('');
  });

  test('a Context task shows its form and the switcher with Context highlighted', async () => {
    await openPanel();
    select('C');
    expect(page.panel.query('.panel-type-name')!.textContent).toBe('Context');
    expect(box('Name').value).toBe('Facts');
    const button = page.panel.query('.type-switcher-btn')!;
    expect(button.title).toBe('Change type');
    button.click();
    flushSync();
    expect(button.classList.contains('active')).toBe(true);
    expect(page.panel.queryAll('.switcher-cat').map((c) => c.textContent)).toEqual(['AI', 'Business', 'Product', 'Software', 'Workflow']);
    expect(page.panel.queryAll('.switcher-item.active .switcher-name').map((i) => i.textContent)).toEqual(['Context']);
  });

  test('a press inside the popover keeps it open; a press outside closes it', async () => {
    await openPanel();
    select('C');
    page.panel.query('.type-switcher-btn')!.click();
    flushSync();
    press(page.panel.query('.type-switcher-popover')!);
    press(page.panel.query('.switcher-cat')!);
    expect(page.panel.query('.type-switcher-popover')).not.toBeNull();
    press(document.body);
    expect(page.panel.query('.type-switcher-popover')).toBeNull();
  });

  test('picking a type switches the task as one command, closes the popover and shows the new form', async () => {
    await openPanel();
    select('C');
    page.panel.query('.type-switcher-btn')!.click();
    flushSync();
    const task = page.panel.queryAll('.switcher-item').find((i) => i.textContent!.includes('Task'))!;
    task.click();
    flushSync();
    expect(page.panel.query('.type-switcher-popover')).toBeNull();
    expect(page.panel.query('.panel-type-name')!.textContent).toBe('Task');
    expect(page.panel.query('[id="Content"]')).toBeNull();
    expect(page.editor.bo('C').content).toBeUndefined();
    page.editor.undo();
    flushSync();
    expect(page.panel.query('.panel-type-name')!.textContent).toBe('Context');
    expect(page.editor.bo('C').content).toBe('c');
  });

  test('text typed just before a switch is written first, then the switch removes what the new type lacks', async () => {
    await openPanel();
    select('C');
    vi.useFakeTimers();
    typeInto(box('Name'), 'Typed');
    typeInto(box('Content'), 'gone soon');
    page.panel.query('.type-switcher-btn')!.click();
    flushSync();
    page.panel.queryAll('.switcher-item').find((i) => i.textContent!.includes('Task'))!.click();
    vi.advanceTimersByTime(1000);
    expect(page.editor.bo('C').name).toBe('Typed');
    expect(page.editor.bo('C').content).toBeUndefined();
  });

  test('a disabled type is read-only and follows the registry without a new form; its switcher stays', async () => {
    await openPanel();
    select('C');
    const context = typeRegistry.getByStepType('context')!;
    const nameBox = box('Name');
    typeRegistry.disable(context.id);
    flushSync();
    expect(page.panel.query('.readonly-notice')!.textContent).toBe('Type disabled — read only');
    expect(box('Name')).toBe(nameBox);
    expect(nameBox.readOnly).toBe(true);
    page.panel.query('.type-switcher-btn')!.click();
    flushSync();
    expect(page.panel.queryAll('.switcher-name').map((i) => i.textContent)).not.toContain('Context');
    typeRegistry.enable(context.id);
    flushSync();
    expect(page.panel.query('.readonly-notice')).toBeNull();
    expect(nameBox.readOnly).toBe(false);
  });

  test('a cleared connection name is removed from that flow, even after another element was selected', async () => {
    await openPanel();
    select('F');
    expect(page.panel.query('.panel-type-name')!.textContent).toBe('Connection');
    expect(box('Name').value).toBe('go');
    expect(box('Name').placeholder).toBe('Connection name');
    vi.useFakeTimers();
    typeInto(box('Name'), '');
    vi.advanceTimersByTime(100);
    select('T');
    expect(page.editor.bo('F').name).toBe('go');
    vi.advanceTimersByTime(300);
    expect(page.editor.bo('F').name).toBeUndefined();
    expect(page.editor.bo('T').name).toBe('Plain');
    expect(box('Name').value).toBe('Plain');
  });

  test.each([
    ['a label', 'F_label', 'Select the connected element to edit its properties.', ''],
  ])('%s shows a notice', async (_, id, text, hint) => {
    await openPanel();
    const label = page.editor.getService('elementRegistry').filter((e: any) => e.type === 'label')[0];
    expect(label, id).toBeDefined();
    selectionStore.setElement(label);
    flushSync();
    expect(page.panel.query('.panel-empty')!.textContent!.trim()).toBe(text + hint);
  });
});
