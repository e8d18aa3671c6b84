// The connection form's name box: a held-back write of one flow's name.
import type { DiagramElement } from '$lib/document/model-types';
import { REMOVED } from '$lib/forms/type-form-values';
import { createPendingWrite, type Modeler, type PendingWrite } from '$lib/forms/pending-write';

/** The name text of a flow, empty when it has none. */
export function flowName(flow: DiagramElement | null): string {
  const name = flow?.businessObject?.name;
  return typeof name === 'string' ? name : '';
}

/** Writes the name to `flow` 300 ms after the last keystroke; an empty text removes the name. */
export function connectionNameWriter(flow: DiagramElement | null, modeler: Modeler | null): PendingWrite<string> {
  return createPendingWrite<string>({
    element: flow,
    modeler,
    write: (element, modeler, { name }) => modeler.get('modeling').updateProperties(element, { name: name || REMOVED })
  });
}
