// Where a type form's values live: one attribute of the element's business object per field.
import type { FieldValue } from '$lib/fields/field-values';
import type { DiagramElement } from '$lib/document/model-types';
import type { FormField } from '$lib/types/type-definition';
import { isWritableKey } from '$lib/types/user-type-rules.js';
import type { DocumentWriters } from '$lib/canvas/diagram-calls';

/** The field types a form shows; any other (such as "list") shows nothing and is never written. */
export const SHOWN_FIELD_TYPES = new Set([
  'text', 'textarea', 'code', 'select', 'number', 'range', 'boolean', 'model-selector', 'key-value', 'image'
]);

/** Fields whose value is one attribute (every shown type but "key-value"). */
export function attributeFields(form: readonly FormField[]): FormField[] {
  return form.filter((field) => SHOWN_FIELD_TYPES.has(field.type) && field.type !== 'key-value');
}

/**
 * Whether the form may write `key` on `element` (from a field of `fieldType`, when given). A type stored before
 * the key rules may carry a key that is no attribute name, that names the element's own property
 * (`incoming`, `id`) or that gives its name to a number or a switch: that field is shown
 * read-only and never written.
 */
export function isWritable(element: DiagramElement | null, key: string, fieldType?: string): boolean {
  return isWritableKey(key, element?.type, fieldType);
}

function attributeValue(raw: unknown): FieldValue {
  if (typeof raw === 'string' || typeof raw === 'boolean') return raw;
  if (typeof raw === 'number') return Number.isFinite(raw) ? raw : String(raw);
  return '';
}

/** Each attribute field's value: the attribute named by its key, the empty text when absent. */
export function readFormValues(element: DiagramElement | null, form: readonly FormField[]): Record<string, FieldValue> {
  const businessObject = element?.businessObject;
  const values: Record<string, FieldValue> = {};
  for (const field of attributeFields(form)) {
    values[field.key] = attributeValue(businessObject?.get ? businessObject.get(field.key) : businessObject?.[field.key]);
  }
  return values;
}

/**
 * Removes an attribute in a write. Undefined rather than null: an attribute the schema does not
 * declare would be saved as the text "null".
 */
export const REMOVED = undefined;

/** The properties of one write: empty, null or absent remove the attribute. */
export function formProperties(edits: Record<string, FieldValue | null | undefined>): Record<string, FieldValue | undefined> {
  const properties: Record<string, FieldValue | undefined> = {};
  for (const [key, value] of Object.entries(edits)) {
    properties[key] = value === '' || value === null || value === undefined ? REMOVED : value;
  }
  return properties;
}

export function writeFormValues(element: DiagramElement, { modeling }: DocumentWriters, edits: Record<string, FieldValue>): void {
  const writable = Object.entries(edits).filter(([key]) => isWritable(element, key));
  const properties = formProperties(Object.fromEntries(writable));
  if (Object.keys(properties).length > 0) modeling.updateProperties(element, properties);
}
