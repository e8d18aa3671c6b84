// Forms of user-made types in the Properties panel: two fields may share a key, and a stored type
// whose keys name the element's own properties never writes them.
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import type { FormField, TypeDefinition } from '$lib/types/type-definition';
import { typeRegistry } from '$lib/types/type-registry';
import { loadSigningKey, signTypeDefinition } from '../../../../../tools/type-signing.mjs';
import { diagram, openModeler, typeInto, WARM_UP_TIMEOUT } from '../../../../tests/forms/modeler-fixture';
import { panelOnCanvas } from '../../../../tests/forms/panel-fixture';
import PropertiesPanel from './PropertiesPanel.svelte';

const page = panelOnCanvas(PropertiesPanel);

/** A user-made type as the store holds it, signed with the build's key. */
function userType(id: string, stepType: string, form: FormField[]): TypeDefinition {
  const unsigned = {
    id,
    version: '1.0.0',
    name: stepType,
    description: '',
    category: 'my',
    icon: '?',
    colors: { fill: '#f3f4f6', stroke: '#6b7280' },
    bpmnType: 'bpmn:Task',
    stepType,
    form,
    license: 'free'
  };
  return { ...unsigned, signature: signTypeDefinition(unsigned, loadSigningKey().key) };
}

const twoNotes = userType('6f1c2a8e-3b4d-4e5f-8a9b-000000000001', 'two-notes', [
  { key: 'notes', label: 'Notes', type: 'text' },
  { key: 'notes', label: 'More notes', type: 'textarea' }
]);
// Made before the key rules: every key but "notes" would corrupt the document if written.
const olderKeys = userType('6f1c2a8e-3b4d-4e5f-8a9b-000000000002', 'older-keys', [
  { key: '1st', label: 'First', type: 'text' },
  { key: 'incoming', label: 'Incoming', type: 'text' },
  { key: 'outgoing', label: 'Outgoing', type: 'text' },
  { key: 'default', label: 'Default', type: 'text' },
  { key: 'documentation', label: 'Documentation', type: 'textarea' },
  { key: 'extensionElements', label: 'Extensions', type: 'text' },
  { key: 'id', label: 'Id', type: 'text' },
  { key: 'stepType', label: 'Step', type: 'text' },
  { key: 'notes', label: 'Notes', type: 'text' }
]);

beforeAll(async () => {
  await typeRegistry.registerUserType(twoNotes);
  await typeRegistry.registerUserType(olderKeys);
}, WARM_UP_TIMEOUT);

const body =
  '<bpmn:startEvent id="S"><bpmn:outgoing>F1</bpmn:outgoing></bpmn:startEvent>' +
  '<bpmn:task id="D" name="Dup" qel:stepType="two-notes" qel:notes="stored"/>' +
  '<bpmn:task id="K" name="Keys" qel:stepType="older-keys" default="F2"><bpmn:documentation>kept</bpmn:documentation><bpmn:incoming>F1</bpmn:incoming><bpmn:outgoing>F2</bpmn:outgoing></bpmn:task>' +
  '<bpmn:task id="C" name="Facts" qel:stepType="context" content="c"><bpmn:incoming>F2</bpmn:incoming></bpmn:task>' +
  '<bpmn:sequenceFlow id="F1" sourceRef="S" targetRef="K"/><bpmn:sequenceFlow id="F2" sourceRef="K" targetRef="C"/>';

const openPanel = (xml = diagram(body, ['S', 'D', 'K', 'C'], [['F1', 'S', 'K'], ['F2', 'K', 'C']])) => page.open(xml);
const select = page.select;
const box = (label: string) => page.box<HTMLInputElement | HTMLTextAreaElement>(label);
const pause = () => {
  vi.advanceTimersByTime(300);
  flushSync();
};

describe('two fields with one key', () => {
  test('both show and edit the one attribute, and the panel moves on to the next element', async () => {
    await openPanel();
    select('C');
    select('D');
    expect(page.panel.query('.panel-type-name')!.textContent).toBe('two-notes');
    expect([box('Notes').value, box('More notes').value]).toEqual(['stored', 'stored']);
    vi.useFakeTimers();
    typeInto(box('Notes'), 'first');
    expect(box('More notes').value).toBe('first');
    pause();
    expect(page.editor.bo('D').notes).toBe('first');
    typeInto(box('More notes'), 'second');
    expect(box('Notes').value).toBe('second');
    pause();
    expect(page.editor.bo('D').notes).toBe('second');
    select('C');
    expect(page.panel.query('.panel-type-name')!.textContent).toBe('Context');
    expect(box('Content').value).toBe('c');
    expect(page.panel.query('[id="More notes"]')).toBeNull();
  });
});

describe('a stored type with keys no form may write', () => {
  test('those fields are read-only; typing, a type switch, save and reopen keep the task, its connections and its values', async () => {
    await openPanel();
    select('K');
    const locked = olderKeys.form.filter((f) => f.key !== 'notes').map((f) => f.label);
    for (const label of locked) expect(box(label).readOnly, label).toBe(true);
    expect(box('Notes').readOnly).toBe(false);
    vi.useFakeTimers();
    // Input events reach a read-only box only through script; the form must still not write.
    for (const label of [...locked, 'Notes']) typeInto(box(label), `typed ${label}`);
    pause();
    const task = page.editor.bo('K');
    expect(task.id).toBe('K');
    expect(task.stepType).toBe('older-keys');
    expect(task.notes).toBe('typed Notes');
    expect(task.incoming.map((f: any) => f.id)).toEqual(['F1']);
    expect(task.outgoing.map((f: any) => f.id)).toEqual(['F2']);
    expect(task.default.id).toBe('F2');
    expect(task.documentation[0].text).toBe('kept');

    // Switching to the plain task removes the keys the new form lacks, but never these.
    page.panel.query<HTMLButtonElement>('.type-switcher-btn')!.click();
    flushSync();
    page.panel.queryAll('.switcher-item').find((i) => i.textContent!.trim().endsWith('Task'))!.click();
    flushSync();
    expect(page.editor.bo('K').incoming.map((f: any) => f.id)).toEqual(['F1']);

    const { xml } = await page.editor.getService('bpmnjs').saveXML({ format: false });
    expect(xml).not.toMatch(/undefined|1st=/);
    const reopened = await openModeler(xml);
    try {
      const back = reopened.bo('K');
      expect(back.name).toBe('Keys');
      expect(back.incoming.map((f: any) => f.id)).toEqual(['F1']);
      expect(back.outgoing.map((f: any) => f.id)).toEqual(['F2']);
      expect(back.default.id).toBe('F2');
      expect(back.documentation[0].text).toBe('kept');
      expect(reopened.bo('F2').targetRef.id).toBe('C');
    } finally {
      reopened.destroy();
    }
  });
});
