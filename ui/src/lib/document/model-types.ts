// The few shapes of the diagram toolkit's objects that the document functions rely on.

/** A moddle business object; its properties are the model's, so they stay loosely typed. */
export interface ModdleElement {
  $type: string;
  $parent?: ModdleElement;
  [property: string]: any;
}

export interface Moddle {
  create(type: string, attributes?: Record<string, unknown>): ModdleElement;
}

export interface DiagramElement {
  id: string;
  type: string;
  businessObject?: ModdleElement;
  parent?: DiagramElement | null;
}

export interface ElementRegistry {
  filter(match: (element: DiagramElement) => boolean): DiagramElement[];
}

export interface Modeling {
  updateProperties(element: DiagramElement, properties: Record<string, unknown>): void;
}

/** Modeling as the forms write with it: also a model object of an element, as one command. */
export interface DocumentModeling extends Modeling {
  updateModdleProperties(element: DiagramElement, moddleElement: ModdleElement, properties: Record<string, unknown>): void;
}
