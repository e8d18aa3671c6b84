import { afterEach, describe, expect, test } from 'vitest';
import { diagramXml } from '../../../tests/canvas/canvas-fixture';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import type { MountedCanvasEditor } from './canvas-editor';
import { shownLabel } from './short-label-text';

/* eslint-disable @typescript-eslint/no-explicit-any */

describe('the part of a label that is laid out', () => {
  const a = (n: number) => 'a'.repeat(n);
  test.each([
    ['empty', '', ''],
    ['1,000 characters: whole', a(1000), a(1000)],
    ['1,001 characters: the first 1,000 and an ellipsis', a(1001), `${a(1000)}\u2026`],
    ['a pair of code units across the cut stays whole or goes', `${a(999)}\u{1F600}b`, `${a(999)}\u2026`],
    ['lines count as characters', 'x\n'.repeat(600), `${'x\n'.repeat(500)}\u2026`]
  ])('%s', (_case, text, shown) => {
    expect(shownLabel(text)).toBe(shown);
  });
});

let editor: MountedCanvasEditor | undefined;
afterEach(() => {
  editor?.destroy();
  editor = undefined;
});

// The lines of the label; a task's caption, drawn in the same text, is left out.
const drawnText = (id: string) =>
  [...document.querySelectorAll(`[data-element-id="${id}"] .djs-visual > text > tspan:not([data-qel-caption])`)]
    .map((node) => node.textContent)
    .join('');

describe('long labels on the canvas', () => {
  const long = 'word '.repeat(1000).trim();

  test.each([
    ['a task', 'task'],
    ['a start event (a label beside it)', 'startEvent'],
    ['a text annotation', 'textAnnotation']
  ])('%s shows the first 1,000 characters; the document keeps them all', async (_case, type) => {
    editor = openCanvasEditor();
    const attrs = type === 'textAnnotation' ? '' : `name="${long}"`;
    const xml = diagramXml([{ id: 'A', type, attrs }]).replace(
      '<bpmn:textAnnotation id="A"/>',
      `<bpmn:textAnnotation id="A"><bpmn:text>${long}</bpmn:text></bpmn:textAnnotation>`
    );
    expect((await editor.importXml(xml)).imported).toBe(true);
    const element = editor.getService('elementRegistry').get('A');
    const labelled = element.label ?? element;
    expect(drawnText(labelled.id).replace(/\s/g, '')).toBe(shownLabel(long).replace(/\s/g, ''));
    expect(element.businessObject.name ?? element.businessObject.text).toBe(long);
    expect(await editor.getXml()).toContain(long);
  });

  test('a label edited to a long text shows its first part, and the whole text is stored', async () => {
    editor = openCanvasEditor();
    await editor.importXml(diagramXml([{ id: 'A' }]));
    editor.getService('modeling').updateLabel(editor.getService('elementRegistry').get('A'), long);
    expect(drawnText('A').replace(/\s/g, '')).toBe(shownLabel(long).replace(/\s/g, ''));
    expect(editor.getService('elementRegistry').get('A').businessObject.name).toBe(long);
  });
});
