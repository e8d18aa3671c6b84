import { expect, test, vi } from 'vitest';
import { click, render } from './bars-fixture';
import { assemblePrompt, segmentsOf } from './prompt-templates';
import PromptBuilder from './PromptBuilder.svelte';

test('a template with placeholders shows a box per field, sized to its name, whose value goes into the copy', () => {
  const template = 'Diagram {topic} for {id}, then {topic} again';
  const card = { group: 'Test', label: 'Fields', template, segments: segmentsOf(template) };
  const values: Record<string, Record<string, string>> = $state({ Fields: {} });
  const oncopy = vi.fn((c: typeof card) => assemblePrompt(c.segments, values[c.label]));
  const builder = render(PromptBuilder, { cards: [card], values, expanded: 'Fields', copied: null, place: { top: 0, left: 0 }, oncopy });

  const boxes = [...builder.querySelectorAll('input')];
  expect(boxes.map((b) => [b.placeholder, b.size])).toEqual([['topic', 6], ['id', 6], ['topic', 6]]);
  expect(builder.querySelector('.template-text')!.textContent!.replace(/\s+/g, ' ')).toBe('Diagram for , then again');
  boxes[0].value = '  the brief ';
  boxes[0].dispatchEvent(new Event('input', { bubbles: true }));
  click(builder.querySelector('.copy')!);
  expect(oncopy.mock.results[0].value).toBe('Diagram the brief for {id}, then the brief again');
});
