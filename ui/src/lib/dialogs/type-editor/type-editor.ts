// The type editor's rules: its starting values, the effective step type, validation and the
// definition it builds and saves.
import type { FormField, TypeDefinition } from '$lib/types/type-definition';
import { rejectionMessage } from '$lib/types/type-registry';
import { bumpPatchVersion } from '$lib/types/user-type-storage';
import { SigningError, type UnsignedDefinition } from '$lib/types/signing-client';

export const NAME_LIMIT = 80;
export const ICON_LIMIT = 2;
export const STEP_TYPE_LIMIT = 50;
export const FIELD_LIMIT = 20;

export const BPMN_TYPE_CHOICES = [
  { label: 'Task', value: 'bpmn:Task' },
  { label: 'Sub-Process', value: 'bpmn:SubProcess' },
  { label: 'Start Event', value: 'bpmn:StartEvent' },
  { label: 'End Event', value: 'bpmn:EndEvent' },
  { label: 'Intermediate Catch Event', value: 'bpmn:IntermediateCatchEvent' },
  { label: 'Intermediate Throw Event', value: 'bpmn:IntermediateThrowEvent' },
  { label: 'Exclusive Gateway', value: 'bpmn:ExclusiveGateway' },
  { label: 'Parallel Gateway', value: 'bpmn:ParallelGateway' }
] as const;

export const FIELD_TYPE_CHOICES = [
  { label: 'Text', value: 'text' },
  { label: 'Textarea', value: 'textarea' },
  { label: 'Code', value: 'code' },
  { label: 'Select', value: 'select' },
  { label: 'Number', value: 'number' },
  { label: 'Range', value: 'range' },
  { label: 'Boolean', value: 'boolean' },
  { label: 'List', value: 'list' }
] as const;

export interface EditorValues {
  name: string;
  description: string;
  icon: string;
  fill: string;
  stroke: string;
  bpmnType: string;
  stepType: string;
  rows: FormField[];
}

export function initialValues(existing?: TypeDefinition): EditorValues {
  if (!existing) {
    return { name: '', description: '', icon: '?', fill: '#F3F4F6', stroke: '#6B7280', bpmnType: 'bpmn:Task', stepType: '', rows: [] };
  }
  return {
    name: existing.name,
    description: existing.description,
    icon: existing.icon || '?',
    fill: existing.colors.fill,
    stroke: existing.colors.stroke,
    bpmnType: existing.bpmnType,
    stepType: existing.stepType ?? '',
    rows: structuredClone(existing.form)
  };
}

export const newRow = (): FormField => ({ key: '', label: '', type: 'text' });

/** "My Custom Type!" → "my-custom-type"; "Ärger" → "rger". */
export function slugOf(name: string): string {
  return name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '');
}

export function effectiveStepType(values: Pick<EditorValues, 'name' | 'stepType'>): string {
  return values.stepType.trim() || slugOf(values.name);
}

/** The first rule the values break, or null. */
export function validationMessage(values: EditorValues): string | null {
  const name = values.name.trim();
  if (name === '') return 'Name is required.';
  if (name.length > NAME_LIMIT) return `Name must be ${NAME_LIMIT} characters or fewer.`;
  if (values.stepType !== '') {
    if (!/^[a-z0-9-]+$/.test(values.stepType)) return 'Step type must be lowercase letters, numbers, and hyphens only.';
    if (values.stepType.length > STEP_TYPE_LIMIT) return `Step type must be ${STEP_TYPE_LIMIT} characters or fewer.`;
  }
  if (values.rows.length > FIELD_LIMIT) return `A type can have at most ${FIELD_LIMIT} form fields.`;
  for (const [i, row] of values.rows.entries()) {
    const n = i + 1;
    if (row.key.trim() === '') return `Field ${n} key is required.`;
    if (!/^[A-Za-z0-9_]+$/.test(row.key)) return `Field ${n} key must be alphanumeric/underscore.`;
    if (row.label.trim() === '') return `Field ${n} label is required.`;
  }
  return null;
}

export function buildDefinition(values: EditorValues, existing: TypeDefinition | undefined, uuid: () => string): UnsignedDefinition {
  const stepType = effectiveStepType(values);
  return {
    id: existing?.id ?? uuid(),
    version: existing ? bumpPatchVersion(existing.version) : '1.0.0',
    name: values.name.trim(),
    description: values.description.trim(),
    category: 'my',
    icon: values.icon.trim() || '?',
    colors: { fill: values.fill, stroke: values.stroke },
    bpmnType: values.bpmnType,
    ...(stepType ? { stepType } : {}),
    form: values.rows,
    license: 'free'
  };
}

export interface SaveFailure {
  message: string;
  details: string[];
}

export interface SaveServices {
  sign(definition: UnsignedDefinition): Promise<string>;
  verify(definition: unknown): Promise<boolean>;
  store: { add(definition: TypeDefinition): void; update(definition: TypeDefinition): void };
  registry: { registerUserType(definition: unknown): Promise<void>; unregisterUserType(id: string): void };
  uuid?: () => string;
}

/** Signs, verifies, stores and registers; returns null on success, else what the dialog shows. */
export async function saveType(values: EditorValues, existing: TypeDefinition | undefined, services: SaveServices): Promise<SaveFailure | null> {
  const invalid = validationMessage(values);
  if (invalid) return { message: invalid, details: [] };
  try {
    const unsigned = buildDefinition(values, existing, services.uuid ?? (() => crypto.randomUUID()));
    const signed: TypeDefinition = { ...unsigned, signature: await services.sign(unsigned) };
    if (!(await services.verify(signed))) throw new Error(rejectionMessage(signed));
    if (existing) {
      services.store.update(signed);
      services.registry.unregisterUserType(signed.id);
    } else services.store.add(signed);
    await services.registry.registerUserType(signed);
    return null;
  } catch (error) {
    if (error instanceof SigningError) return { message: error.message, details: error.details ?? [] };
    const message = error instanceof Error && error.message ? error.message : 'An unexpected error occurred.';
    return { message, details: [] };
  }
}
