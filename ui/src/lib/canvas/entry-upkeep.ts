import type { EntryDiagram, TaskTypeEntryFunctions } from './canvas-bindings';

/* eslint-disable @typescript-eslint/no-explicit-any */

export interface EntryUpkeepOptions {
  entries: TaskTypeEntryFunctions;
  /** The diagram as it is when the work runs; none while there is no root to hold the entries. */
  diagram(): EntryDiagram | undefined;
  onChange(): void;
  /** While this holds (the label editor is open), the work waits for `resume`. */
  isPaused(): boolean;
}

export interface EntryUpkeep {
  added(element: any): void;
  /** Adds the entry of a task at once, inside the command that placed it. */
  addedNow(element: any): void;
  removed(element: any): void;
  resume(): void;
  cancel(): void;
}

type Change = { kind: 'add' | 'remove'; stepType: string };

function stepTypeOf(element: any): string {
  const stepType = element?.businessObject?.stepType;
  return typeof stepType === 'string' ? stepType : '';
}

/**
 * Keeps the task-type entries in line after plain tasks are added or removed. The work waits
 * for a zero-delay timer, so it sees the diagram after the command or import has finished; all
 * changes made before that timer fires run together, in order, and a removal that cannot drop
 * anything is skipped without looking at every task again, so clearing a large diagram costs
 * one pass over the new one, not one per removed task. Its command would close the label editor
 * that the toolkit opens on a new task, so the work waits while that editor is open.
 */
export function createEntryUpkeep(options: EntryUpkeepOptions): EntryUpkeep {
  const { entries } = options;
  let queue: Change[] = [];
  let timer: ReturnType<typeof setTimeout> | undefined;

  function run(): void {
    timer = undefined;
    if (options.isPaused()) return;
    const changes = queue;
    queue = [];
    const diagram = options.diagram();
    if (!diagram) return;

    let used: Set<string> | undefined;
    const usedStepTypes = () =>
      (used ??= new Set(
        diagram.elementRegistry.filter((e: any) => e.type === 'bpmn:Task').map((e: any) => stepTypeOf(e))
      ));
    const droppedSinceAdded = new Set<string>();

    for (const { kind, stepType } of changes) {
      let changed: boolean;
      if (kind === 'add') {
        droppedSinceAdded.delete(stepType);
        changed = entries.addTaskTypeEntry(diagram, stepType);
      } else {
        if (usedStepTypes().has(stepType) || droppedSinceAdded.has(stepType)) continue;
        droppedSinceAdded.add(stepType);
        changed = entries.removeTaskTypeEntry(diagram, stepType);
      }
      if (changed) options.onChange();
    }
  }

  function wake(): void {
    if (queue.length > 0) timer ??= setTimeout(run, 0);
  }

  function schedule(element: any, kind: Change['kind']): void {
    if (element.type !== 'bpmn:Task') return;
    queue.push({ kind, stepType: stepTypeOf(element) });
    wake();
  }

  return {
    added: (element) => schedule(element, 'add'),
    addedNow(element) {
      const diagram = element?.type === 'bpmn:Task' ? options.diagram() : undefined;
      if (diagram && entries.addTaskTypeEntry(diagram, stepTypeOf(element))) options.onChange();
    },
    removed: (element) => schedule(element, 'remove'),
    resume: wake,
    cancel() {
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      queue = [];
    }
  };
}
