// A modelling command that throws must not leave a half-changed document: the toolkit's command
// stack lets the exception through with whatever the command had done so far still in place,
// and with its own record of the running command left open, so that every later command
// and Undo failed as well. Here a call of execute, undo or redo that throws is taken back:
// the steps it had completed are reverted (or, for an undo, done again) in reverse order, the
// stack is as it was before the call, and "commandStack.failed" says whether that worked
// cleanly. It did not when a step threw halfway through its own change, or a revert threw in
// turn; the document then needs restoring from elsewhere. The exception goes on to the caller.

/* eslint-disable @typescript-eslint/no-explicit-any */
type CommandStack = any;

export interface CommandFailure {
  error: unknown;
  /** Whether the document is as it was before the failed call. */
  clean: boolean;
}

export const COMMAND_FAILED = 'commandStack.failed';
/** The trigger of the change event that a rollback fires. */
export const ROLLBACK = 'rollback';

export default class CommandRollback {
  static $inject = ['commandStack', 'eventBus'];

  constructor(commandStack: CommandStack, eventBus: any) {
    // Whether the step in progress threw before the stack had logged it as done or reverted.
    let logged = false;
    let halfDone = false;
    for (const name of ['_executedAction', '_revertedAction']) {
      const log = commandStack[name];
      commandStack[name] = function (...args: unknown[]) {
        logged = true;
        return log.apply(this, args);
      };
    }
    const atomicDo = commandStack._atomicDo;
    commandStack._atomicDo = function (step: () => void) {
      logged = false;
      try {
        return atomicDo.call(this, step);
      } catch (error) {
        if (!logged) halfDone = true;
        throw error;
      }
    };

    function resetExecution(): void {
      const execution = commandStack._currentExecution;
      execution.actions.length = 0;
      execution.atomic = false;
      execution.trigger = null;
    }

    /** Back to `before`; whether every step could be taken back. */
    function rollBack(before: { stack: any[]; index: number }): boolean {
      let clean = !halfDone;
      const execution = commandStack._currentExecution;
      const reached = commandStack._stackIdx;
      const done = commandStack._stack.slice(before.index + 1, reached + 1).reverse();
      const undone = before.stack.slice(reached + 1, before.index + 1);
      resetExecution();
      try {
        for (const action of done) commandStack._internalUndo(action);
        for (const action of undone) {
          commandStack._internalExecute(action, true);
          resetExecution();
        }
      } catch {
        clean = false;
      }
      resetExecution();
      commandStack._stack = before.stack;
      commandStack._stackIdx = before.index;
      const dirty = [...new Set(execution.dirty)];
      execution.dirty.length = 0;
      eventBus.fire('elements.changed', { elements: dirty });
      eventBus.fire('commandStack.changed', { trigger: ROLLBACK });
      return clean;
    }

    for (const method of ['execute', 'undo', 'redo']) {
      const run = commandStack[method];
      commandStack[method] = function (...args: unknown[]) {
        // A command inside a command: the outermost call answers for both.
        if (commandStack._currentExecution.actions.length) return run.apply(this, args);
        const before = { stack: commandStack._stack.slice(), index: commandStack._stackIdx };
        halfDone = false;
        try {
          return run.apply(this, args);
        } catch (error) {
          const failure: CommandFailure = { error, clean: rollBack(before) };
          eventBus.fire(COMMAND_FAILED, failure);
          throw error;
        }
      };
    }
  }
}
