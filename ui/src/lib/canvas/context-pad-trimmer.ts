/* eslint-disable @typescript-eslint/no-explicit-any */

interface Trim {
  remove: readonly string[];
  intoModelGroup: readonly string[];
}

const FLOW_NODE_TRIM: Trim = {
  remove: ['replace', 'append.intermediate-event', 'append.gateway'],
  intoModelGroup: ['connect', 'delete']
};

/** What each element kind loses from the toolkit's context pad; kinds not listed keep it whole. */
export const CONTEXT_PAD_TRIMS: Readonly<Record<string, Trim>> = {
  'bpmn:StartEvent': FLOW_NODE_TRIM,
  'bpmn:Task': FLOW_NODE_TRIM,
  'bpmn:SubProcess': FLOW_NODE_TRIM,
  'bpmn:ExclusiveGateway': FLOW_NODE_TRIM,
  'bpmn:IntermediateThrowEvent': FLOW_NODE_TRIM,
  'bpmn:IntermediateCatchEvent': FLOW_NODE_TRIM,
  'bpmn:EndEvent': { remove: ['replace'], intoModelGroup: ['connect', 'delete'] },
  'bpmn:SequenceFlow': { remove: ['replace'], intoModelGroup: ['delete'] }
};

export default class ContextPadTrimmer {
  static $inject = ['contextPad'];

  constructor(contextPad: any) {
    contextPad.registerProvider(this);
  }

  getContextPadEntries(element: { type: string }) {
    const trim = CONTEXT_PAD_TRIMS[element.type];
    return (entries: Record<string, { group?: string }>) => {
      if (!trim) return entries;
      for (const key of trim.remove) delete entries[key];
      for (const key of trim.intoModelGroup) if (entries[key]) entries[key].group = 'model';
      return entries;
    };
  }
}
