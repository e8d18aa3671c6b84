import { expect, test } from 'vitest';
import { helpEntries } from './help-entries';
import { helpKeyFor, STEP_TYPE_KEYS } from './help-key';

const el = (type: string, bo: Record<string, unknown> = {}) => ({ type, businessObject: bo });
const withEvent = (type: string, definition: string) => el(type, { eventDefinitions: [{ $type: definition }, { $type: 'bpmn:MessageEventDefinition' }] });

test.each([
  ['no element', null, null],
  ['the process', el('bpmn:Process'), 'workflow'],
  ['a collaboration root', el('bpmn:Collaboration'), null],
  ['a sub-process', el('bpmn:SubProcess'), 'group'],
  ['a sequence flow', el('bpmn:SequenceFlow'), 'connection'],
  ['a plain start', el('bpmn:StartEvent'), 'start-none'],
  ['a message start', withEvent('bpmn:StartEvent', 'bpmn:MessageEventDefinition'), 'start-message'],
  ['a timer start', withEvent('bpmn:StartEvent', 'bpmn:TimerEventDefinition'), 'start-timer'],
  ['a conditional start', withEvent('bpmn:StartEvent', 'bpmn:ConditionalEventDefinition'), 'start-conditional'],
  ['a signal start', withEvent('bpmn:StartEvent', 'bpmn:SignalEventDefinition'), 'start-signal'],
  ['a start with an error definition', withEvent('bpmn:StartEvent', 'bpmn:ErrorEventDefinition'), 'start-none'],
  ['a plain end', el('bpmn:EndEvent'), 'end'],
  ['an end with a message definition', withEvent('bpmn:EndEvent', 'bpmn:MessageEventDefinition'), 'end'],
  ['a plain catch event', el('bpmn:IntermediateCatchEvent'), 'intermediate-none'],
  ['a message catch', withEvent('bpmn:IntermediateCatchEvent', 'bpmn:MessageEventDefinition'), 'intermediate-message-catch'],
  ['a timer', withEvent('bpmn:IntermediateCatchEvent', 'bpmn:TimerEventDefinition'), 'intermediate-timer'],
  ['a signal catch', withEvent('bpmn:IntermediateCatchEvent', 'bpmn:SignalEventDefinition'), 'intermediate-signal-catch'],
  ['a conditional catch', withEvent('bpmn:IntermediateCatchEvent', 'bpmn:ConditionalEventDefinition'), 'intermediate-none'],
  ['a plain throw event', el('bpmn:IntermediateThrowEvent'), 'intermediate-none'],
  ['a message throw', withEvent('bpmn:IntermediateThrowEvent', 'bpmn:MessageEventDefinition'), 'intermediate-message-throw'],
  ['a signal throw', withEvent('bpmn:IntermediateThrowEvent', 'bpmn:SignalEventDefinition'), 'intermediate-signal-throw'],
  ['a timer on a throw event', withEvent('bpmn:IntermediateThrowEvent', 'bpmn:TimerEventDefinition'), 'intermediate-none'],
  ['a text annotation', el('bpmn:TextAnnotation'), 'annotation'],
  ['an association', el('bpmn:Association'), 'association'],
  ['an external label', el('label'), 'label'],
  ['a data store', el('bpmn:DataStoreReference'), 'datastore'],
  ['a data output association', el('bpmn:DataOutputAssociation'), 'dataoutput'],
  ['a category', el('bpmn:Group'), 'groupcategory'],
  ['a decision', el('bpmn:ExclusiveGateway'), 'exclusive-gateway'],
  ['a parallel gateway', el('bpmn:ParallelGateway'), 'parallel-gateway'],
  ['a plain task', el('bpmn:Task'), 'step'],
  ['a task with an empty step type', el('bpmn:Task', { stepType: '' }), 'step'],
  ['an image task', el('bpmn:Task', { stepType: 'image' }), 'step'],
  ['a task of a user-made type', el('bpmn:Task', { stepType: 'my-review' }), 'step'],
  ['a context task', el('bpmn:Task', { stepType: 'context' }), 'context'],
  ['a decision record task', el('bpmn:Task', { stepType: 'decision-record' }), 'decision-record'],
  ['a step type on a user task', el('bpmn:UserTask', { stepType: 'context' }), null],
  ['a service task', el('bpmn:ServiceTask'), null],
  ['a pool', el('bpmn:Participant'), null],
  ['a lane', el('bpmn:Lane'), null],
  ['a data object', el('bpmn:DataObjectReference'), null],
  ['a boundary event', withEvent('bpmn:BoundaryEvent', 'bpmn:TimerEventDefinition'), null],
  ['a data input association', el('bpmn:DataInputAssociation'), null],
  ['an inclusive gateway', el('bpmn:InclusiveGateway'), null],
  ['an element without a business object', { type: 'bpmn:StartEvent' }, 'start-none']
])('%s', (_, element, key) => {
  expect(helpKeyFor(element)).toBe(key);
  if (key) expect(helpEntries[key]).toBeDefined();
});

test('each of the 27 step-type keys is the key of a task of that step type', () => {
  for (const stepType of STEP_TYPE_KEYS) {
    expect(helpKeyFor(el('bpmn:Task', { stepType }))).toBe(stepType);
    expect(helpEntries[stepType]).toBeDefined();
  }
  expect(STEP_TYPE_KEYS.length).toBe(27);
});
