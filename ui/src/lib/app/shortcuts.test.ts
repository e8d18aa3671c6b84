import { describe, expect, test, vi } from 'vitest';
import { installShortcuts, shortcutAction } from './shortcuts';

const press = (key: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean; alt?: boolean } = { ctrl: true }) => ({
  key,
  ctrlKey: !!mods.ctrl,
  metaKey: !!mods.meta,
  shiftKey: !!mods.shift,
  altKey: !!mods.alt
});

describe('which press does what', () => {
  test.each([
    [press('z'), 'undo'],
    [press('z', { meta: true }), 'undo'],
    [press('Z', { ctrl: true, shift: true }), 'redo'],
    [press('Z'), 'redo'],
    [press('z', { ctrl: true, shift: true }), 'redo'],
    [press('='), 'zoomIn'],
    [press('-'), 'zoomOut'],
    [press('0'), 'fitViewport'],
    [press('\\'), 'togglePanel'],
    [press('L', { ctrl: true, shift: true }), 'toggleHelp'],
    [press('L'), null],
    [press('l', { ctrl: true, shift: true }), null],
    [press('s'), 'save'],
    [press('s', { ctrl: true, alt: true }), 'save'],
    [press('S', { ctrl: true, shift: true }), 'saveAs'],
    [press('s', { ctrl: true, shift: true }), null],
    [press('o'), 'open'],
    [press('O', { ctrl: true, shift: true }), null],
    [press('n'), 'new'],
    [press('N', { ctrl: true, shift: true }), null],
    [press('s', {}), null],
    [press('z', { shift: true }), null],
    [press('y'), 'redo'],
    [press('Y', { ctrl: true, shift: true }), null]
  ])('%o gives %s', (event, action) => {
    expect(shortcutAction(event)).toBe(action);
  });
});

describe('the handler on the window', () => {
  function dispatch(key: string, init: KeyboardEventInit = { ctrlKey: true }, target: EventTarget = document.body) {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  }

  test('acts once on a match and suppresses the key, also from a text field', () => {
    const act = vi.fn();
    const remove = installShortcuts(window, act, () => false);
    const field = document.body.appendChild(document.createElement('input'));
    const event = dispatch('s', { ctrlKey: true }, field);
    expect(act).toHaveBeenCalledExactlyOnceWith('save');
    expect(event.defaultPrevented).toBe(true);
    expect(dispatch('q').defaultPrevented).toBe(false);
    remove();
    dispatch('s');
    expect(act).toHaveBeenCalledTimes(1);
  });

  test('leaves a press that the canvas has already handled to the canvas', () => {
    const act = vi.fn();
    const canvas = document.body.appendChild(document.createElement('div'));
    canvas.addEventListener('keydown', (e) => e.preventDefault());
    const remove = installShortcuts(window, act, (e) => e.defaultPrevented && canvas.contains(e.target as Node));
    dispatch('z', { ctrlKey: true }, canvas);
    dispatch('z', { ctrlKey: true }, document.body);
    expect(act.mock.calls).toEqual([['undo']]);
    remove();
  });

  // A modal dialog's text box keeps its undo and redo; a panel's boxes do not.
  test.each([
    ['a box of a modal dialog', '<div role="dialog" aria-modal="true"><input id="box"></div>', false],
    ['a text area of a modal dialog', '<div role="dialog" aria-modal="true"><div><textarea id="box"></textarea></div></div>', false],
    ['a search box of a panel', '<input id="box" type="search">', true],
    ['a field of a side panel', '<div class="properties-panel"><input id="box"></div>', true],
    ['a box of a popup', '<div role="dialog"><input id="box"></div>', true],
    ['a button of a modal dialog', '<div role="dialog" aria-modal="true"><button id="box">Go</button></div>', true]
  ])('undo and redo from %s reach the document: %s', (_, html, reach) => {
    const act = vi.fn();
    const remove = installShortcuts(window, act, () => false);
    document.body.innerHTML = html;
    const box = document.getElementById('box')!;
    const presses = [dispatch('z', { ctrlKey: true }, box), dispatch('Z', { ctrlKey: true, shiftKey: true }, box), dispatch('y', { ctrlKey: true }, box)];
    const save = dispatch('s', { ctrlKey: true }, box);
    expect(act.mock.calls).toEqual([...(reach ? [['undo'], ['redo'], ['redo']] : []), ['save']]);
    expect(presses.map((event) => event.defaultPrevented)).toEqual([reach, reach, reach]);
    expect(save.defaultPrevented).toBe(true);
    remove();
    document.body.innerHTML = '';
  });
});
