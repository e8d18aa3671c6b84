// The guide and the URL dialog shown together, as File › Open by URL… over the guide does:
// the dialog on top owns the keys and the focus, and the guide takes them back once it goes.
import { afterEach, describe, expect, test, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import OpenUrlDialog from '$lib/dialogs/OpenUrlDialog.svelte';
import GettingStartedGuide from '$lib/guide/GettingStartedGuide.svelte';
import { backdropClose, createOverlayStack } from './overlay-stack';

let shown: Record<string, unknown>[] = [];
afterEach(() => {
  shown.forEach((component) => unmount(component));
  shown = [];
  document.body.innerHTML = '';
});

function showBoth() {
  const closeGuide = vi.fn();
  const guideProps = { visible: true, onclose: closeGuide };
  shown.push(mount(GettingStartedGuide, { target: document.body, props: guideProps }));
  flushSync();
  const url = { shown: true };
  const closeDialog = vi.fn(() => {
    unmount(shown.pop()!);
    url.shown = false;
    flushSync();
  });
  shown.push(mount(OpenUrlDialog, { target: document.body, props: { onOpen: vi.fn(), onClose: closeDialog } }));
  flushSync();
  const step = () => document.querySelector('.step-label')?.textContent;
  const field = document.querySelector<HTMLInputElement>('#url-input')!;
  const press = (key: string, init: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
    (document.activeElement ?? document.body).dispatchEvent(event);
    flushSync();
    return event;
  };
  return { closeGuide, closeDialog, step, field, press, url };
}

describe('the overlay on top owns the keyboard', () => {
  test('arrows and Escape reach only the URL dialog over the guide; then the guide has them again', () => {
    const both = showBoth();
    expect(document.activeElement).toBe(both.field);
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowLeft']) expect(both.press(key).defaultPrevented).toBe(false);
    expect(both.step()).toBe('Step 1 of 5');

    both.press('Escape');
    expect(both.closeDialog).toHaveBeenCalledTimes(1);
    expect(both.closeGuide).not.toHaveBeenCalled();
    // The focus goes to the guide, which takes the keys again.
    expect(document.activeElement).toBe(document.querySelector('[aria-label="Getting started guide"]'));
    both.press('ArrowRight');
    expect(both.step()).toBe('Step 2 of 5');
    both.press('Escape');
    expect(both.closeGuide).toHaveBeenCalledTimes(1);
  });

  test('Tab and Shift+Tab go round inside the dialog on top', () => {
    const both = showBoth();
    const stops = () => [...document.querySelectorAll<HTMLElement>('.backdrop input, .backdrop button:not([disabled])')];
    both.field.value = 'https://example.com/a.qel';
    both.field.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(stops().map((e) => e.textContent?.trim() || e.id)).toEqual(['url-input', 'Cancel', 'Open']);
    const visited = [];
    for (let i = 0; i < 4; i++) {
      expect(both.press('Tab').defaultPrevented).toBe(true);
      visited.push(document.activeElement);
    }
    expect(visited).toEqual([stops()[1], stops()[2], stops()[0], stops()[1]]);
    both.press('Tab', { shiftKey: true });
    both.press('Tab', { shiftKey: true });
    expect(document.activeElement).toBe(stops()[2]);
    expect(document.querySelector('.guide-backdrop')!.contains(document.activeElement)).toBe(false);
  });
});

describe('the backdrop', () => {
  const click = (target: Element, pressOn: Element = target) => {
    pressOn.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    target.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  };

  test('a press that begins inside the dialog and ends on the backdrop does not close it; one on the backdrop does', () => {
    const both = showBoth();
    const backdrop = document.querySelector('.backdrop')!;
    click(backdrop, both.field);
    expect(both.closeDialog).not.toHaveBeenCalled();
    click(backdrop);
    expect(both.closeDialog).toHaveBeenCalledTimes(1);

    const guide = document.querySelector('.guide-backdrop')!;
    click(guide, document.querySelector('.guide-caption')!);
    expect(both.closeGuide).not.toHaveBeenCalled();
    click(guide);
    expect(both.closeGuide).toHaveBeenCalledTimes(1);
  });

  test('a click of its own after a press that went astray closes it again', () => {
    const close = vi.fn();
    const handlers = backdropClose(close);
    const backdrop = document.createElement('div');
    const inside = backdrop.appendChild(document.createElement('div'));
    backdrop.addEventListener('mousedown', handlers.onmousedown);
    backdrop.addEventListener('click', handlers.onclick);
    click(backdrop, inside);
    click(inside);
    click(backdrop);
    expect(close).toHaveBeenCalledTimes(1);
  });
});

test('the highest layer owns the keys whatever the order of opening; the focus goes back when all have closed', () => {
  const stack = createOverlayStack();
  const make = (label: string) => {
    const element = document.body.appendChild(document.createElement('div'));
    element.tabIndex = -1;
    element.dataset.label = label;
    return element;
  };
  const before = document.body.appendChild(document.createElement('button'));
  before.focus();
  const keys: string[] = [];
  const high = make('high');
  const low = make('low');
  const closeHigh = stack.open(high, { layer: 1000, onkey: (e) => keys.push(`high ${e.key}`) });
  const closeLow = stack.open(low, { layer: 100, onkey: (e) => keys.push(`low ${e.key}`) });
  expect(document.activeElement).toBe(high);
  expect([stack.ownsKeys(high), stack.ownsKeys(low)]).toEqual([true, false]);
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'x' }));
  closeHigh();
  expect(document.activeElement).toBe(low);
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'y' }));
  closeLow();
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'z' }));
  expect(keys).toEqual(['high x', 'low y']);
  expect(document.activeElement).toBe(before);
});
