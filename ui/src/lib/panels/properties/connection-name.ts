// The connection form's name box: what it shows for a flow, and a held-back write of one flow's
// name per flow typed in.
import type { DiagramElement } from '$lib/document/model-types';
import { REMOVED } from '$lib/forms/type-form-values';
import { createPendingWrite, type Modeler, type PendingWrite } from '$lib/forms/pending-write';

/** The name text of a flow, empty when it has none. */
function flowName(flow: DiagramElement | null): string {
  const name = flow?.businessObject?.name;
  return typeof name === 'string' ? name : '';
}

/** Writes the name to `flow` 300 ms after the last keystroke; an empty text removes the name. */
function connectionNameWriter(flow: DiagramElement | null, modeler: Modeler | null): PendingWrite<string> {
  return createPendingWrite<string>({
    element: flow,
    modeler,
    write: (element, modeler, { name }) => modeler.get('modeling').updateProperties(element, { name: name || REMOVED })
  });
}

export interface ConnectionNameBox {
  /** What the box shows for `flow`: the text typed and not yet written, else the flow's name. */
  textOf(flow: DiagramElement): string;
  /** Text typed for `flow`: written to that flow once the user pauses. */
  typed(flow: DiagramElement, modeler: Modeler | null, text: string): void;
}

export function connectionNameBox(): ConnectionNameBox {
  const held = new WeakMap<DiagramElement, { writer: PendingWrite<string>; text: string }>();
  return {
    textOf(flow) {
      const typed = held.get(flow);
      return typed?.writer.isPending('name') ? typed.text : flowName(flow);
    },
    typed(flow, modeler, text) {
      let typed = held.get(flow);
      if (!typed) held.set(flow, (typed = { writer: connectionNameWriter(flow, modeler), text }));
      typed.text = text;
      typed.writer.edit('name', text);
    }
  };
}
