import { describe, expect, it } from 'vitest';
import { panelsOnceShown } from './panels-once-shown';

describe('the panels shown so far', () => {
  it.each([
    { shown: [], expected: [] },
    { shown: [null], expected: [] },
    { shown: ['types'], expected: ['types'] },
    { shown: ['types', null], expected: ['types'] },
    { shown: ['types', 'outline', null, 'types'], expected: ['types', 'outline'] },
    { shown: ['properties', 'help', 'diagram-library'], expected: ['properties', 'help', 'diagram-library'] }
  ])('after $shown: $expected', ({ shown, expected }) => {
    const panels = panelsOnceShown();
    let now: ReadonlySet<string> = panels.with(null);
    for (const active of shown) now = panels.with(active);
    expect([...now]).toEqual(expected);
  });

  it('hands out a new set each time, so the page sees a panel added and the set it had stays as it was', () => {
    const panels = panelsOnceShown();
    const first = panels.with('types');
    panels.with('outline');
    expect([...first]).toEqual(['types']);
  });
});
