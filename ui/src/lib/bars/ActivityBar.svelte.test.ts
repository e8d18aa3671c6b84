import { get } from 'svelte/store';
import { expect, test } from 'vitest';
import { createAppStore } from '$lib/state/app-store';
import { click, render } from './bars-fixture';
import ActivityBar from './ActivityBar.svelte';

const titles = ['Properties (⌘\\)', 'Types', 'Library', 'Outline', 'Help (⌘⇧L)', 'Getting started'];

test('six buttons in a landmark; each calls its own callback; the flags mark the active one', () => {
  const calls: string[] = [];
  const callback = (name: string) => () => calls.push(name);
  const bar = render(ActivityBar, {
    outlineVisible: true,
    ontogglePanel: callback('panel'),
    ontoggleTypes: callback('types'),
    ontoggleDiagramLibrary: callback('diagram-library'),
    ontoggleOutline: callback('outline'),
    ontoggleHelp: callback('help'),
    onshowguide: callback('guide')
  });
  const nav = bar.querySelector('nav')!;
  expect(nav.getAttribute('aria-label')).toBe('Panel toggles');
  const buttons = [...nav.querySelectorAll('button')];
  expect(buttons.map((b) => [b.textContent, b.dataset.tip])).toEqual(
    ['☰', '#', '◫', '◈', '?', '✦'].map((glyph, i) => [glyph, titles[i]])
  );
  expect(buttons.map((b) => b.classList.contains('active'))).toEqual([false, false, false, true, false, false]);
  buttons.forEach((b) => click(b));
  expect(calls).toEqual(['panel', 'types', 'diagram-library', 'outline', 'help', 'guide']);
});

test('with the app store behind it: another button switches the panel, the active one closes it, and it is stored', () => {
  const stored = new Map<string, string>();
  const storage = { getItem: (k: string) => stored.get(k) ?? null, setItem: (k: string, v: string) => void stored.set(k, v), removeItem: (k: string) => void stored.delete(k) };
  const store = createAppStore(storage);
  const bar = render(ActivityBar, { ontoggleTypes: store.toggleTypes, ontoggleOutline: store.toggleOutline });
  const [, types, , outline] = bar.querySelectorAll('button');
  click(types);
  click(outline);
  expect(get(store).activePanel).toBe('outline');
  expect(get(createAppStore(storage)).activePanel).toBe('outline');
  click(outline);
  expect(get(store).activePanel).toBeNull();
});
