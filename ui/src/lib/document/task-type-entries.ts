// Keeps the diagram's task-type entries (the `qel:TaskTypeEntry` children of the root's
// `qel:WorkflowMeta`) in line with the step types of its tasks. A change is made in place and
// then recorded as one command: the same extension-elements object passed to updateProperties.
import type { TypeLookups } from '$lib/types/type-registry';
import type { DiagramElement, DocumentModeling, ElementRegistry, Moddle, ModdleElement, Modeling } from './model-types';
import { WORKFLOW_META_DEFAULTS } from './new-document';
import { stepTypeOf } from './step-type';
import { ensureWorkflowMeta, workflowMetaOf } from './workflow-meta';

const TASK_TYPE_ENTRY = 'qel:TaskTypeEntry';
const TASK = 'bpmn:Task';

/**
 * The diagram whose entries are kept: the root that holds its metadata, the toolkit's services
 * that read and change it, and the types that give an entry its description.
 */
export interface EntryDiagram {
  rootElement: DiagramElement & { businessObject: ModdleElement };
  moddle: Moddle;
  modeling: Modeling;
  elementRegistry: ElementRegistry;
  lookups: TypeLookups;
}

function tasksOf(elementRegistry: ElementRegistry): DiagramElement[] {
  return elementRegistry.filter((element) => element.type === TASK);
}

/** Each step type of the diagram's tasks once, in the order first met; a plain task counts as "". */
function usedStepTypes(elementRegistry: ElementRegistry): string[] {
  return [...new Set(tasksOf(elementRegistry).map((task) => stepTypeOf(task.businessObject)))];
}

function stepTypeDescription(stepType: string, lookups: TypeLookups): string {
  return lookups.getByStepType(stepType)?.description ?? lookups.getByBpmnTypeAndEvent(TASK)?.description ?? '';
}

/** The first WorkflowMeta with an entry list, both created when missing (no command). */
function metaWithEntries(rootObject: ModdleElement, moddle: Moddle): ModdleElement {
  const meta = ensureWorkflowMeta(rootObject, moddle, { ...WORKFLOW_META_DEFAULTS });
  if (!meta.taskTypeEntries) meta.taskTypeEntries = [];
  return meta;
}

function appendEntry(meta: ModdleElement, moddle: Moddle, stepType: string, lookups: TypeLookups): void {
  const entry = moddle.create(TASK_TYPE_ENTRY, { stepType, description: stepTypeDescription(stepType, lookups) });
  entry.$parent = meta;
  meta.taskTypeEntries.push(entry);
}

/** Drops, in place, the entries that `drop` picks; true when it dropped any. */
function dropEntries(entries: ModdleElement[], drop: (stepType: string) => boolean): boolean {
  let dropped = false;
  for (let i = entries.length - 1; i >= 0; i--) {
    if (drop(stepTypeOf(entries[i]))) {
      entries.splice(i, 1);
      dropped = true;
    }
  }
  return dropped;
}

function recordChange(modeling: Modeling, rootElement: DiagramElement, rootObject: ModdleElement): void {
  modeling.updateProperties(rootElement, { extensionElements: rootObject.extensionElements });
}

/** Brings the whole entry list in line with the diagram's tasks; true when it added or dropped an entry. */
export function syncTaskTypeEntries({ rootElement, moddle, modeling, elementRegistry, lookups }: EntryDiagram): boolean {
  const rootObject = rootElement.businessObject;
  const used = usedStepTypes(elementRegistry);
  const meta = metaWithEntries(rootObject, moddle);
  const entries = meta.taskTypeEntries as ModdleElement[];
  let changed = false;
  for (const stepType of used) {
    if (!entries.some((entry) => stepTypeOf(entry) === stepType)) {
      appendEntry(meta, moddle, stepType, lookups);
      changed = true;
    }
  }
  const usedSet = new Set(used);
  if (dropEntries(entries, (stepType) => !usedSet.has(stepType))) changed = true;
  if (changed) recordChange(modeling, rootElement, rootObject);
  return changed;
}

/** Adds the entry of one step type when the list lacks it; true when it added one. */
export function addTaskTypeEntry({ rootElement, moddle, modeling, lookups }: EntryDiagram, stepType: string | null | undefined): boolean {
  const rootObject = rootElement.businessObject;
  const wanted = stepType ?? '';
  const meta = metaWithEntries(rootObject, moddle);
  if ((meta.taskTypeEntries as ModdleElement[]).some((entry) => stepTypeOf(entry) === wanted)) return false;
  appendEntry(meta, moddle, wanted, lookups);
  recordChange(modeling, rootElement, rootObject);
  return true;
}

/** Drops the entries of one step type once no task uses it; true when it dropped one. Creates nothing. */
export function removeTaskTypeEntry({ rootElement, modeling, elementRegistry }: EntryDiagram, stepType: string | null | undefined): boolean {
  const rootObject = rootElement.businessObject;
  const gone = stepType ?? '';
  if (tasksOf(elementRegistry).some((task) => stepTypeOf(task.businessObject) === gone)) return false;
  const entries = workflowMetaOf(rootObject)?.taskTypeEntries as ModdleElement[] | undefined;
  if (!entries) return false;
  if (!dropEntries(entries, (entryStepType) => entryStepType === gone)) return false;
  recordChange(modeling, rootElement, rootObject);
  return true;
}

/** Sets, in place, the description of a step type's entry (made when missing), then records it as one command. */
export function setTaskTypeDescription(
  rootObject: ModdleElement,
  moddle: Moddle,
  modeling: DocumentModeling,
  rootElement: DiagramElement,
  stepType: string,
  description: string
): void {
  const meta = metaWithEntries(rootObject, moddle);
  const entries = meta.taskTypeEntries as ModdleElement[];
  const entry = entries.find((candidate) => stepTypeOf(candidate) === stepType);
  // One command that its undo takes back: the entry's old text, or the list without the new entry.
  if (entry) modeling.updateModdleProperties(rootElement, entry, { description });
  else {
    const made = moddle.create(TASK_TYPE_ENTRY, { stepType, description });
    made.$parent = meta;
    modeling.updateModdleProperties(rootElement, meta, { taskTypeEntries: [...entries, made] });
  }
}

/** The descriptions of the root's task-type entries by step type ("" for none); empty without a WorkflowMeta. */
export function taskTypeDescriptions(rootObject: ModdleElement | null | undefined): Map<string, string> {
  const descriptions = new Map<string, string>();
  for (const entry of (workflowMetaOf(rootObject)?.taskTypeEntries as ModdleElement[] | undefined) ?? []) {
    const stepType = stepTypeOf(entry);
    if (!descriptions.has(stepType)) descriptions.set(stepType, typeof entry.description === 'string' ? entry.description : '');
  }
  return descriptions;
}
