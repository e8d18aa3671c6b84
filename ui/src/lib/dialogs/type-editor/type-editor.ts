// The type editor: its starting values, the definition it builds and saves. What a type may
// hold is decided in the rules it shares with the signing service.
import type { FormField, TypeDefinition } from '$lib/types/type-definition';
import { rejectionMessage } from '$lib/types/type-registry';
import { SigningError, type UnsignedDefinition } from '$lib/types/signing-client';
import { saveUserType, type UserTypeSaving } from '$lib/types/user-types';
import { bumpPatchVersion, editorProblem, effectiveStepType } from '$lib/types/user-type-rules.js';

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

/** The first rule the values break, or null. */
export const validationMessage: (values: EditorValues) => string | null = editorProblem;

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

export interface SaveServices extends UserTypeSaving {
  sign(definition: UnsignedDefinition): Promise<string>;
  verify(definition: unknown): Promise<boolean>;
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
    await saveUserType(services, signed, existing !== undefined);
    return null;
  } catch (error) {
    if (error instanceof SigningError) return { message: error.message, details: error.details ?? [] };
    const message = error instanceof Error && error.message ? error.message : 'An unexpected error occurred.';
    return { message, details: [] };
  }
}
