// The connection form's name box: what it shows for a flow, and a held-back write of one flow's
// name per flow typed in.
import type { DiagramElement } from '$lib/document/model-types';
import { REMOVED } from '$lib/forms/type-form-values';
import { createPendingWrite, type PendingWrite, type WriteTarget } from '$lib/forms/pending-write';

/** The name text of a flow, empty when it has none. */
function flowName(flow: DiagramElement | null): string {
  const name = flow?.businessObject?.name;
  return typeof name === 'string' ? name : '';
}

/** Writes the name to `flow` 300 ms after the last keystroke; an empty text removes the name. */
function connectionNameWriter(flow: DiagramElement | null, editor: WriteTarget | null): PendingWrite<string> {
  return createPendingWrite<string>({
    element: flow,
    editor,
    write: (element, { modeling }, { name }) => modeling.updateProperties(element, { name: name || REMOVED })
  });
}

export interface ConnectionNameBox {
  /** What the box shows for `flow`: the text typed and not yet written, else the flow's name. */
  textOf(flow: DiagramElement): string;
  /** Text typed for `flow`: written to that flow once the user pauses. */
  typed(flow: DiagramElement, editor: WriteTarget | null, text: string): void;
}

export function connectionNameBox(): ConnectionNameBox {
  const held = new WeakMap<DiagramElement, { writer: PendingWrite<string>; text: string }>();
  return {
    textOf(flow) {
      const typed = held.get(flow);
      return typed?.writer.isPending('name') ? typed.text : flowName(flow);
    },
    typed(flow, editor, text) {
      let typed = held.get(flow);
      if (!typed) held.set(flow, (typed = { writer: connectionNameWriter(flow, editor), text }));
      typed.text = text;
      typed.writer.edit('name', text);
    }
  };
}
