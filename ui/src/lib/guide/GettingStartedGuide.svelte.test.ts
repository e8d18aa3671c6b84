import { afterEach, describe, expect, test, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import GettingStartedGuide from './GettingStartedGuide.svelte';
import { CAPTIONS } from './guide-steps';

let shown: Record<string, unknown> | null = null;
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
});

function show(visible = true) {
  const onclose = vi.fn();
  const props = $state({ visible, onclose });
  shown = mount(GettingStartedGuide, { target: document.body, props });
  flushSync();
  const find = <T extends HTMLElement>(selector: string) => document.querySelector<T>(selector);
  const buttons = () => [...document.querySelectorAll<HTMLButtonElement>('.guide-btn')];
  const press = (key: string) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    flushSync();
    return event;
  };
  const view = () => ({
    label: find('.step-label')?.textContent,
    caption: find('.guide-caption')?.textContent,
    drawing: find('svg.drawing')?.dataset.step,
    current: [...document.querySelectorAll('.guide-dot')].findIndex((d) => d.classList.contains('current')) + 1,
    back: buttons()[0]?.disabled ? 'hidden' : 'shown',
    next: buttons()[1]?.textContent?.trim()
  });
  const setVisible = (value: boolean) => {
    props.visible = value;
    flushSync();
  };
  return { onclose, find, buttons, press, view, setVisible };
}

describe('steps', () => {
  test('each step shows its label, caption, drawing and dot; Back and Next move between them', () => {
    const guide = show();
    const dialog = guide.find('[role="dialog"]')!;
    expect([dialog.getAttribute('aria-modal'), dialog.getAttribute('aria-label')]).toEqual(['true', 'Getting started guide']);
    expect(document.querySelectorAll('.guide-dot')).toHaveLength(5);
    const seen = [];
    for (let step = 1; step <= 5; step++) {
      seen.push(guide.view());
      if (step < 5) guide.buttons()[1].click();
      flushSync();
    }
    expect(seen).toEqual(
      CAPTIONS.map((caption, i) => ({
        label: `Step ${i + 1} of 5`,
        caption,
        drawing: String(i + 1),
        current: i + 1,
        back: i === 0 ? 'hidden' : 'shown',
        next: i === 4 ? 'Finish' : 'Next →'
      }))
    );
    guide.buttons()[0].click();
    flushSync();
    expect(guide.view().label).toBe('Step 4 of 5');
    expect(guide.onclose).not.toHaveBeenCalled();
  });

  test('the captions read as written', () => {
    expect(CAPTIONS[3]).toBe('Click the Rule to select it, then open the Properties panel (⌘\\) to give it a name and description.');
    expect(CAPTIONS[0]).toBe('The more context you give each step — names, descriptions, rules — the better your AI outputs become.');
  });

  test('every step draws on the 640 by 340 grid with its animations', () => {
    const guide = show();
    for (let step = 1; step <= 5; step++) {
      const svg = guide.find('svg.drawing')!;
      expect(svg.getAttribute('viewBox')).toBe('0 0 640 340');
      const grid = svg.querySelector('.grid')!;
      expect(grid.querySelectorAll('line[x1="0"][y1="0"]')).toHaveLength(2);
      expect(grid.querySelectorAll('line')).toHaveLength(21);
      expect(grid.getAttribute('opacity')).toBe(step === 1 ? '0.05' : '0.07');
      expect(svg.querySelectorAll('.draw, .fade').length).toBeGreaterThanOrEqual(3);
      for (const drawn of svg.querySelectorAll<SVGElement>('.draw')) expect(drawn.style.getPropertyValue('--len')).not.toBe('');
      guide.press('ArrowRight');
    }
  });

  test('the title card reveals its two words through the clip classes', () => {
    const guide = show();
    const texts = [...guide.find('svg.drawing')!.querySelectorAll('text')].map((t) => t.textContent!.trim());
    expect(texts.slice(0, 3)).toEqual(['QEL', 'STUDIO', 'BETTER CONTEXT. BETTER OUTPUT.']);
    expect(document.querySelectorAll('.clip-qel, .clip-studio')).toHaveLength(2);
  });

  test('a change of step builds the drawing anew, so going back plays it again', () => {
    const guide = show();
    guide.press('ArrowRight');
    const first = guide.find('svg.drawing');
    guide.press('ArrowRight');
    guide.press('ArrowLeft');
    expect(guide.view().label).toBe('Step 2 of 5');
    expect(guide.find('svg.drawing')).not.toBe(first);
  });
});

describe('keys and closing', () => {
  test('← on step 1 does nothing; → walks to step 5, where it closes', () => {
    const guide = show();
    guide.press('ArrowLeft');
    expect(guide.view().label).toBe('Step 1 of 5');
    for (let i = 0; i < 4; i++) guide.press('ArrowRight');
    expect(guide.view().label).toBe('Step 5 of 5');
    expect(guide.onclose).not.toHaveBeenCalled();
    guide.press('ArrowRight');
    expect(guide.onclose).toHaveBeenCalledOnce();
  });

  test.each([
    ['Escape', (g: ReturnType<typeof show>) => g.press('Escape')],
    ['a click on the backdrop', (g: ReturnType<typeof show>) => g.find('.guide-backdrop')!.click()],
    [
      'Finish',
      (g: ReturnType<typeof show>) => {
        for (let i = 0; i < 4; i++) g.press('ArrowRight');
        g.buttons()[1].click();
      }
    ]
  ])('%s calls onclose, and the guide does not hide itself', (_case, close) => {
    const guide = show();
    close(guide);
    expect(guide.onclose).toHaveBeenCalledOnce();
    expect(guide.find('.guide-card')).not.toBeNull();
  });

  test('clicks inside the card do not close it', () => {
    const guide = show();
    for (const selector of ['.guide-card', '.guide-header', '.guide-illustration', '.guide-caption', '.guide-nav', '.guide-dots'])
      guide.find(selector)!.click();
    expect(guide.onclose).not.toHaveBeenCalled();
  });

  test('every key passes on: nothing is prevented, stopped or taken from other listeners', () => {
    const guide = show();
    const heard: string[] = [];
    window.addEventListener('keydown', (e) => heard.push(e.key));
    const events = ['ArrowRight', 'ArrowLeft', 's', 'Escape'].map((key) => guide.press(key));
    expect(events.map((e) => e.defaultPrevented)).toEqual([false, false, false, false]);
    expect(heard).toEqual(['ArrowRight', 'ArrowLeft', 's', 'Escape']);
  });
});

describe('showing and hiding', () => {
  test('hidden, nothing of the guide is in the page and its keys are gone', () => {
    const guide = show(false);
    expect(guide.find('.guide-backdrop')).toBeNull();
    guide.press('Escape');
    expect(guide.onclose).not.toHaveBeenCalled();
  });

  test('every opening starts on step 1', () => {
    const guide = show();
    guide.press('ArrowRight');
    guide.press('ArrowRight');
    guide.setVisible(false);
    expect(guide.find('.guide-backdrop')).toBeNull();
    guide.setVisible(true);
    expect(guide.view().label).toBe('Step 1 of 5');
  });
});
