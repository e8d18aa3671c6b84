// The document's metadata: the first `qel:WorkflowMeta` among the extension elements of the root
// that holds it (the process or the collaboration). A later one is kept but never read.
import { getOrCreateExtensionElement } from './extension-elements';
import type { Moddle, ModdleElement } from './model-types';

const WORKFLOW_META = 'qel:WorkflowMeta';

/** The first WorkflowMeta of `rootObject`; none when it has none. */
export function workflowMetaOf(rootObject: ModdleElement | null | undefined): ModdleElement | undefined {
  const values = rootObject?.extensionElements?.values;
  return Array.isArray(values) ? values.find((value: ModdleElement | null | undefined) => value?.$type === WORKFLOW_META) : undefined;
}

/** The first WorkflowMeta of `rootObject`, attached directly (no command) with `attributes` when missing. */
export function ensureWorkflowMeta(rootObject: ModdleElement, moddle: Moddle, attributes: Record<string, unknown>): ModdleElement {
  return workflowMetaOf(rootObject) ?? getOrCreateExtensionElement(rootObject, WORKFLOW_META, moddle, attributes);
}
