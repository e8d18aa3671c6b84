// Which type definition describes a diagram element, and what the panel shows for it.
import type { DiagramElement } from '$lib/document/model-types';
import type { TypeLookups } from '$lib/types/type-registry';
import type { TypeDefinition } from '$lib/types/type-definition';

const BY_TYPE_ALONE = new Set([
  'bpmn:EndEvent',
  'bpmn:ExclusiveGateway',
  'bpmn:ParallelGateway',
  'bpmn:SubProcess',
  'bpmn:TextAnnotation',
  'bpmn:DataStoreReference',
  'bpmn:Group'
]);

function firstEventDefinitionType(element: DiagramElement): string | undefined {
  const type = element.businessObject?.eventDefinitions?.[0]?.$type;
  return typeof type === 'string' ? type : undefined;
}

function byEvent(lookups: TypeLookups, element: DiagramElement, fallbackType: string): TypeDefinition | undefined {
  const eventType = firstEventDefinitionType(element);
  return (
    (eventType !== undefined ? lookups.getByBpmnTypeAndEvent(element.type, eventType) : undefined) ??
    lookups.getByBpmnTypeAndEvent(fallbackType)
  );
}

/** The element's type definition; a task by its step type, events by their first event definition. */
export function resolveType(
  element: DiagramElement | null,
  stepType: string,
  lookups: TypeLookups
): TypeDefinition | undefined {
  if (!element) return undefined;
  switch (element.type) {
    case 'bpmn:Task':
      return (stepType ? lookups.getByStepType(stepType) : undefined) ?? lookups.getByBpmnTypeAndEvent('bpmn:Task');
    case 'bpmn:StartEvent':
      return byEvent(lookups, element, 'bpmn:StartEvent');
    case 'bpmn:IntermediateThrowEvent':
    case 'bpmn:IntermediateCatchEvent':
      return byEvent(lookups, element, 'bpmn:IntermediateThrowEvent');
    default:
      return BY_TYPE_ALONE.has(element.type) ? lookups.getByBpmnTypeAndEvent(element.type) : undefined;
  }
}

export type PanelBody =
  | { kind: 'notice'; text: string; hint?: string }
  | { kind: 'workflow' }
  | { kind: 'connection' }
  | { kind: 'type-form'; type: TypeDefinition; readonly: boolean };

/** The first body case that applies to the element. */
export function panelBody(
  element: DiagramElement | null,
  resolved: TypeDefinition | undefined,
  disabledIds: ReadonlySet<string>
): PanelBody {
  if (!element) return { kind: 'notice', text: 'Select an element to edit its properties.' };
  switch (element.type) {
    case 'bpmn:Process':
      return { kind: 'workflow' };
    case 'bpmn:SequenceFlow':
      return { kind: 'connection' };
    case 'label':
      return { kind: 'notice', text: 'Select the connected element to edit its properties.' };
    case 'bpmn:Association':
    case 'bpmn:DataOutputAssociation':
      return { kind: 'notice', text: 'Association connection' };
  }
  if (resolved) return { kind: 'type-form', type: resolved, readonly: isReadonly(element, resolved, disabledIds) };
  return { kind: 'notice', text: 'No properties available for this element.', hint: element.type.replace('bpmn:', '') };
}

/** Only a task of a disabled type is read-only. */
export function isReadonly(
  element: DiagramElement | null,
  resolved: TypeDefinition | undefined,
  disabledIds: ReadonlySet<string>
): boolean {
  return element?.type === 'bpmn:Task' && resolved !== undefined && disabledIds.has(resolved.id);
}

/** The name after "Properties": the resolved type's, else the element's kind label. */
export function headerName(resolved: TypeDefinition | undefined, kindLabel: string): string {
  return resolved?.name || kindLabel;
}
