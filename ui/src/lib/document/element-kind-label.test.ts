import { describe, expect, test } from 'vitest';
import { elementKindLabel } from './element-kind-label';
import { getStepType } from './step-type';

function element(type: string, { event, stepType }: { event?: string; stepType?: string } = {}) {
  return {
    id: 'x',
    type,
    businessObject: {
      $type: type,
      ...(event ? { eventDefinitions: [{ $type: event }, { $type: 'bpmn:MessageEventDefinition' }] } : {}),
      ...(stepType !== undefined ? { stepType } : {})
    }
  };
}

describe('elementKindLabel', () => {
  test.each([
    ['bpmn:Process', {}, 'Diagram'],
    ['bpmn:StartEvent', {}, 'Start'],
    ['bpmn:StartEvent', { event: 'bpmn:MessageEventDefinition' }, 'Message Start'],
    ['bpmn:StartEvent', { event: 'bpmn:TimerEventDefinition' }, 'Timer Start'],
    ['bpmn:StartEvent', { event: 'bpmn:ConditionalEventDefinition' }, 'Conditional Start'],
    ['bpmn:StartEvent', { event: 'bpmn:SignalEventDefinition' }, 'Signal Start'],
    ['bpmn:StartEvent', { event: 'bpmn:ErrorEventDefinition' }, 'Start'],
    ['bpmn:EndEvent', { event: 'bpmn:MessageEventDefinition' }, 'End'],
    ['bpmn:SubProcess', {}, 'Group'],
    ['bpmn:IntermediateCatchEvent', { event: 'bpmn:MessageEventDefinition' }, 'Message Catch'],
    ['bpmn:IntermediateCatchEvent', { event: 'bpmn:TimerEventDefinition' }, 'Timer'],
    ['bpmn:IntermediateCatchEvent', { event: 'bpmn:SignalEventDefinition' }, 'Signal Catch'],
    ['bpmn:IntermediateCatchEvent', { event: 'bpmn:ConditionalEventDefinition' }, 'Intermediate'],
    ['bpmn:IntermediateThrowEvent', { event: 'bpmn:MessageEventDefinition' }, 'Message Throw'],
    ['bpmn:IntermediateThrowEvent', { event: 'bpmn:TimerEventDefinition' }, 'Timer'],
    ['bpmn:IntermediateThrowEvent', { event: 'bpmn:SignalEventDefinition' }, 'Signal Throw'],
    ['bpmn:IntermediateThrowEvent', {}, 'Intermediate'],
    ['bpmn:ExclusiveGateway', {}, 'Decision'],
    ['bpmn:ParallelGateway', {}, 'Parallel'],
    ['bpmn:SequenceFlow', {}, 'Connection'],
    ['bpmn:Task', { stepType: 'context' }, 'Context'],
    ['bpmn:Task', { stepType: 'rule' }, 'Rule'],
    ['bpmn:Task', { stepType: 'prompt' }, 'Step'],
    ['bpmn:Task', { stepType: 'toString' }, 'Step'],
    ['bpmn:Task', { stepType: '' }, 'Step'],
    ['bpmn:Task', {}, 'Step'],
    ['bpmn:UserTask', { stepType: 'context' }, 'UserTask'],
    ['bpmn:TextAnnotation', {}, 'TextAnnotation'],
    ['label', {}, 'label'],
    ['bpmn:', {}, 'Element']
  ])('%s %o is "%s"', (type, extra, label) => {
    expect(elementKindLabel(element(type, extra))).toBe(label);
  });

  test('no element gives the empty text', () => {
    expect(elementKindLabel(null)).toBe('');
    expect(elementKindLabel(undefined)).toBe('');
  });
});

test('getStepType gives a non-empty step type or nothing', () => {
  expect(getStepType({ $type: 'bpmn:Task', stepType: 'tool' })).toBe('tool');
  expect(getStepType({ $type: 'bpmn:Task', stepType: '' })).toBeUndefined();
  expect(getStepType({ $type: 'bpmn:Task' })).toBeUndefined();
  expect(getStepType(null)).toBeUndefined();
});
