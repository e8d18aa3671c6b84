import { describe, expect, it, test } from 'vitest';
import { BpmnModdle } from 'bpmn-moddle';
import { buildDefinition, initialValues, validationMessage, type EditorValues } from '$lib/dialogs/type-editor/type-editor';
import { qelModdleExtensions } from '$lib/document/qel-package';
import { requestProblems } from '../../../../tools/signing-service/definition-checks.mjs';
import catalogue from './builtin-catalogue.json';
import { canonicalJson } from './canonical-json.js';
import type { FormField, TypeDefinition } from './type-definition';
import { BPMN_TYPE_CHOICES, ELEMENT_PROPERTIES, TEXT_PROPERTIES, bumpPatchVersion, editorProblem, fieldKeyProblem, slugOf } from './user-type-rules.js';

describe('bumpPatchVersion', () => {
  it.each([
    ['1.0.0', '1.0.1'],
    ['1.0.9', '1.0.10'],
    ['1.0.7-beta', '1.0.8'],
    ['2.3', '2.3'],
    ['1.0.x', '1.0.x'],
    ['1.2.3.4', '1.2.3.4'],
    ['', '']
  ])('%s → %s', (version, bumped) => expect(bumpPatchVersion(version)).toBe(bumped));
});

describe('field keys', () => {
  it.each([
    ['url', 'bpmn:Task', null],
    ['A1', 'bpmn:Task', null],
    ['_private', 'bpmn:Task', null],
    ['a_1', 'bpmn:Task', null],
    ['notes', 'bpmn:Task', null],
    ['name', 'bpmn:StartEvent', null],
    ['systemPrompt', 'bpmn:Task', null],
    ['', 'bpmn:Task', 'is required.'],
    ['   ', 'bpmn:Task', 'is required.'],
    ['a 1', 'bpmn:Task', 'must be alphanumeric/underscore.'],
    [' url', 'bpmn:Task', 'must be alphanumeric/underscore.'],
    ['url ', 'bpmn:Task', 'must be alphanumeric/underscore.'],
    ['a-b', 'bpmn:Task', 'must be alphanumeric/underscore.'],
    ['qel:notes', 'bpmn:Task', 'must be alphanumeric/underscore.'],
    ['größe', 'bpmn:Task', 'must be alphanumeric/underscore.'],
    ['1st', 'bpmn:Task', 'must not begin with a digit.'],
    ['9', 'bpmn:Task', 'must not begin with a digit.'],
    ['xmlns', 'bpmn:Task', 'must not begin with "xml".'],
    ['XMLdata', 'bpmn:Task', 'must not begin with "xml".'],
    ['id', 'bpmn:Task', '"id" names a property the element already has.'],
    ['documentation', 'bpmn:Task', '"documentation" names a property the element already has.'],
    ['extensionElements', 'bpmn:EndEvent', '"extensionElements" names a property the element already has.'],
    ['incoming', 'bpmn:Task', '"incoming" names a property the element already has.'],
    ['outgoing', 'bpmn:ParallelGateway', '"outgoing" names a property the element already has.'],
    ['default', 'bpmn:ExclusiveGateway', '"default" names a property the element already has.'],
    ['default', 'bpmn:ParallelGateway', null],
    ['eventDefinitions', 'bpmn:StartEvent', '"eventDefinitions" names a property the element already has.'],
    ['eventDefinitions', 'bpmn:Task', null],
    ['isInterrupting', 'bpmn:StartEvent', '"isInterrupting" names a property the element already has.'],
    ['stepType', 'bpmn:Task', '"stepType" names a property the element already has.'],
    ['stepType', 'bpmn:EndEvent', '"stepType" names a property the element already has.'],
    ['di', 'bpmn:Task', '"di" names a property the element already has.'],
    ['__proto__', 'bpmn:Task', '"__proto__" names a property the element already has.'],
    ['id', 'bpmn:Unknown', '"id" names a property the element already has.']
  ])('%j on %s → %j', (key, bpmnType, problem) => expect(fieldKeyProblem(key, bpmnType)).toBe(problem));

  it.each([
    [[{ key: 'notes', label: 'Notes', type: 'text' }, { key: 'notes', label: 'More notes', type: 'textarea' }], null],
    [[{ key: 'url', label: 'URL', type: 'text' }, { key: '1st', label: 'First', type: 'text' }], 'Field 2 key must not begin with a digit.'],
    [[{ key: 'incoming', label: 'In', type: 'text' }], 'Field 1 key "incoming" names a property the element already has.'],
    [[{ key: 'url', label: 'URL', type: 'image' }], 'Field 1 type must be one of the listed types.'],
    [[{ key: 'url', label: 'URL', type: 'text', extra: 1 }], 'Field 1 has the unknown member "extra".'],
    [[{ key: 'url', label: 'URL', type: 'select', options: [{ value: 'a', label: 'A' }] }], null],
    [[{ key: 'url', label: 'URL', type: 'select', options: [{ value: 'a', label: 'A', more: [] }] }], 'Field 1 options must be a list of values with labels.']
  ])('rows %j → %j (duplicate keys are allowed)', (rows, message) => {
    expect(editorProblem({ ...initialValues(), name: 'Type', rows })).toBe(message);
  });

  it('the same key on another BPMN type is checked against that type', () => {
    const rows = [{ key: 'isInterrupting', label: 'Interrupting', type: 'boolean' }];
    expect(editorProblem({ ...initialValues(), name: 'Type', bpmnType: 'bpmn:Task', rows })).toBeNull();
    expect(editorProblem({ ...initialValues(), name: 'Type', bpmnType: 'bpmn:StartEvent', rows })).toMatch(/isInterrupting/);
  });
});

// A field may name a text that the element's BPMN type declares only when it holds texts.
const TEXT_REFUSED = (key: string) => `"${key}" names a text of the element: only a text, textarea, code or select field can hold it.`;
const KEY_RULE: [key: string, bpmnType: string, fieldType: string, problem: string | null][] = [
  ['name', 'bpmn:Task', 'text', null],
  ['name', 'bpmn:Task', 'textarea', null],
  ['name', 'bpmn:Task', 'code', null],
  ['name', 'bpmn:Task', 'select', null],
  ['name', 'bpmn:Task', 'number', TEXT_REFUSED('name')],
  ['name', 'bpmn:Task', 'range', TEXT_REFUSED('name')],
  ['name', 'bpmn:Task', 'boolean', TEXT_REFUSED('name')],
  ['name', 'bpmn:Task', 'list', TEXT_REFUSED('name')],
  ['name', 'bpmn:SubProcess', 'number', TEXT_REFUSED('name')],
  ['name', 'bpmn:StartEvent', 'boolean', TEXT_REFUSED('name')],
  ['name', 'bpmn:IntermediateCatchEvent', 'range', TEXT_REFUSED('name')],
  ['name', 'bpmn:ExclusiveGateway', 'number', TEXT_REFUSED('name')],
  ['name', 'bpmn:ParallelGateway', 'text', null],
  ['text', 'bpmn:TextAnnotation', 'number', TEXT_REFUSED('text')],
  ['name', 'bpmn:Group', 'number', null],
  // Keys the BPMN type does not declare, as before: the package's own texts and plain attributes.
  ['notes', 'bpmn:Task', 'boolean', null],
  ['temperature', 'bpmn:Task', 'range', null],
  ['retries', 'bpmn:Task', 'number', null],
  ['flag', 'bpmn:EndEvent', 'boolean', null],
  ['Name', 'bpmn:Task', 'number', null],
  ['incoming', 'bpmn:Task', 'text', '"incoming" names a property the element already has.']
];

describe('a key that names a text of the element', () => {
  it.each(KEY_RULE)('%j on %s for a %s field → %j', (key, bpmnType, fieldType, problem) =>
    expect(fieldKeyProblem(key, bpmnType, fieldType)).toBe(problem)
  );

  it('the editor gives the refusal among its messages, numbered by row', () => {
    const rows = [
      { key: 'url', label: 'URL', type: 'text' },
      { key: 'name', label: 'Count', type: 'number' }
    ];
    expect(editorProblem({ ...initialValues(), name: 'Type', rows })).toBe(`Field 2 key ${TEXT_REFUSED('name')}`);
  });
});

describe('the element properties follow the document schema', () => {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  const moddle: any = new BpmnModdle(qelModdleExtensions());
  type Property = { name: string; type: string; isId?: boolean; isReference?: boolean; isMany?: boolean; ns: { prefix: string; localName: string } };
  const propertiesOf = (bpmnType: string): Property[] => moddle.getElementDescriptor(moddle.getType(bpmnType)).properties;
  // What a form can write: a single text value, neither the id nor a reference.
  const holdsText = (p: Property) => p.type === 'String' && !p.isId && !p.isReference && !p.isMany;

  it.each(Object.keys(ELEMENT_PROPERTIES))('%s', (bpmnType) => {
    const properties = propertiesOf(bpmnType);
    const refused = properties.filter((p) => p.ns.prefix === 'bpmn' && !holdsText(p)).map((p) => p.ns.localName);
    expect(new Set(ELEMENT_PROPERTIES[bpmnType as keyof typeof ELEMENT_PROPERTIES])).toEqual(new Set(refused));
    for (const p of properties) {
      const open = holdsText(p) && p.ns.localName !== 'stepType';
      expect(fieldKeyProblem(p.ns.localName, bpmnType) === null, `${p.ns.prefix}:${p.ns.localName}`).toBe(open);
    }
    const texts = properties.filter((p) => p.ns.prefix === 'bpmn' && holdsText(p)).map((p) => p.ns.localName);
    expect(new Set(TEXT_PROPERTIES[bpmnType as keyof typeof TEXT_PROPERTIES])).toEqual(new Set(texts));
  });

  it('no key of the built-in forms is refused, so their forms never turn read-only', () => {
    const refused = (catalogue as TypeDefinition[]).flatMap((type) =>
      type.form.filter((f) => f.type !== 'key-value' && fieldKeyProblem(f.key, type.bpmnType, f.type) !== null).map((f) => `${type.name}: ${f.key}`)
    );
    expect(refused).toEqual([]);
  });
});

// The service's verdict on a definition and the editor's (could the user have made it in the
// dialog?) agree over a seeded set of definitions near a valid one.
describe('the signing service and the type editor agree', () => {
  const builtinIds = new Set((catalogue as TypeDefinition[]).map((t) => t.id.toLowerCase()));
  const CLIENT_ID = '0b7e4f7a-1c2d-4e3f-9a8b-7c6d5e4f3a2b';
  const serviceSigns = (definition: unknown) => requestProblems({ typeDefinition: definition, clientId: CLIENT_ID }, builtinIds).length === 0;

  const valid = (): Record<string, unknown> => ({
    id: '6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b',
    version: '1.0.0',
    name: 'Web Scraper',
    description: 'Fetches a page',
    category: 'my',
    icon: '🕸',
    colors: { fill: '#F3F4F6', stroke: '#6b7280' },
    bpmnType: 'bpmn:Task',
    stepType: 'web-scraper',
    form: [{ key: 'url', label: 'URL', type: 'text' }],
    license: 'free'
  });

  const isText = (v: unknown): v is string => typeof v === 'string';
  /** The values a user would enter for `d`; null when no entry gives these member types. */
  function valuesFor(d: Record<string, unknown>): EditorValues | null {
    const colors = d.colors as Record<string, unknown> | null;
    if (![d.name, d.description, d.icon, d.bpmnType].every(isText) || !Array.isArray(d.form)) return null;
    if (typeof colors !== 'object' || colors === null || !isText(colors.fill) || !isText(colors.stroke)) return null;
    if (d.stepType !== undefined && !isText(d.stepType)) return null;
    const name = d.name as string;
    const derived = d.stepType === undefined || d.stepType === slugOf(name);
    return {
      name,
      description: d.description as string,
      icon: d.icon as string,
      fill: colors.fill,
      stroke: colors.stroke,
      bpmnType: d.bpmnType as string,
      stepType: derived ? '' : (d.stepType as string),
      rows: d.form as FormField[]
    };
  }
  function editorMakes(d: Record<string, unknown>): boolean {
    const values = valuesFor(d);
    if (!values || validationMessage(values) !== null) return false;
    return canonicalJson(buildDefinition(values, undefined, () => d.id as string)) === canonicalJson(d);
  }

  const row = (changes: Record<string, unknown> = {}) => ({ key: 'url', label: 'URL', type: 'text', ...changes });
  const pools: Record<string, unknown[]> = {
    name: ['Web Scraper', '  Web Scraper', 'Web Scraper ', 'Web\nScraper', 'Web\u0007', 'Tab\there', '', '   ', 'n'.repeat(80), 'n'.repeat(81), 'ÄÖÜ', 'a'.repeat(70), null, 5],
    description: ['', 'text', ' text ', 'two\nlines', null, 'x'.repeat(500)],
    icon: ['?', '🕸', 'ab', 'abc', '', ' a', '\u0000', '\n', 5, 'é'],
    colors: [
      { fill: '#f3f4f6', stroke: '#6B7280' },
      { fill: 'red', stroke: '#000000' },
      { fill: 'transparent', stroke: '#000000' },
      { fill: '#fff', stroke: '#000000' },
      { fill: 1, stroke: '#000000' },
      { fill: '#000000', stroke: '#000000', extra: '#000000' },
      { fill: '#000000' },
      null,
      []
    ],
    bpmnType: ['bpmn:Task', 'bpmn:StartEvent', 'bpmn:ExclusiveGateway', 'bpmn:ParallelGateway', 'bpmn:IntermediateThrowEvent', 'bpmn:Process', 'bpmn:TextAnnotation', '', null],
    stepType: [undefined, 'web-scraper', 'other', '', ' web', 'Web', 'a'.repeat(50), 'a'.repeat(51), 'a'.repeat(70), 'a_b', null],
    form: [
      [],
      [row(), row({ key: 'notes' })],
      [row(), row()],
      [row({ key: '1st' })],
      [row({ key: ' url' })],
      [row({ key: 'id' })],
      [row({ key: 'incoming' })],
      [row({ key: 'default' })],
      [row({ key: 'stepType' })],
      [row({ key: 'xmlns' })],
      [row({ key: 'isInterrupting', type: 'boolean' })],
      [row({ key: 'name' })],
      [row({ key: 'name', type: 'number' })],
      [row({ key: 'name', type: 'boolean' }), row({ key: 'flag', type: 'boolean' })],
      [row({ label: '  ' })],
      [row({ type: 'image' })],
      [row({ type: 'list' })],
      [row({ type: 'select', options: [{ value: 'a', label: 'A' }] })],
      [row({ type: 'select', options: [{ value: 1, label: 'A' }] })],
      [row({ hint: 'shown under the label', rows: 3 })],
      [row({ hint: 5 })],
      [row({ nested: { deeper: [[]] } })],
      Array.from({ length: 20 }, (_, i) => row({ key: `k${i}` })),
      Array.from({ length: 21 }, (_, i) => row({ key: `k${i}` })),
      'not a list'
    ],
    category: ['my', 'ai'],
    license: ['free', 'paid'],
    signature: ['x']
  };

  test.each(KEY_RULE.filter(([, bpmnType]) => BPMN_TYPE_CHOICES.some((choice) => choice.value === bpmnType)))(
    'over the key rule: %j on %s for a %s field',
    (key, bpmnType, type, problem) => {
      const d = { ...valid(), bpmnType, form: [row({ key, type })] };
      expect(serviceSigns(d)).toBe(problem === null);
      expect(editorMakes(d)).toBe(problem === null);
      if (problem) expect(requestProblems({ typeDefinition: d, clientId: CLIENT_ID }, builtinIds)).toEqual([`Field 1 key ${problem}`]);
    }
  );

  test('over seeded definitions, the service signs exactly what the editor can make', () => {
    let seed = 20261217;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const pick = <T,>(list: T[]): T => list[Math.floor(random() * list.length)];
    const verdicts = { signed: 0, refused: 0 };
    for (let round = 0; round < 600; round++) {
      const d = valid();
      for (let n = 1 + Math.floor(random() * 3); n > 0; n--) {
        const member = pick(Object.keys(pools));
        const value = pick(pools[member]);
        if (value === undefined) delete d[member];
        else d[member] = structuredClone(value);
      }
      const signs = serviceSigns(d);
      expect(signs, `round ${round}: ${JSON.stringify(d)}`).toBe(editorMakes(d));
      verdicts[signs ? 'signed' : 'refused']++;
    }
    // The set reaches both verdicts.
    expect(verdicts.signed).toBeGreaterThan(50);
    expect(verdicts.refused).toBeGreaterThan(50);
  });

  test('whatever the editor accepts, the service signs', () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const pick = <T,>(list: T[]): T => list[Math.floor(random() * list.length)];
    const texts = (list: unknown[]) => list.filter(isText);
    for (let round = 0; round < 300; round++) {
      const values: EditorValues = {
        ...initialValues(),
        name: pick(texts(pools.name)),
        description: pick(texts(pools.description)),
        icon: pick(texts(pools.icon)),
        bpmnType: pick(texts(pools.bpmnType)),
        stepType: pick(['', ' ', 'typed', 'a'.repeat(50), 'Web']),
        rows: structuredClone(pick(pools.form.filter(Array.isArray))) as FormField[]
      };
      if (validationMessage(values) !== null) continue;
      const made = buildDefinition(values, undefined, () => '6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b');
      expect(requestProblems({ typeDefinition: made, clientId: CLIENT_ID }, builtinIds), JSON.stringify(values)).toEqual([]);
    }
  });
});
