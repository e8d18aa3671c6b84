// The rows of a key-value field: the `qel:Property` children of the element's one `qel:Properties`.
import type { DiagramElement, ModdleElement, Moddle, Modeling } from '$lib/document/model-types';

export interface PropertyRow {
  name: string;
  type: string;
}

export const PROPERTY_TYPES = ['str', 'int', 'float', 'bool', 'date', 'datetime', 'list', 'dict'] as const;

const PROPERTIES = 'qel:Properties';

function extensionValues(businessObject: ModdleElement | undefined): ModdleElement[] {
  const values = businessObject?.extensionElements?.values;
  return Array.isArray(values) ? values : [];
}

/** The rows of the first `qel:Properties`; none without one. */
export function readRows(element: DiagramElement | null | undefined): PropertyRow[] {
  const properties = extensionValues(element?.businessObject).find((value) => value?.$type === PROPERTIES);
  const values: ModdleElement[] = Array.isArray(properties?.values) ? properties.values : [];
  return values.map((property) => ({
    name: typeof property?.name === 'string' ? property.name : '',
    type: typeof property?.type === 'string' && property.type !== '' ? property.type : 'str'
  }));
}

export interface RowWriter {
  modeling: Modeling;
  moddle: Moddle;
}

/**
 * Replaces the element's `qel:Properties` by one holding `rows` (none when there are no rows),
 * as one command. A new container goes through the command, so that undo brings back the old rows.
 */
export function writeRows(element: DiagramElement, rows: readonly PropertyRow[], { modeling, moddle }: RowWriter): void {
  const businessObject = element.businessObject;
  if (!businessObject) return;
  const container = moddle.create('bpmn:ExtensionElements', { values: [] });
  container.$parent = businessObject;
  const kept = extensionValues(businessObject).filter((value) => value?.$type !== PROPERTIES);
  const values: ModdleElement[] = [...kept];
  if (rows.length > 0) {
    const properties = moddle.create(PROPERTIES, { values: [] });
    properties.$parent = container;
    for (const row of rows) {
      const property = moddle.create('qel:Property', { name: row.name, type: row.type });
      property.$parent = properties;
      properties.values.push(property);
    }
    values.push(properties);
  }
  container.values = values;
  modeling.updateProperties(element, { extensionElements: container });
}
