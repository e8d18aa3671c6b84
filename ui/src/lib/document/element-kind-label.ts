import type { DiagramElement } from './model-types';
import { getStepType } from './step-type';

const EVENT_KINDS: Record<string, string> = {
  'bpmn:MessageEventDefinition': 'Message',
  'bpmn:TimerEventDefinition': 'Timer',
  'bpmn:ConditionalEventDefinition': 'Conditional',
  'bpmn:SignalEventDefinition': 'Signal'
};

const STEP_LABELS: Record<string, string> = {
  context: 'Context',
  tool: 'Tool',
  skill: 'Skill',
  dependency: 'Dependency',
  model: 'Model',
  persona: 'Persona',
  test: 'Test',
  rule: 'Rule'
};

const FIXED_LABELS: Record<string, string> = {
  'bpmn:Process': 'Diagram',
  'bpmn:EndEvent': 'End',
  'bpmn:SubProcess': 'Group',
  'bpmn:ExclusiveGateway': 'Decision',
  'bpmn:ParallelGateway': 'Parallel',
  'bpmn:SequenceFlow': 'Connection'
};

function eventKind(element: DiagramElement): string | undefined {
  const first = element.businessObject?.eventDefinitions?.[0];
  return first ? EVENT_KINDS[first.$type] : undefined;
}

function intermediateLabel(kind: string | undefined, direction: 'Catch' | 'Throw'): string {
  if (kind === 'Timer') return 'Timer';
  if (kind === 'Message' || kind === 'Signal') return `${kind} ${direction}`;
  return 'Intermediate';
}

/** A short label for an element by its kind, for elements without a registered type. */
export function elementKindLabel(element: DiagramElement | null | undefined): string {
  if (!element) return '';
  const type = element.type;
  if (Object.hasOwn(FIXED_LABELS, type)) return FIXED_LABELS[type];
  switch (type) {
    case 'bpmn:StartEvent': {
      const kind = eventKind(element);
      return kind ? `${kind} Start` : 'Start';
    }
    case 'bpmn:IntermediateCatchEvent':
      return intermediateLabel(eventKind(element), 'Catch');
    case 'bpmn:IntermediateThrowEvent':
      return intermediateLabel(eventKind(element), 'Throw');
    case 'bpmn:Task': {
      const stepType = getStepType(element.businessObject);
      return (stepType !== undefined && Object.hasOwn(STEP_LABELS, stepType) && STEP_LABELS[stepType]) || 'Step';
    }
    default:
      return type.replace('bpmn:', '') || 'Element';
  }
}
