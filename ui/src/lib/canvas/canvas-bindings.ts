// What the canvas needs of the rest of the page: the type lookups, the task-type entry
// functions and the two stores it feeds. The page hands in the real ones; tests hand in fakes.

export interface TaskTypeLook {
  name: string;
  icon: string;
  colors: { fill: string; stroke: string };
  stepType?: string;
}

export interface TypeLookups {
  getByStepType(stepType: string): TaskTypeLook | undefined;
  getByBpmnTypeAndEvent(bpmnType: string, eventDefinitionType?: string): TaskTypeLook | undefined;
}

/* eslint-disable @typescript-eslint/no-explicit-any */
type Model = any;

export interface TaskTypeEntryFunctions {
  syncTaskTypeEntries(root: Model, moddle: Model, modeling: Model, elementRegistry: Model, lookups: TypeLookups, rootElement: Model): boolean;
  addTaskTypeEntry(root: Model, moddle: Model, modeling: Model, elementRegistry: Model, stepType: string, lookups: TypeLookups, rootElement: Model): boolean;
  removeTaskTypeEntry(root: Model, moddle: Model, modeling: Model, elementRegistry: Model, stepType: string, rootElement: Model): boolean;
}

export interface SelectionSink {
  setElement(element: Model): void;
  setStepType(stepType: string): void;
  setModeler(modeler: Model): void;
}

export interface DocumentSink {
  markDirty(): void;
}

export interface CanvasBindings {
  moddleExtensions: Record<string, Model>;
  lookups: TypeLookups;
  entries: TaskTypeEntryFunctions;
  selection: SelectionSink;
  document: DocumentSink;
}
