// Typing in the Library's description boxes with pauses around the 300 ms write and the 50 ms
// refresh that follows it: every character is kept in the box and reaches the document.
import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import { flushPendingEdits } from '$lib/app/pending-edits';
import { runCommand, type CommandContext } from '$lib/app/page-commands';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { pageCanvasBindings } from '$lib/canvas/page-bindings';
import { taskTypeDescriptions } from '$lib/document/task-type-entries';
import { selectionStore } from '$lib/state/selection-store';
import { builtinTypes } from '$lib/types/builtin-types';
import { typeRegistry } from '$lib/types/type-registry';
import { openCanvasEditor } from '../../../../tests/canvas/editor-fixture';
import { diagram, render, typeInto, warmUpModeler, WARM_UP_TIMEOUT } from '../../../../tests/forms/modeler-fixture';
import LibraryPanel from './LibraryPanel.svelte';

beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
vi.setConfig({ testTimeout: 30_000 });
beforeAll(() => typeRegistry.registerAll(builtinTypes), WARM_UP_TIMEOUT);

let editor: MountedCanvasEditor | undefined;
let panel: ReturnType<typeof render> | undefined;
afterEach(() => {
  flushPendingEdits();
  panel?.unmount();
  vi.useRealTimers();
  editor?.destroy();
  editor = undefined;
  selectionStore.clear();
});

const body = '<bpmn:task id="C" name="Facts" qel:stepType="context"/><bpmn:task id="P" name="Ask" qel:stepType="prompt"/>';
const xml = diagram(body, ['C', 'P']);

async function showLibrary() {
  editor = openCanvasEditor(pageCanvasBindings);
  await editor.importXml(xml);
  // The entry upkeep of the import runs on a timer of its own.
  await new Promise((r) => setTimeout(r, 10));
  panel = render(LibraryPanel, { visible: true, editor });
  vi.useFakeTimers();
}

const stored = (stepType: string) =>
  taskTypeDescriptions(editor!.getService('canvas').getRootElement().businessObject).get(stepType);
/** The description box of the entry named `name`. */
function box(name: string): HTMLTextAreaElement {
  const entry = panel!.queryAll('.entry').find((e) => e.querySelector('.name')!.textContent === name);
  if (!entry) throw new Error(`no entry ${name}`);
  return entry.querySelector('textarea')!;
}
const pressKey = (name: string, key: string) => typeInto(box(name), box(name).value + key);
const pause = (ms: number) => {
  vi.advanceTimersByTime(ms);
  flushSync();
};

describe('typing a Library description', () => {
  test.each([
    ['just under the write', 299],
    ['just past the write, before the refresh', 310],
    ['between the write and the refresh', 340],
    ['just past the refresh', 360],
    ['well past both', 1000]
  ])('with pauses %s (%i ms) keeps every character', async (_case, ms) => {
    await showLibrary();
    typeInto(box('Context'), '');
    let typed = '';
    for (const key of 'A0123') {
      pressKey('Context', key);
      typed += key;
      pause(ms);
      expect(box('Context').value).toBe(typed);
    }
    pause(400);
    expect(box('Context').value).toBe('A0123');
    expect(stored('context')).toBe('A0123');
  });

  test.each([
    ['within the pause', 100],
    ['after the write', 400]
  ])('an undo %s takes back the typed description, not the earlier move', async (_case, ms) => {
    await showLibrary();
    const modeling = editor!.getService('modeling');
    modeling.moveElements([editor!.getService('elementRegistry').get('P')], { x: 30, y: 0 });
    const before = stored('context');
    typeInto(box('Context'), 'Typed');
    pause(ms);
    runCommand('undo', { editor: editor! } as unknown as CommandContext);
    pause(100);
    expect([stored('context'), box('Context').value]).toEqual([before, before]);
    expect(editor!.getService('elementRegistry').get('P').x).toBe(280);
  });

  test('typing in a second entry within the pause keeps both texts', async () => {
    await showLibrary();
    typeInto(box('Context'), 'facts');
    pause(250);
    typeInto(box('Prompt'), 'ask');
    // The first write lands at 300 ms and its refresh at 350 ms, while the second waits until 550 ms.
    pause(110);
    expect(stored('context')).toBe('facts');
    expect(box('Prompt').value).toBe('ask');
    pressKey('Prompt', '!');
    pause(400);
    expect([box('Context').value, box('Prompt').value]).toEqual(['facts', 'ask!']);
    expect([stored('context'), stored('prompt')]).toEqual(['facts', 'ask!']);
  });

  test('a document imported while a write waits shows its own text, and the write is dropped', async () => {
    await showLibrary();
    const before = stored('context');
    typeInto(box('Context'), 'typed in the first');
    vi.useRealTimers();
    await editor!.importXml(xml);
    await new Promise((r) => setTimeout(r, 10));
    flushSync();
    expect(box('Context').value).toBe(before);
    await new Promise((r) => setTimeout(r, 400));
    expect(stored('context')).toBe(before);
  });
});
