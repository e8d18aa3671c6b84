// Which help entry documents a diagram element.

/* eslint-disable @typescript-eslint/no-explicit-any */

export interface HelpSubject {
  type: string;
  businessObject?: any;
}

export const STEP_TYPE_KEYS: readonly string[] = [
  'context',
  'dependency',
  'issue',
  'model',
  'persona',
  'rule',
  'skill',
  'story',
  'test',
  'tool',
  'risk',
  'decision-record',
  'kpi',
  'api-endpoint',
  'prompt',
  'objective',
  'stakeholder',
  'requirement',
  'assumption',
  'feature',
  'epic',
  'journey',
  'experiment',
  'service',
  'component',
  'database',
  'event'
];
const stepTypeKeys = new Set(STEP_TYPE_KEYS);

const MESSAGE = 'bpmn:MessageEventDefinition';
const TIMER = 'bpmn:TimerEventDefinition';
const CONDITIONAL = 'bpmn:ConditionalEventDefinition';
const SIGNAL = 'bpmn:SignalEventDefinition';

const START_KEYS = new Map([
  [MESSAGE, 'start-message'],
  [TIMER, 'start-timer'],
  [CONDITIONAL, 'start-conditional'],
  [SIGNAL, 'start-signal']
]);
const CATCH_KEYS = new Map([
  [MESSAGE, 'intermediate-message-catch'],
  [TIMER, 'intermediate-timer'],
  [SIGNAL, 'intermediate-signal-catch']
]);
const THROW_KEYS = new Map([
  [MESSAGE, 'intermediate-message-throw'],
  [SIGNAL, 'intermediate-signal-throw']
]);

const KIND_KEYS = new Map([
  ['bpmn:Process', 'workflow'],
  ['bpmn:SubProcess', 'group'],
  ['bpmn:SequenceFlow', 'connection'],
  ['bpmn:EndEvent', 'end'],
  ['bpmn:TextAnnotation', 'annotation'],
  ['bpmn:Association', 'association'],
  ['label', 'label'],
  ['bpmn:DataStoreReference', 'datastore'],
  ['bpmn:DataOutputAssociation', 'dataoutput'],
  ['bpmn:Group', 'groupcategory'],
  ['bpmn:ExclusiveGateway', 'exclusive-gateway'],
  ['bpmn:ParallelGateway', 'parallel-gateway']
]);

function firstEventDefinitionType(element: HelpSubject): string {
  const definitions = element.businessObject?.eventDefinitions;
  const type = Array.isArray(definitions) ? definitions[0]?.$type : undefined;
  return typeof type === 'string' ? type : '';
}

/** The help key of an element, or null when no entry documents it. */
export function helpKeyFor(element: HelpSubject | null | undefined): string | null {
  if (!element) return null;
  const { type } = element;
  const kindKey = KIND_KEYS.get(type);
  if (kindKey) return kindKey;
  switch (type) {
    case 'bpmn:StartEvent':
      return START_KEYS.get(firstEventDefinitionType(element)) ?? 'start-none';
    case 'bpmn:IntermediateCatchEvent':
      return CATCH_KEYS.get(firstEventDefinitionType(element)) ?? 'intermediate-none';
    case 'bpmn:IntermediateThrowEvent':
      return THROW_KEYS.get(firstEventDefinitionType(element)) ?? 'intermediate-none';
    case 'bpmn:Task': {
      const stepType = element.businessObject?.stepType;
      return typeof stepType === 'string' && stepTypeKeys.has(stepType) ? stepType : 'step';
    }
    default:
      return null;
  }
}
