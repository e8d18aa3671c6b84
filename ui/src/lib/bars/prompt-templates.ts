// The ready-made prompts of the builder, and how a template with placeholders becomes a prompt.
import { MODEL_GUIDE_URL } from '$lib/app/page-settings';

export interface PromptTemplate {
  group: string;
  label: string;
  template: string;
}

export type Segment = { kind: 'text'; text: string } | { kind: 'field'; name: string };

const using = (rest: string) => `Using ${MODEL_GUIDE_URL}, ${rest}`;

export const PROMPT_TEMPLATES: readonly PromptTemplate[] = [
  { group: 'Diagram', label: 'Diagram a document', template: using('read the attached document and create a .qel file that diagrams its key structure, processes, or knowledge') },
  { group: 'Diagram', label: 'Diagram a PDF', template: using('read the attached PDF and create a .qel file that diagrams its key concepts, processes, or structure') },
  { group: 'Diagram', label: 'Diagram this codebase', template: using('read the attached code and create a .qel file that diagrams its architecture, components, and data flows') },
  { group: 'Refine', label: 'Update existing .qel', template: using('update the attached .qel file') },
  { group: 'Refine', label: 'Execute workflow', template: using('execute the attached .qel workflow') },
  { group: 'Refine', label: 'Explain this workflow', template: using('read the attached .qel file and explain what it does in plain English') },
  { group: 'Refine', label: 'Improve this workflow', template: using('read the attached .qel file, suggest improvements to its structure, completeness, and clarity, then produce an updated version') }
];

/** Text between placeholders and the names inside `{…}`, in order; empty text is dropped. */
export function segmentsOf(template: string): Segment[] {
  const segments: Segment[] = [];
  let last = 0;
  for (const match of template.matchAll(/\{([^}]+)\}/g)) {
    if (match.index > last) segments.push({ kind: 'text', text: template.slice(last, match.index) });
    segments.push({ kind: 'field', name: match[1] });
    last = match.index + match[0].length;
  }
  if (last < template.length) segments.push({ kind: 'text', text: template.slice(last) });
  return segments;
}

/** The prompt to copy: each field's trimmed value, or its placeholder while that is empty. */
export function assemblePrompt(segments: readonly Segment[], values: Readonly<Record<string, string>>): string {
  return segments
    .map((segment) => {
      if (segment.kind === 'text') return segment.text;
      const value = (Object.hasOwn(values, segment.name) ? values[segment.name] : '').trim();
      return value || `{${segment.name}}`;
    })
    .join('');
}

/** The visible width of a field's box, in characters. */
export const fieldWidthOf = (name: string) => Math.max(name.length, 6);

/** Whether a group heading goes before template `i`. */
export const startsGroup = (templates: readonly PromptTemplate[], i: number) => i === 0 || templates[i - 1].group !== templates[i].group;
