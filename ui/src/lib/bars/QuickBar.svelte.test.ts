import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { registerPendingEdit } from '$lib/app/pending-edits';
import { builtinTypes } from '$lib/types/builtin-types';
import type { TypeRegistry } from '$lib/types/type-registry';
import { HELD_TOP_THRESHOLD } from '$lib/canvas/place-type';
import { builtinRegistry, click, press, recordingEditor, render, settle, stubClipboard, type RecordingEditor } from './bars-fixture';
import { PROMPT_TEMPLATES } from './prompt-templates';
import { GROUP_TYPE_ID } from './quick-bar-lists';
import QuickBar from './QuickBar.svelte';

let registry: TypeRegistry;
let editor: RecordingEditor;
let bar: HTMLElement;

beforeEach(async () => {
  registry = await builtinRegistry();
  editor = recordingEditor();
});
afterEach(() => vi.useRealTimers());

const show = (props: { editor?: RecordingEditor } = { editor }) => (bar = render(QuickBar, { ...props, registry }));
const q = (selector: string) => bar.querySelector(selector) as HTMLElement;
const texts = (selector: string) => [...bar.querySelectorAll(selector)].map((e) => e.textContent!.trim().replace(/\s+/g, ' '));
const button = (text: string) => [...bar.querySelectorAll('button')].find((b) => b.textContent!.trim() === text)!;
const category = (name: string) => q(`.category[data-category="${name}"]`);
const builderButton = () => q('[title="Build prompts to generate .qel files"]');
const nextFrame = () => {
  vi.advanceTimersToNextFrame();
  flushSync();
};
const openCard = (label: string) => click(q(`.card[data-template="${label}"] .card-header`));

describe('the bar', () => {
  test('left to right: Group, the categories, the builder and the copy button', () => {
    show();
    expect(q('.quick-bar').getAttribute('role')).toBe('toolbar');
    expect(q('.quick-bar').getAttribute('aria-label')).toBe('Quick access types');
    expect([...q('.quick-bar').querySelectorAll('button, .divider')].map((c) => c.getAttribute('title') ?? c.className.split(' ')[0])).toEqual([
      'Group', 'divider', 'AI types', 'Business types', 'Software types', 'Product types', 'divider',
      'Build prompts to generate .qel files', 'action'
    ]);
    expect(texts('.quick-bar button')).toEqual(['▣ Group', '▲ AI', '▦ Business', '● Software', '◼ Product', 'QEL Builder', 'Copy to LLM']);
  });

  test('a user-made type brings "My Types" first; disabling Group leaves its button', async () => {
    show();
    registry.disable(GROUP_TYPE_ID);
    await registry.register({ ...builtinTypes.find((t) => t.stepType === 'rule')!, id: 'mine', name: 'Mine', category: 'my' });
    await settle();
    expect(texts('.category')).toEqual(['◆ My Types', '▲ AI', '▦ Business', '● Software', '◼ Product']);
    expect(category('my').title).toBe('My Types types');
    expect(q('.group-type')).not.toBeNull();
  });

  test('pressing Group places an expanded sub-process with the top auto-scroll held until the drag ends', () => {
    show();
    expect(press(q('.group-type')).defaultPrevented).toBe(true);
    expect(editor.calls).toEqual(['createShape {"type":"bpmn:SubProcess","isExpanded":true}', 'create.start mousedown']);
    expect(editor.thresholds).toEqual([0, HELD_TOP_THRESHOLD, 0, 0]);
    editor.cleanup();
    expect(editor.thresholds).toEqual([0, 0, 0, 0]);
  });

  test('before the canvas exists a press does nothing but keeps the page from selecting text', () => {
    show({});
    expect(press(q('.group-type')).defaultPrevented).toBe(true);
  });
});

describe('category menus', () => {
  test('a click opens the menu below its button, a second click closes it', () => {
    show();
    click(category('business'));
    expect(category('business').classList.contains('active')).toBe(true);
    expect(q('.category-menu .menu-header').textContent).toBe('Business');
    expect(texts('.category-menu .row-name')).toEqual(['Assumption', 'Decision', 'KPI', 'Objective', 'Requirement', 'Risk', 'Stakeholder']);
    const risk = builtinTypes.find((t) => t.stepType === 'risk')!;
    expect(q(`.category-menu [data-type-id="${risk.id}"] .row-icon`).style.color).toBe(hexToRgb(risk.colors.stroke));
    click(category('business'));
    expect(q('.category-menu')).toBeNull();
  });

  test('another category replaces the open menu and closes the builder', () => {
    show();
    click(builderButton());
    vi.useFakeTimers();
    click(category('ai'));
    expect(q('.builder')).toBeNull();
    click(category('software'));
    expect(q('.category-menu .menu-header').textContent).toBe('Software');
  });

  test('a press on a row closes the menu and starts placing its type', () => {
    show();
    click(category('ai'));
    const context = builtinTypes.find((t) => t.stepType === 'context')!;
    press(q(`.category-menu [data-type-id="${context.id}"]`));
    expect(q('.category-menu')).toBeNull();
    expect(editor.calls).toEqual(['createShape {"type":"bpmn:Task"}', 'set stepType=context', 'create.start mousedown']);
  });

  test('a press on the header or the canvas closes it; the canvas still gets the press', () => {
    show();
    click(category('ai'));
    press(q('.category-menu .menu-header'));
    expect(q('.category-menu')).toBeNull();
    click(category('ai'));
    const canvas = document.body.appendChild(document.createElement('div'));
    const reached = vi.fn();
    canvas.addEventListener('mousedown', reached);
    press(canvas);
    expect(q('.category-menu')).toBeNull();
    expect(reached).toHaveBeenCalledOnce();
  });
});

describe('the prompt builder', () => {
  const expectedPrompt = PROMPT_TEMPLATES[4].template;

  function openBuilder() {
    click(builderButton());
    nextFrame();
  }

  beforeEach(() => vi.useFakeTimers());

  test('opens on the next frame while its button is not laid out yet; the cards with their group headings', () => {
    show();
    click(builderButton());
    expect(q('.builder')).toBeNull();
    nextFrame();
    expect(builderButton().classList.contains('open')).toBe(true);
    expect(q('.builder-header').textContent).toBe('QEL Builder');
    expect(texts('.group-heading, .card-label')).toEqual([
      'Diagram', 'Diagram a document', 'Diagram a PDF', 'Diagram this codebase',
      'Refine', 'Update existing .qel', 'Execute workflow', 'Explain this workflow', 'Improve this workflow'
    ]);
    expect(texts('.chevron')).toEqual(Array(7).fill('▾'));
  });

  test('one card expanded at a time; a second click collapses it', () => {
    show();
    openBuilder();
    openCard('Diagram a PDF');
    openCard('Execute workflow');
    expect(texts('.chevron')).toEqual(['▾', '▾', '▾', '▾', '▴', '▾', '▾']);
    expect(q('.template-text').textContent).toBe(expectedPrompt);
    openCard('Execute workflow');
    expect(q('.card-body')).toBeNull();
  });

  test('"Copy" completes what is being typed first, as every path that hands work on does', async () => {
    const writeText = stubClipboard();
    const unregister = registerPendingEdit(() => void editor.calls.push('flush'));
    show();
    openBuilder();
    openCard('Execute workflow');
    click(button('Copy'));
    await settle();
    unregister();
    expect(editor.calls).toEqual(['flush']);
    expect(writeText).toHaveBeenCalledWith(expectedPrompt);
  });

  test('"Copy" writes the prompt, shows "Copied!", and closes the builder 1.5 s later; reopened, the card is still expanded', async () => {
    const writeText = stubClipboard();
    show();
    openBuilder();
    openCard('Execute workflow');
    click(button('Copy'));
    await settle();
    expect(writeText).toHaveBeenCalledWith(expectedPrompt);
    expect(q('.copy').textContent!.trim()).toBe('Copied!');
    vi.advanceTimersByTime(1000);
    // Closed and reopened in between: the pending close still comes.
    click(builderButton());
    openBuilder();
    expect(q('.builder')).not.toBeNull();
    vi.advanceTimersByTime(500);
    await settle();
    expect(q('.builder')).toBeNull();
    openBuilder();
    expect(q('.copy').textContent!.trim()).toBe('Copy');
    expect(q('.card.expanded .card-label').textContent).toBe('Execute workflow');
  });

  test('a refused write shows nothing and the builder stays open', async () => {
    stubClipboard(async () => {
      throw new DOMException('no gesture', 'NotAllowedError');
    });
    show();
    openBuilder();
    openCard('Execute workflow');
    click(button('Copy'));
    await settle();
    vi.advanceTimersByTime(2000);
    expect(q('.copy').textContent!.trim()).toBe('Copy');
    expect(q('.builder')).not.toBeNull();
  });

  test('a press inside keeps it open; a press on the canvas closes it and still reaches the canvas', () => {
    show();
    openBuilder();
    press(q('.builder'));
    press(q('.builder-header'));
    expect(q('.builder')).not.toBeNull();
    const canvas = document.body.appendChild(document.createElement('div'));
    const reached = vi.fn();
    canvas.addEventListener('mousedown', reached);
    press(canvas);
    expect(q('.builder')).toBeNull();
    expect(reached).toHaveBeenCalledOnce();
  });
});

describe('Copy to LLM', () => {
  beforeEach(() => vi.useFakeTimers());

  test('writes out a waiting edit first and copies the XML the canvas gives', async () => {
    const writeText = stubClipboard();
    const unregister = registerPendingEdit(() => {
      editor.calls.push('flush');
      editor.xml = '<after-edit/>';
    });
    show();
    click(button('Copy to LLM'));
    await settle();
    unregister();
    expect(editor.calls).toEqual(['flush', 'getXml']);
    expect(writeText).toHaveBeenCalledWith('<after-edit/>');
  });

  test('two copies within 1500 ms keep "Copied!" until 1500 ms after the second', async () => {
    stubClipboard();
    show();
    click(button('Copy to LLM'));
    await settle();
    const copied = q('.action.copied');
    expect(copied.textContent).toBe('Copied!');
    vi.advanceTimersByTime(1000);
    click(copied);
    await settle();
    vi.advanceTimersByTime(1000);
    await settle();
    expect(copied.textContent).toBe('Copied!');
    vi.advanceTimersByTime(500);
    await settle();
    expect(copied.textContent).toBe('Copy to LLM');
    expect(copied.classList.contains('copied')).toBe(false);
  });

  test.each([
    ['no canvas yet', undefined],
    ['no XML', null],
    ['a failing export', new Error('export failed')],
    ['a refused write', 'refused']
  ])('with %s nothing is copied or shown', async (_, xml) => {
    const writeText = stubClipboard(async () => {
      if (xml === 'refused') throw new DOMException('no gesture', 'NotAllowedError');
    });
    if (xml !== undefined) editor.xml = xml === 'refused' ? '<xml/>' : xml;
    show(xml === undefined ? {} : { editor });
    click(button('Copy to LLM'));
    await settle();
    expect(button('Copy to LLM')).toBeDefined();
    expect(writeText).toHaveBeenCalledTimes(xml === 'refused' ? 1 : 0);
  });
});

function hexToRgb(hex: string): string {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}
