// A form's held-back write: the fields edited since the last write, written to the element the
// form was made for once the user pauses, or at once when the page flushes pending edits.
import { registerPendingEdit } from '$lib/app/pending-edits';
import type { DiagramCalls, DocumentWriters } from '$lib/canvas/diagram-calls';
import { debounce } from '$lib/fields/debounce';
import type { DiagramElement } from '$lib/document/model-types';

/** The canvas as a write needs it: whether it still shows the element, and what writes. */
export type WriteTarget = Pick<DiagramCalls, 'shows' | 'writers'>;

export interface PendingWriteOptions<V> {
  element: DiagramElement | null;
  editor: WriteTarget | null;
  /** Asked at each edit: a read-only form writes nothing. */
  readonly?: () => boolean;
  write(element: DiagramElement, writers: DocumentWriters, edits: Record<string, V>): void;
  delay?: number;
  register?: (flush: () => void) => () => void;
}

export interface PendingWrite<V> {
  edit(key: string, value: V): void;
  /** Whether `key` has an edit that is not written yet. */
  isPending(key: string): boolean;
  flush(): void;
}

export function createPendingWrite<V>(options: PendingWriteOptions<V>): PendingWrite<V> {
  const { element, editor, write, register = registerPendingEdit } = options;
  let edits: Record<string, V> = {};
  let unregister: (() => void) | undefined;

  const run = debounce(() => {
    const taken = edits;
    edits = {};
    unregister?.();
    unregister = undefined;
    const writers = element && editor?.shows(element) ? editor.writers() : undefined;
    if (element && writers) write(element, writers, taken);
  }, options.delay ?? 300);

  return {
    edit(key, value) {
      if (!element || !editor || options.readonly?.()) return;
      edits[key] = value;
      unregister ??= register(() => run.flush());
      run();
    },
    isPending: (key) => Object.hasOwn(edits, key),
    flush: () => run.flush()
  };
}
