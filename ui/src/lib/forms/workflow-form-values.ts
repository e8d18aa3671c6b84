// The diagram's own name, version and description: the process's name (mirrored onto the
// definitions element) and its first `qel:WorkflowMeta`.
import type { DiagramElement } from '$lib/document/model-types';
import type { DocumentWriters } from '$lib/canvas/diagram-calls';
import { ensureWorkflowMeta, workflowMetaOf } from '$lib/document/workflow-meta';

export interface WorkflowValues {
  name: string;
  version: string;
  description: string;
}

export type WorkflowKey = keyof WorkflowValues;

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The version a diagram without one is shown with; an emptied version stays empty. */
const UNSET_VERSION = '1.0';

export function readWorkflowValues(element: DiagramElement | null): WorkflowValues {
  const process = element?.businessObject;
  const meta = workflowMetaOf(process);
  return {
    name: text(process?.name),
    version: typeof meta?.version === 'string' ? meta.version : UNSET_VERSION,
    description: text(meta?.description)
  };
}

/**
 * One write of the edited values, each field one command of the command stack, so that each can
 * be undone: the name (the definitions' name follows it in the same command) and each of the
 * metadata's description and version. Missing metadata is first created with the shown values.
 */
export function writeWorkflowValues(
  element: DiagramElement,
  { modeling, moddle }: DocumentWriters,
  edits: Partial<WorkflowValues>,
  shown: WorkflowValues,
  markDirty: () => void
): void {
  const process = element.businessObject;
  if (!process) return;
  if (edits.name !== undefined) modeling.updateProperties(element, { name: edits.name });
  const meta = ensureWorkflowMeta(process, moddle, { description: shown.description, version: shown.version });
  for (const key of ['description', 'version'] as const) {
    if (edits[key] !== undefined) modeling.updateModdleProperties(element, meta, { [key]: edits[key] });
  }
  markDirty();
}
