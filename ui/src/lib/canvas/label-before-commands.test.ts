import { afterEach, describe, expect, test, vi } from 'vitest';
import { createPendingWrite } from '$lib/forms/pending-write';
import { diagramXml } from '../../../tests/canvas/canvas-fixture';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import type { MountedCanvasEditor } from './canvas-editor';

/* eslint-disable @typescript-eslint/no-explicit-any */

// Each test makes a real modeler, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

let editor: MountedCanvasEditor | undefined;
afterEach(() => {
  vi.useRealTimers();
  editor?.destroy();
  editor = undefined;
});

/** Tasks "Pic" and "A", with the label editor open on "A". */
async function typingIntoA() {
  editor = openCanvasEditor();
  await editor.importXml(diagramXml([{ id: 'Pic', attrs: 'name="Picture"' }, { id: 'A', attrs: 'name="Old"' }]));
  const registry = editor.getService('elementRegistry');
  const directEditing = editor.getService('directEditing');
  directEditing.activate(registry.get('A'));
  const content = directEditing._textbox.content as HTMLElement;
  return {
    registry,
    modeling: editor.getService('modeling'),
    stack: editor.getService('commandStack'),
    type(text: string) {
      content.innerText += text;
      content.dispatchEvent(new Event('input', { bubbles: true }));
    },
    open: () => directEditing.isActive(),
    name: (id: string) => registry.get(id).businessObject.name
  };
}

describe('a command that lands while a label is typed completes the label first', () => {
  test.each([
    ['a held-back form write whose delay runs out (a picture read that ended late)', (t: Awaited<ReturnType<typeof typingIntoA>>) => {
      vi.useFakeTimers();
      const pending = createPendingWrite<string>({
        element: t.registry.get('Pic'),
        editor: editor!,
        write: (element, { modeling }, edits) => modeling.updateProperties(element, edits),
        register: () => () => {}
      });
      pending.edit('imageSource', 'data:image/png;base64,AAAA');
      vi.advanceTimersByTime(300);
    }],
    ['a command given directly', (t: Awaited<ReturnType<typeof typingIntoA>>) =>
      t.modeling.updateProperties(t.registry.get('Pic'), { imageSource: 'data:image/png;base64,AAAA' })]
  ])('%s: the label keeps the typing, the write lands, each one undo step', async (_, write) => {
    const t = await typingIntoA();
    t.type(' typed');
    write(t);
    expect(t.open()).toBe(false);
    expect([t.name('A'), t.registry.get('Pic').businessObject.imageSource]).toEqual(['Old typed', 'data:image/png;base64,AAAA']);
    t.stack.undo();
    expect([t.name('A'), t.registry.get('Pic').businessObject.imageSource]).toEqual(['Old typed', undefined]);
    t.stack.undo();
    expect(t.name('A')).toBe('Old');
  });

  test('a write to the element whose label is typed keeps the typed label', async () => {
    const t = await typingIntoA();
    t.type(' typed');
    t.modeling.updateProperties(t.registry.get('A'), { imageSource: 'x.png' });
    expect([t.name('A'), t.registry.get('A').businessObject.imageSource]).toEqual(['Old typed', 'x.png']);
  });

  test('a label left as it was closes without a command of its own', async () => {
    const t = await typingIntoA();
    t.modeling.updateProperties(t.registry.get('Pic'), { imageSource: 'x.png' });
    expect(t.open()).toBe(false);
    t.stack.undo();
    expect(t.stack.canUndo()).toBe(false);
    expect(t.name('A')).toBe('Old');
  });

  test("the label's own command, on Enter, is made once", async () => {
    const t = await typingIntoA();
    t.type(' typed');
    editor!.getService('directEditing').complete();
    expect(t.name('A')).toBe('Old typed');
    t.stack.undo();
    expect([t.name('A'), t.stack.canUndo()]).toEqual(['Old', false]);
  });
});
