import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { flushPendingEdits } from '$lib/app/pending-edits';
import { diagram, openModeler, render, typeInto, type TestModeler, warmUpModeler, WARM_UP_TIMEOUT } from '../../../tests/forms/modeler-fixture';
import WorkflowForm from './WorkflowForm.svelte';

beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
// Each test makes a real modeler, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

let m: TestModeler | undefined;
let form: ReturnType<typeof render> | undefined;
const changed = vi.fn();
afterEach(() => {
  flushPendingEdits();
  form?.unmount();
  vi.useRealTimers();
  m?.destroy();
  changed.mockReset();
});

async function open(body = '', meta = '') {
  const extensions = meta ? `<bpmn:extensionElements>${meta}</bpmn:extensionElements>` : '';
  m = await openModeler(diagram(extensions + body));
  vi.useFakeTimers();
  const root = m.get('canvas').getRootElement();
  form = render(WorkflowForm, { element: root, editor: m.editor, onchange: changed });
  return root.businessObject;
}

const box = (label: string) => form!.query<HTMLInputElement>(`[id="${label}"]`)!;
const pause = () => vi.advanceTimersByTime(300);
const metas = (process: any) => (process.extensionElements?.values ?? []).filter((v: any) => v.$type === 'qel:WorkflowMeta');

describe('the diagram form', () => {
  test('without metadata shows Version "1.0"; the first edit creates it with the shown values', async () => {
    const process = await open();
    expect([box('Name').value, box('Version').value, box('Description').value]).toEqual(['Old', '1.0', '']);
    expect(box('Description').getAttribute('placeholder')).toBe('What is the goal of this diagram? The AI will use this to guide execution.');
    typeInto(box('Name'), 'Renamed');
    pause();
    expect(metas(process).map((meta: any) => [meta.version, meta.description])).toEqual([['1.0', '']]);
    expect(changed).toHaveBeenCalledOnce();
  });

  test('writes description and version to the first metadata element', async () => {
    const process = await open('', '<qel:workflowMeta version="2.0" description="old"/><qel:workflowMeta version="9"/>');
    expect(box('Version').value).toBe('2.0');
    typeInto(box('Description'), 'Goal');
    typeInto(box('Version'), '');
    pause();
    expect(metas(process).map((meta: any) => [meta.version, meta.description])).toEqual([['', 'Goal'], ['9', undefined]]);
  });

  const shown = () => ['Name', 'Version', 'Description'].map((label) => box(label).value);
  test.each([
    ['Name', 'New', ['Old', '2.0', 'old']],
    ['Version', '3.1', ['Old', '2.0', 'old']],
    ['Description', 'Goal', ['Old', '2.0', 'old']]
  ])('an edit of %s is one command: undone, the box and the file hold the old value; redone, the new', async (label, text, before) => {
    const process = await open('', '<qel:workflowMeta version="2.0" description="old"/>');
    typeInto(box(label), text);
    pause();
    const after = shown();
    m!.undo();
    flushSync();
    expect(shown()).toEqual(before);
    expect([process.name, process.$parent.name, metas(process)[0].version, metas(process)[0].description]).toEqual(['Old', 'Old', '2.0', 'old']);
    expect(await m!.xml()).not.toContain(text);
    expect(m!.get('commandStack').canUndo()).toBe(false);
    m!.get('commandStack').redo();
    flushSync();
    expect(shown()).toEqual(after);
    expect(process.$parent.name).toBe(after[0]);
  });

  test('an emptied name is saved as an empty name, and the definitions follow the process name', async () => {
    const process = await open();
    typeInto(box('Name'), '');
    pause();
    expect(process.name).toBe('');
    expect(process.$parent.name).toBe('');
    const xml = await m!.xml();
    expect(xml).toMatch(/<bpmn:definitions [^>]*name=""/);
    expect(xml).toMatch(/<bpmn:process [^>]*name=""/);
    typeInto(box('Name'), 'Plan');
    flushPendingEdits();
    expect([process.name, process.$parent.name]).toEqual(['Plan', 'Plan']);
  });

  test.each([
    ['Version', 'version', '2.0'],
    ['Description', 'description', 'Goal']
  ])('a cleared %s stays empty in the box and in the file until typed into, and shows empty again when read', async (label, key, typed) => {
    await open('', '<qel:workflowMeta version="1.0" description="old"/>');
    typeInto(box(label), '');
    pause();
    flushSync();
    expect(box(label).value).toBe('');
    vi.advanceTimersByTime(1000);
    flushSync();
    expect(box(label).value).toBe('');
    const saved = await m!.xml();
    expect(saved).toMatch(new RegExp(`<qel:workflowMeta [^>]*${key}=""`));
    typeInto(box(label), typed);
    pause();
    flushSync();
    expect(box(label).value).toBe(typed);
    expect(metas(m!.bo('Process_1'))[0][key]).toBe(typed);

    form!.unmount();
    m!.destroy();
    m = await openModeler(saved);
    form = render(WorkflowForm, { element: m.get('canvas').getRootElement(), editor: m.editor, onchange: changed });
    expect(box(label).value).toBe('');
  });

  test('an undone name shows in the box', async () => {
    await open();
    typeInto(box('Name'), 'New');
    pause();
    m!.undo();
    flushSync();
    expect(box('Name').value).toBe('Old');
  });
});
