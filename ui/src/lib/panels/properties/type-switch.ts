// The task type switcher: the list of types a task can become, and the switch itself.
import type { DiagramCalls } from '$lib/canvas/diagram-calls';
import type { DiagramElement } from '$lib/document/model-types';
import { REMOVED } from '$lib/forms/type-form-values';
import { categoryLabel } from '$lib/types/category-labels';
import { isWritableKey } from '$lib/types/user-type-rules.js';
import type { TypeDefinition } from '$lib/types/type-definition';

export interface SwitcherGroup {
  category: string;
  label: string;
  types: TypeDefinition[];
}

const LOCALE = 'en-US';
const compare = (a: string, b: string) => a.localeCompare(b, LOCALE);

/** Every enabled task type, grouped by category in key order, by name within a group. */
export function switcherGroups(types: Iterable<TypeDefinition>, disabledIds: ReadonlySet<string>): SwitcherGroup[] {
  const tasks = [...types]
    .filter((type) => type.bpmnType === 'bpmn:Task' && !disabledIds.has(type.id))
    .sort((a, b) => compare(a.category, b.category) || compare(a.name, b.name));
  const groups: SwitcherGroup[] = [];
  for (const type of tasks) {
    let group = groups.find((g) => g.category === type.category);
    if (!group) groups.push((group = { category: type.category, label: categoryLabel(type.category), types: [] }));
    group.types.push(type);
  }
  return groups;
}

/** The plain task type has no step type, so it is never highlighted. */
export function isCurrent(type: TypeDefinition, stepType: string): boolean {
  return type.stepType !== undefined && type.stepType !== '' && type.stepType === stepType;
}

/**
 * One change of properties on a task: the new step type, and the removal of every key the new
 * form lacks, except keys that no form may write (a stored type's `incoming` would take the
 * task's connections with it).
 */
export function switchProperties(from: TypeDefinition | undefined, to: TypeDefinition): Record<string, string | undefined> {
  const properties: Record<string, string | undefined> = {};
  const kept = new Set(to.form.map((field) => field.key));
  for (const field of from?.form ?? []) {
    if (!kept.has(field.key) && isWritableKey(field.key, 'bpmn:Task')) properties[field.key] = REMOVED;
  }
  properties.stepType = to.stepType || REMOVED;
  return properties;
}

export interface SwitchContext {
  element: DiagramElement | null;
  editor: Pick<DiagramCalls, 'writers'> | null;
  resolved: TypeDefinition | undefined;
  setStepType(stepType: string): void;
  /** Writes what forms still hold back, so that it lands before the switch removes keys. */
  flushPendingEdits(): void;
}

/** Switches the task to `to` as one command; nothing without a canvas or an element. */
export function switchType({ element, editor, resolved, setStepType, flushPendingEdits }: SwitchContext, to: TypeDefinition): boolean {
  if (!element) return false;
  const writers = editor?.writers();
  if (!writers) return false;
  flushPendingEdits();
  writers.modeling.updateProperties(element, switchProperties(resolved, to));
  setStepType(to.stepType || '');
  return true;
}
