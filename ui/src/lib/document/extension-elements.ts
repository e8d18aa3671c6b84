import type { Moddle, ModdleElement } from './model-types';

/** The business object's extension elements, attached directly (no command) when missing. */
export function ensureExtensionElements(businessObject: ModdleElement, moddle: Moddle): ModdleElement {
  let extensionElements = businessObject.extensionElements as ModdleElement | undefined;
  if (!extensionElements) {
    extensionElements = moddle.create('bpmn:ExtensionElements', { values: [] });
    extensionElements.$parent = businessObject;
    businessObject.extensionElements = extensionElements;
  } else if (!extensionElements.values) {
    extensionElements.values = [];
  }
  return extensionElements;
}

/** The first extension element of the given type, created with `attributes` and appended when there is none. */
export function getOrCreateExtensionElement(
  businessObject: ModdleElement,
  typeName: string,
  moddle: Moddle,
  attributes?: Record<string, unknown>
): ModdleElement {
  const extensionElements = ensureExtensionElements(businessObject, moddle);
  const values = extensionElements.values as ModdleElement[];
  const found = values.find((value) => value.$type === typeName);
  if (found) return found;
  const created = moddle.create(typeName, attributes);
  created.$parent = extensionElements;
  values.push(created);
  return created;
}
