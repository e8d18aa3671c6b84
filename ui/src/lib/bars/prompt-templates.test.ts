import { describe, expect, test } from 'vitest';
import { MODEL_GUIDE_URL } from '$lib/app/page-settings';
import { PROMPT_TEMPLATES, assemblePrompt, fieldWidthOf, segmentsOf, startsGroup } from './prompt-templates';

test('the model guide is a secure address of "/llms.txt"', () => {
  const url = new URL(MODEL_GUIDE_URL);
  expect([url.protocol, url.pathname]).toEqual(['https:', '/llms.txt']);
});

test('the seven templates, each copied exactly as written and with nothing appended', () => {
  const copied = PROMPT_TEMPLATES.map((t) => [t.group, t.label, assemblePrompt(segmentsOf(t.template), {})]);
  const using = `Using ${MODEL_GUIDE_URL}, `;
  expect(copied).toEqual([
    ['Diagram', 'Diagram a document', `${using}read the attached document and create a .qel file that diagrams its key structure, processes, or knowledge`],
    ['Diagram', 'Diagram a PDF', `${using}read the attached PDF and create a .qel file that diagrams its key concepts, processes, or structure`],
    ['Diagram', 'Diagram this codebase', `${using}read the attached code and create a .qel file that diagrams its architecture, components, and data flows`],
    ['Refine', 'Update existing .qel', `${using}update the attached .qel file`],
    ['Refine', 'Execute workflow', `${using}execute the attached .qel workflow`],
    ['Refine', 'Explain this workflow', `${using}read the attached .qel file and explain what it does in plain English`],
    ['Refine', 'Improve this workflow', `${using}read the attached .qel file, suggest improvements to its structure, completeness, and clarity, then produce an updated version`]
  ]);
  for (const t of PROMPT_TEMPLATES) expect(segmentsOf(t.template)).toEqual([{ kind: 'text', text: t.template }]);
});

test('a group heading goes before the first template of each group', () => {
  const headed = PROMPT_TEMPLATES.flatMap((t, i) => (startsGroup(PROMPT_TEMPLATES, i) ? [t.label] : []));
  expect(headed).toEqual(['Diagram a document', 'Update existing .qel']);
});

describe('placeholders', () => {
  test.each([
    ['Summarise {topic} for {audience}.', [
      { kind: 'text', text: 'Summarise ' }, { kind: 'field', name: 'topic' },
      { kind: 'text', text: ' for ' }, { kind: 'field', name: 'audience' }, { kind: 'text', text: '.' }
    ]],
    ['{a}{b}', [{ kind: 'field', name: 'a' }, { kind: 'field', name: 'b' }]],
    ['empty {} braces', [{ kind: 'text', text: 'empty {} braces' }]],
    ['open {brace only', [{ kind: 'text', text: 'open {brace only' }]],
    ['', []]
  ])('%j splits into its segments', (template, expected) => {
    expect(segmentsOf(template)).toEqual(expected);
  });

  test.each([
    [{}, 'Write {topic} about {topic}'],
    [{ topic: '' }, 'Write {topic} about {topic}'],
    [{ topic: '   ' }, 'Write {topic} about {topic}'],
    [{ topic: ' word ' }, 'Write word about word'],
    [{ constructor: 'x' }, 'Write {topic} about {topic}']
  ])('with values %j the prompt is %j', (values, expected) => {
    expect(assemblePrompt(segmentsOf('Write {topic} about {topic}'), values)).toBe(expected);
  });

  test.each([['id', 6], ['audience', 8], ['', 6]])('the box for %j is %i characters wide', (name, width) => {
    expect(fieldWidthOf(name)).toBe(width);
  });
});
