// A form's held-back write: the fields edited since the last write, written to the element the
// form was made for once the user pauses, or at once when the page flushes pending edits.
import { registerPendingEdit } from '$lib/app/pending-edits';
import { debounce } from '$lib/fields/debounce';
import type { DiagramElement } from '$lib/document/model-types';

/* eslint-disable @typescript-eslint/no-explicit-any */
export type Modeler = { get(name: string): any };

export interface PendingWriteOptions<V> {
  element: DiagramElement | null;
  modeler: Modeler | null;
  /** Asked at each edit: a read-only form writes nothing. */
  readonly?: () => boolean;
  write(element: DiagramElement, modeler: Modeler, edits: Record<string, V>): void;
  delay?: number;
  register?: (flush: () => void) => () => void;
}

export interface PendingWrite<V> {
  edit(key: string, value: V): void;
  /** Whether `key` has an edit that is not written yet. */
  isPending(key: string): boolean;
  flush(): void;
}

/** True while `element` is still the one the modeler shows under its id (not a shape of an older diagram). */
export function isInDiagram(modeler: Modeler, element: DiagramElement): boolean {
  try {
    return modeler.get('elementRegistry').get(element.id) === element;
  } catch {
    return false;
  }
}

export function createPendingWrite<V>(options: PendingWriteOptions<V>): PendingWrite<V> {
  const { element, modeler, write, register = registerPendingEdit } = options;
  let edits: Record<string, V> = {};
  let unregister: (() => void) | undefined;

  const run = debounce(() => {
    const taken = edits;
    edits = {};
    unregister?.();
    unregister = undefined;
    if (!element || !modeler || !isInDiagram(modeler, element)) return;
    write(element, modeler, taken);
  }, options.delay ?? 300);

  return {
    edit(key, value) {
      if (!element || !modeler || options.readonly?.()) return;
      edits[key] = value;
      unregister ??= register(() => run.flush());
      run();
    },
    isPending: (key) => Object.hasOwn(edits, key),
    flush: () => run.flush()
  };
}
