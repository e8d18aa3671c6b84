import { describe, expect, test } from 'vitest';
import catalogueJson from '$lib/types/builtin-catalogue.json';
import type { TypeDefinition } from '$lib/types/type-definition';
import { helpEntries } from './help-entries';
import { STEP_TYPE_KEYS } from './help-key';

const catalogue = catalogueJson as Omit<TypeDefinition, 'signature'>[];

// Every key in table order, with its icon, title and the labels of its field notes.
const TABLE: [string, string, string, string[]][] = [
  ['workflow', '⬡', 'Diagram', ['Name', 'Version', 'Description']],
  ['step', '□', 'Task', ['Name', 'Description']],
  ['context', '◎', 'Context', ['Name', 'Source', 'Format', 'Scope', 'Content', 'Notes']],
  ['dependency', '⊞', 'Dependency', ['Name', 'Package', 'Version', 'Type', 'License', 'Purpose', 'Notes']],
  ['issue', '✕', 'Issue', ['Title', 'Type', 'Severity', 'Status', 'Steps to Reproduce', 'Expected', 'Actual', 'Assignee', 'Notes']],
  ['model', '▦', 'Model', ['Name', 'Format', 'Description', 'Properties']],
  ['rule', '≡', 'Rule', ['Name', 'Scope', 'Priority', 'Enforcement', 'Rule']],
  ['persona', '◉', 'Persona', ['Name', 'Role', 'Age Range', 'Goals', 'Frustrations', 'Behaviours', 'Quote', 'Notes']],
  ['skill', '✦', 'Skill', ['Name', 'Description', 'Trigger', 'Examples']],
  ['story', '✎', 'Story', ['Title', 'Persona', 'Story', 'Priority', 'Status', 'Acceptance Criteria', 'Story Points']],
  ['test', '✓', 'Test', ['Name', 'Type', 'Status', 'Steps', 'Expected Result', 'Actual Result', 'Notes']],
  ['tool', '⚙', 'Tool', ['Name', 'Description', 'Language', 'Parameters', 'Returns', 'Code']],
  ['group', '▣', 'Group', ['Name', 'Description']],
  ['connection', '→', 'Connection', ['Name']],
  ['start-none', '◉', 'Start', ['Name', 'Description']],
  ['start-message', '✉', 'Message Start', ['Name', 'Message', 'Description']],
  ['start-timer', '◷', 'Timer Start', ['Name', 'Timer', 'Description']],
  ['start-conditional', '≋', 'Conditional Start', ['Name', 'Condition', 'Description']],
  ['start-signal', '△', 'Signal Start', ['Name', 'Signal', 'Description']],
  ['end', '◉', 'End Event', ['Name']],
  ['intermediate-none', '◎', 'Intermediate Event', ['Name', 'Description']],
  ['intermediate-message-catch', '✉', 'Message Catch', ['Name', 'Message', 'Description']],
  ['intermediate-message-throw', '✉', 'Message Throw', ['Name', 'Message', 'Description']],
  ['intermediate-timer', '◷', 'Timer', ['Name', 'Timer', 'Description']],
  ['intermediate-signal-catch', '△', 'Signal Catch', ['Name', 'Signal', 'Description']],
  ['intermediate-signal-throw', '△', 'Signal Throw', ['Name', 'Signal', 'Description']],
  ['annotation', '✎', 'Text Annotation', ['Text']],
  ['association', '—', 'Association', []],
  ['label', '\u{1D413}', 'Label', []],
  ['datastore', '⊞', 'Data Store', ['Name']],
  ['dataoutput', '→', 'Data Output Association', []],
  ['groupcategory', '▣', 'Group', ['Name', 'Description']],
  ['exclusive-gateway', '✕', 'Decision', ['Name', 'Description']],
  ['parallel-gateway', '+', 'Parallel', ['Name', 'Description']],
  ['risk', '⚠', 'Risk', ['Name', 'Probability', 'Impact', 'Mitigation Strategy', 'Owner', 'Notes']],
  ['decision-record', '⚖', 'Decision Record', ['Title', 'Status', 'Context', 'Decision', 'Consequences', 'Notes']],
  ['kpi', '◈', 'KPI', ['Name', 'Target Value', 'Unit', 'Formula / Calculation', 'Reporting Frequency', 'Owner', 'Description']],
  [
    'api-endpoint',
    '⇄',
    'API Endpoint',
    ['Name', 'Service', 'HTTP Method', 'Path', 'Status Code', 'Auth', 'Request Schema', 'Response Schema', 'Description']
  ],
  ['prompt', '»', 'Prompt', ['Name', 'System Message', 'User Message', 'Output Format', 'Model', 'Temperature', 'Notes']],
  ['objective', '◎', 'Objective', ['Name', 'Status', 'Timeframe', 'Key Results', 'Owner', 'Notes']],
  ['stakeholder', '◉', 'Stakeholder', ['Name', 'Interest', 'Influence', 'Engagement Strategy', 'Notes']],
  ['requirement', '◆', 'Requirement', ['Name', 'Priority', 'Status', 'Source', 'Acceptance Criteria', 'Notes']],
  ['assumption', '?', 'Assumption', ['Name', 'Status', 'Basis', 'If Wrong', 'Owner', 'Notes']],
  ['feature', '★', 'Feature', ['Name', 'Status', 'Value Statement', 'Acceptance Criteria', 'Owner', 'Notes']],
  ['epic', '◈', 'Epic', ['Name', 'Status', 'Strategic Theme', 'Goal', 'Owner', 'Notes']],
  ['journey', '→', 'Journey', ['Name', 'Persona', 'Goal', 'Steps', 'Pain Points', 'Opportunities', 'Notes']],
  ['experiment', '⚗', 'Experiment', ['Name', 'Status', 'Hypothesis', 'Audience', 'Success Metric', 'Result', 'Notes']],
  ['service', '⬡', 'Service', ['Name', 'Base URL', 'Version', 'Auth', 'Description']],
  ['component', '▣', 'Component', ['Name', 'Type', 'Props / Interface', 'Description']],
  ['database', '⬢', 'Database', ['Name', 'Engine', 'Host', 'Schema', 'Access Pattern', 'Notes']],
  ['event', '⚡', 'Event', ['Event Name', 'Producer', 'Consumers', 'Broker', 'Payload Schema', 'Notes']]
];

test('the table holds the 51 keys in order, each with its icon, title and note labels', () => {
  expect(Object.keys(helpEntries)).toEqual(TABLE.map(([key]) => key));
  for (const [key, icon, title, labels] of TABLE) {
    const entry = helpEntries[key];
    expect({ key, icon: entry.icon, title: entry.title, labels: entry.fields.map((f) => f.label) }).toEqual({
      key,
      icon,
      title,
      labels
    });
  }
});

describe('a step type’s entry notes the fields of its form, label for label, in form order', () => {
  const forms = new Map(catalogue.filter((t) => t.stepType).map((t) => [t.stepType!, t.form]));
  test.each(STEP_TYPE_KEYS.map((key) => [key]))('%s', (key) => {
    const form = forms.get(key);
    expect(form, `no built-in type with step type ${key}`).toBeDefined();
    expect(helpEntries[key].fields.map((f) => f.label)).toEqual(form!.map((field) => field.label));
  });
});

test('every entry and every note says something, in whole sentences', () => {
  for (const [key, entry] of Object.entries(helpEntries)) {
    for (const text of [entry.description, ...entry.fields.map((f) => f.description)]) {
      expect(text, key).toMatch(/^\S.*[.)]$/s);
      expect(text, key).not.toMatch(/\s{2}|\s$/);
    }
  }
});

test('a drop-down field’s note names every choice as the form shows it', () => {
  const mentioned = (key: string, label: string) => helpEntries[key].fields.find((f) => f.label === label)!.description;
  for (const type of catalogue.filter((t) => STEP_TYPE_KEYS.includes(t.stepType ?? ''))) {
    for (const field of type.form.filter((f) => f.type === 'select')) {
      const text = mentioned(type.stepType!, field.label);
      for (const option of field.options ?? []) {
        expect.soft(text, `${type.stepType} ${field.label}`).toContain(option.label.split(' — ')[0]);
      }
    }
  }
});
