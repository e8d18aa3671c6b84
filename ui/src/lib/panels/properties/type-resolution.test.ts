import { beforeAll, describe, expect, test } from 'vitest';
import type { DiagramElement } from '$lib/document/model-types';
import type { TypeRegistry } from '$lib/types/type-registry';
import { builtinRegistry } from '../../../../tests/forms/modeler-fixture';
import { headerName, isReadonly, panelBody, resolveType } from './type-resolution';

let registry: TypeRegistry;
beforeAll(async () => {
  registry = await builtinRegistry();
});

function element(type: string, eventDefinition?: string, businessObject: Record<string, unknown> = {}): DiagramElement {
  const eventDefinitions = eventDefinition ? [{ $type: eventDefinition }] : [];
  return { id: 'E', type, businessObject: { $type: type, eventDefinitions, ...businessObject } };
}

describe('type resolution', () => {
  test.each([
    ['bpmn:Task', undefined, '', 'Task'],
    ['bpmn:Task', undefined, 'context', 'Context'],
    ['bpmn:Task', undefined, 'image', 'Image'],
    ['bpmn:Task', undefined, 'removed-user-type', 'Task'],
    ['bpmn:StartEvent', undefined, '', 'Start'],
    ['bpmn:StartEvent', 'bpmn:MessageEventDefinition', '', 'Message Start'],
    ['bpmn:StartEvent', 'bpmn:TimerEventDefinition', '', 'Timer Start'],
    ['bpmn:StartEvent', 'bpmn:ErrorEventDefinition', '', 'Start'],
    ['bpmn:IntermediateThrowEvent', undefined, '', 'Intermediate'],
    ['bpmn:IntermediateThrowEvent', 'bpmn:MessageEventDefinition', '', 'Message Throw'],
    ['bpmn:IntermediateThrowEvent', 'bpmn:SignalEventDefinition', '', 'Signal Throw'],
    ['bpmn:IntermediateCatchEvent', undefined, '', 'Intermediate'],
    ['bpmn:IntermediateCatchEvent', 'bpmn:MessageEventDefinition', '', 'Message Catch'],
    ['bpmn:IntermediateCatchEvent', 'bpmn:TimerEventDefinition', '', 'Timer'],
    ['bpmn:IntermediateCatchEvent', 'bpmn:EscalationEventDefinition', '', 'Intermediate'],
    ['bpmn:EndEvent', undefined, '', 'End'],
    ['bpmn:EndEvent', 'bpmn:MessageEventDefinition', '', 'End'],
    ['bpmn:ExclusiveGateway', undefined, '', 'Decision'],
    ['bpmn:ParallelGateway', undefined, '', 'Parallel'],
    ['bpmn:SubProcess', undefined, '', 'Group'],
    ['bpmn:TextAnnotation', undefined, '', 'Annotation'],
    ['bpmn:DataStoreReference', undefined, '', 'Data Store'],
    ['bpmn:Group', undefined, '', 'Category'],
    ['bpmn:Process', undefined, '', undefined],
    ['bpmn:SequenceFlow', undefined, '', undefined],
    ['bpmn:Association', undefined, '', undefined],
    ['label', undefined, '', undefined],
    ['bpmn:UserTask', undefined, '', undefined],
    ['bpmn:Participant', undefined, '', undefined],
    ['bpmn:Lane', undefined, '', undefined],
    ['bpmn:InclusiveGateway', undefined, '', undefined]
  ])('%s with %s and step type %j is %s', (type, eventDefinition, stepType, name) => {
    expect(resolveType(element(type, eventDefinition), stepType, registry)?.name).toBe(name);
  });

  test('a registry without a plain task type resolves a task of an unknown step type to nothing', () => {
    const lookups = { getByStepType: () => undefined, getByBpmnTypeAndEvent: () => undefined };
    const task = element('bpmn:Task');
    const resolved = resolveType(task, 'gone', lookups);
    expect(resolved).toBeUndefined();
    expect(panelBody(task, resolved, new Set())).toEqual({
      kind: 'notice',
      text: 'No properties available for this element.',
      hint: 'Task'
    });
  });
});

describe('the panel body', () => {
  const body = (type: string, stepType = '', disabled: string[] = []) => {
    const e = element(type);
    return panelBody(e, resolveType(e, stepType, registry), new Set(disabled));
  };

  test.each([
    ['bpmn:Process', { kind: 'workflow' }],
    ['bpmn:SequenceFlow', { kind: 'connection' }],
    ['label', { kind: 'notice', text: 'Select the connected element to edit its properties.' }],
    ['bpmn:Association', { kind: 'notice', text: 'Association connection' }],
    ['bpmn:DataOutputAssociation', { kind: 'notice', text: 'Association connection' }],
    ['bpmn:DataInputAssociation', { kind: 'notice', text: 'No properties available for this element.', hint: 'DataInputAssociation' }],
    ['bpmn:UserTask', { kind: 'notice', text: 'No properties available for this element.', hint: 'UserTask' }]
  ])('for %s', (type, expected) => {
    expect(body(type)).toEqual(expected);
  });

  test('without an element asks for a selection', () => {
    expect(panelBody(null, undefined, new Set())).toEqual({ kind: 'notice', text: 'Select an element to edit its properties.' });
  });

  test('only a task of a disabled type is read-only', () => {
    const context = registry.getByStepType('context')!;
    const end = registry.getByBpmnTypeAndEvent('bpmn:EndEvent')!;
    expect(body('bpmn:Task', 'context', [context.id])).toMatchObject({ kind: 'type-form', readonly: true });
    expect(body('bpmn:Task', 'context', [])).toMatchObject({ kind: 'type-form', readonly: false });
    expect(body('bpmn:EndEvent', '', [end.id])).toMatchObject({ kind: 'type-form', readonly: false });
    expect(isReadonly(element('bpmn:Task'), undefined, new Set([context.id]))).toBe(false);
  });

  test.each([
    ['Context', 'Step', 'Context'],
    ['', 'Diagram', 'Diagram'],
    ['', '', '']
  ])('the header names %j before the kind label %j: %j', (typeName, kindLabel, shown) => {
    const resolved = typeName ? registry.getByStepType('context') : undefined;
    expect(headerName(resolved, kindLabel)).toBe(shown);
  });
});
