// What the canvas needs of the rest of the page: the type lookups, the task-type entry
// functions, the selection it feeds and the document it reports changes to. The page hands in
// the real ones; tests hand in fakes.

import type { EntryDiagram } from '$lib/document/task-type-entries';
import type { TypeLookups } from '$lib/types/type-registry';

/* eslint-disable @typescript-eslint/no-explicit-any */
type Model = any;

export type { EntryDiagram };

export interface TaskTypeEntryFunctions {
  syncTaskTypeEntries(diagram: EntryDiagram): boolean;
  addTaskTypeEntry(diagram: EntryDiagram, stepType: string): boolean;
  removeTaskTypeEntry(diagram: EntryDiagram, stepType: string): boolean;
}

export interface SelectionSink {
  setElement(element: Model): void;
  setStepType(stepType: string): void;
}

/** Told of every change made on the canvas, and of a change that could not be made. */
export interface DocumentSink {
  markDirty(): void;
  commandFailed?(message: string): void;
}

export interface CanvasBindings {
  moddleExtensions: Record<string, Model>;
  lookups: TypeLookups;
  entries: TaskTypeEntryFunctions;
  selection: SelectionSink;
  document: DocumentSink;
}
