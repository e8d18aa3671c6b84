import { get } from 'svelte/store';
import { beforeEach, describe, expect, test } from 'vitest';
import { DEFAULT_PALETTE_IDS } from '$lib/types/type-lists';
import type { TypeRegistry } from '$lib/types/type-registry';
import { builtinRegistry, click, press, recordingEditor, render, typeNamed, type RecordingEditor } from './bars-fixture';
import PaletteBar from './PaletteBar.svelte';

let registry: TypeRegistry;
let editor: RecordingEditor;
let bar: HTMLElement;

beforeEach(async () => {
  registry = await builtinRegistry();
  editor = recordingEditor();
});

const show = (props: { editor?: RecordingEditor } = { editor }) => (bar = render(PaletteBar, { ...props, registry }));
const q = (selector: string) => bar.querySelector(selector)!;
const entryTitles = () => [...bar.querySelectorAll('.entry .type')].map((b) => b.getAttribute('title'));
const menuTexts = () => [...bar.querySelectorAll('.add-menu .menu-row, .add-menu .menu-empty')].map((r) => r.textContent!.trim());
const glyph = (element: Element) => [...element.classList].find((c) => c.startsWith('bpmn-icon-'));
const controls = (name: string) => [...bar.querySelectorAll(`.entry [title="${name}"]`)] as HTMLButtonElement[];

test('top to bottom: the four tools, a separator, the add button, the entries', () => {
  show();
  expect([...bar.querySelectorAll('.tool')].map((b) => [b.getAttribute('title'), glyph(b.firstElementChild!)])).toEqual([
    ['Hand tool', 'bpmn-icon-hand-tool'],
    ['Lasso tool', 'bpmn-icon-lasso-tool'],
    ['Space tool', 'bpmn-icon-space-tool'],
    ['Global connect tool', 'bpmn-icon-connection-multi']
  ]);
  expect(q('.add').getAttribute('title')).toBe('Add workflow type to palette');
  expect(entryTitles()).toEqual(['Start', 'End', 'Task', 'Category']);
  expect([...bar.querySelectorAll('.entry .type span')].map(glyph)).toEqual([
    'bpmn-icon-start-event-none',
    'bpmn-icon-end-event-none',
    'bpmn-icon-task',
    'bpmn-icon-group'
  ]);
  const order = [...q('.palette-bar').children].map((c) => c.className.split(' ')[0]);
  expect(order).toEqual(['tool', 'tool', 'tool', 'tool', 'separator', 'add-area', 'entry', 'entry', 'entry', 'entry']);
});

describe('tools and placing', () => {
  test('a tool click starts the tool with the click; a press on an entry starts placing its type', () => {
    show();
    for (const tool of bar.querySelectorAll('.tool')) click(tool);
    const event = press(bar.querySelector('.entry[data-type-id] .type')!);
    expect(event.defaultPrevented).toBe(true);
    expect(editor.calls).toEqual([
      'handTool.activateHand click',
      'lassoTool.activateSelection click',
      'spaceTool.activateSelection click',
      'globalConnect.start click',
      'createShape {"type":"bpmn:StartEvent"}',
      'create.start mousedown'
    ]);
  });

  test('before the canvas exists a click or press does nothing, and the press keeps its default', () => {
    show({});
    click(q('.tool'));
    expect(press(q('.entry .type')).defaultPrevented).toBe(false);
  });
});

describe('the add menu', () => {
  test('lists the addable types with their glyphs; choosing one appends it and closes the menu', () => {
    show();
    click(q('.add'));
    expect(q('.add-menu .menu-header').textContent).toBe('Add to Palette');
    expect(menuTexts()).toHaveLength(16);
    expect(menuTexts()[0]).toBe('Annotation');
    expect(glyph(q('.add-menu .menu-row .row-glyph'))).toBe('bpmn-icon-text-annotation');
    click(bar.querySelector(`.add-menu [data-type-id="${typeNamed('Timer Start').id}"]`)!);
    expect(bar.querySelector('.add-menu')).toBeNull();
    expect(get(registry).paletteIds).toEqual([...DEFAULT_PALETTE_IDS, typeNamed('Timer Start').id]);
    expect(entryTitles().at(-1)).toBe('Timer Start');
  });

  test('with every workflow type on the palette it says so', () => {
    show();
    click(q('.add'));
    while (bar.querySelector('.add-menu .menu-row')) {
      click(bar.querySelector('.add-menu .menu-row')!);
      click(q('.add'));
    }
    expect(menuTexts()).toEqual(['All workflow types are on the palette.']);
    expect(entryTitles()).toHaveLength(20);
  });

  test('"+" closes it again; a press elsewhere closes it and still reaches its target', () => {
    show();
    click(q('.add'));
    click(q('.add'));
    expect(bar.querySelector('.add-menu')).toBeNull();

    click(q('.add'));
    press(q('.add-menu .menu-header'));
    expect(bar.querySelector('.add-menu')).not.toBeNull();
    const canvas = document.body.appendChild(document.createElement('div'));
    let reached = false;
    canvas.addEventListener('mousedown', () => (reached = true));
    press(canvas);
    expect(bar.querySelector('.add-menu')).toBeNull();
    expect(reached).toBe(true);
  });
});

describe('arranging the column', () => {
  test('the first "Move up" and the last "Move down" are disabled; with one entry both are', () => {
    show();
    expect(controls('Move up').map((b) => b.disabled)).toEqual([true, false, false, false]);
    expect(controls('Move down').map((b) => b.disabled)).toEqual([false, false, false, true]);
    registry.setPaletteIds([typeNamed('Task').id]);
    show();
    expect([controls('Move up')[0].disabled, controls('Move down')[0].disabled]).toEqual([true, true]);
  });

  test('moving and removing rearrange the stored list; the controls stay out of the focus order', () => {
    show();
    click(controls('Move down')[0]);
    expect(entryTitles()).toEqual(['End', 'Start', 'Task', 'Category']);
    click(controls('Move up')[3]);
    expect(entryTitles()).toEqual(['End', 'Start', 'Category', 'Task']);
    click(controls('Remove from palette')[1]);
    expect(entryTitles()).toEqual(['End', 'Category', 'Task']);
    expect(get(registry).paletteIds).toEqual(['End', 'Category', 'Task'].map((n) => typeNamed(n).id));
    expect([...bar.querySelectorAll('.control')].every((c) => c.getAttribute('tabindex') === '-1')).toBe(true);
  });

  test('the disabled state follows the displayed column', () => {
    registry.setPaletteIds(DEFAULT_PALETTE_IDS);
    registry.disable(typeNamed('Start').id);
    show();
    expect(entryTitles()).toEqual(['End', 'Task', 'Category']);
    expect(controls('Move up')[0].disabled).toBe(true);
  });
});
