import { describe, expect, it, vi } from 'vitest';
import { SigningError } from '$lib/types/signing-client';
import { UserTypeStorageError } from '$lib/types/user-type-storage';
import type { TypeDefinition } from '$lib/types/type-definition';
import { effectiveStepType } from '$lib/types/user-type-rules.js';
import { buildDefinition, initialValues, newRow, saveType, validationMessage, type EditorValues } from './type-editor';

const values = (changes: Partial<EditorValues> = {}): EditorValues => ({ ...initialValues(), name: 'Web Scraper', ...changes });
const row = (key: string, label = 'Label') => ({ ...newRow(), key, label });

describe('effective step type', () => {
  it.each([
    ['  Web Scraper  ', '', 'web-scraper'],
    ['My Custom Type!', '', 'my-custom-type'],
    ['Ärger', '', 'rger'],
    ['ÄÖÜ', '', ''],
    ['Name', '  typed  ', 'typed'],
    ['A'.repeat(80), '', 'a'.repeat(80)]
  ])('name %j, step type %j → %j', (name, stepType, expected) => expect(effectiveStepType({ name, stepType })).toBe(expected));
});

describe('validation, first failing rule only', () => {
  it.each([
    [{ name: '   ' }, 'Name is required.'],
    [{ name: 'n'.repeat(81) }, 'Name must be 80 characters or fewer.'],
    [{ name: `  ${'n'.repeat(80)}  ` }, null],
    [{ stepType: ' lead' }, 'Step type must be lowercase letters, numbers, and hyphens only.'],
    [{ stepType: 'Capital' }, 'Step type must be lowercase letters, numbers, and hyphens only.'],
    [{ stepType: 'a'.repeat(51) }, 'Step type must be 50 characters or fewer.'],
    [{ stepType: 'a'.repeat(50) }, null],
    [{ name: '', stepType: 'Capital' }, 'Name is required.'],
    [{ rows: Array.from({ length: 21 }, (_, i) => row(`k${i}`)) }, 'A type can have at most 20 form fields.'],
    [{ rows: [row('a_1'), row('a 1')] }, 'Field 2 key must be alphanumeric/underscore.'],
    [{ rows: [row('a'), row('  ')] }, 'Field 2 key is required.'],
    [{ rows: [row('a', '   ')] }, 'Field 1 label is required.'],
    [{ rows: [row('same'), row('same')] }, null]
  ])('%j → %j', (changes, message) => expect(validationMessage(values(changes))).toBe(message));
});

describe('the definition built', () => {
  const existing = { id: 'id-1', version: '1.0.9', signature: 'old', form: [{ key: 'a', label: 'A', type: 'select', options: [{ value: 'x', label: 'X' }] }], colors: { fill: '#000000', stroke: '#ffffff' }, name: 'Old', description: 'd', icon: '', bpmnType: 'bpmn:Task', category: 'my', license: 'free' } as unknown as TypeDefinition;

  it('a new type: trimmed texts, a fresh id, version 1.0.0, members in order, no empty step type', () => {
    const made = buildDefinition(values({ name: '  ÄÖÜ  ', description: ' text ', icon: '  ' }), undefined, () => 'new-id');
    expect(Object.keys(made)).toEqual(['id', 'version', 'name', 'description', 'category', 'icon', 'colors', 'bpmnType', 'form', 'license']);
    expect(made).toMatchObject({ id: 'new-id', version: '1.0.0', name: 'ÄÖÜ', description: 'text', icon: '?', category: 'my', license: 'free' });
  });

  it('an edited type keeps its id, bumps the patch version, keeps hidden row members and drops the signature', () => {
    const made = buildDefinition(initialValues(existing), existing, () => 'unused');
    expect(made).toMatchObject({ id: 'id-1', version: '1.0.10', icon: '?' });
    expect(made.form).toEqual(existing.form);
    expect(made).not.toHaveProperty('signature');
  });
});

describe('saveType', () => {
  const services = (overrides: Record<string, unknown> = {}) => ({
    sign: vi.fn(async () => 'sig'),
    verify: vi.fn(async () => true),
    store: { add: vi.fn(), update: vi.fn() },
    registry: { registerUserType: vi.fn(async () => {}), unregisterUserType: vi.fn() },
    uuid: () => 'new-id',
    ...overrides
  });

  it('signs, verifies, stores and registers a new type', async () => {
    const s = services();
    expect(await saveType(values(), undefined, s)).toBeNull();
    expect(s.store.add).toHaveBeenCalledWith(expect.objectContaining({ id: 'new-id', signature: 'sig' }));
    expect(s.registry.registerUserType).toHaveBeenCalledWith(expect.objectContaining({ signature: 'sig' }));
  });

  it('an edit updates in place and unregisters the old definition first', async () => {
    const s = services();
    const existing = { ...buildDefinition(values(), undefined, () => 'id-1'), signature: 'old' } as TypeDefinition;
    expect(await saveType(values({ name: 'Renamed' }), existing, s)).toBeNull();
    expect(s.store.update).toHaveBeenCalledWith(expect.objectContaining({ id: 'id-1', version: '1.0.1', name: 'Renamed' }));
    expect(s.registry.unregisterUserType).toHaveBeenCalledWith('id-1');
  });

  it.each([
    ['invalid values: nothing is sent', values({ name: '' }), {}, { message: 'Name is required.', details: [] }],
    ['a refusal with details', values(), { sign: async () => { throw new SigningError('Bad', 422, ['a', 'b']); } }, { message: 'Bad', details: ['a', 'b'] }],
    ['a signature that does not verify', values(), { verify: async () => false }, { message: 'TypeDefinition "Web Scraper" (new-id) has an invalid or missing signature. Type rejected.', details: [] }],
    ['storage refusing the write', values(), { store: { add: () => { throw new UserTypeStorageError('The type could not be saved: the local storage refused it.'); }, update: vi.fn() } }, { message: 'The type could not be saved: the local storage refused it.', details: [] }],
    ['an error without a message', values(), { sign: async () => { throw new Error(''); } }, { message: 'An unexpected error occurred.', details: [] }]
  ])('%s', async (_, input, overrides, failure) => {
    const s = services(overrides);
    expect(await saveType(input, undefined, s)).toEqual(failure);
    expect(s.registry.registerUserType).not.toHaveBeenCalled();
    if (failure.message === 'Name is required.') expect(s.sign).not.toHaveBeenCalled();
  });
});
