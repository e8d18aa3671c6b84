// The label being typed is the user's work: the toolkit's label editor drops its text on every
// command that reaches the command stack, whoever gave it (a form's held-back write, a picture
// whose file read ended late, the entry upkeep). Here every command that starts while a label is
// open completes the label first, as Enter would, as a command of its own; only then does the
// command run. One rule at the stack, so no caller has to remember it.

/* eslint-disable @typescript-eslint/no-explicit-any */

export default class LabelBeforeCommands {
  static $inject = ['commandStack', 'directEditing'];

  private completing = false;

  constructor(commandStack: any, private readonly directEditing: any) {
    const self = this;
    const execute = commandStack.execute;
    commandStack.execute = function (...args: unknown[]) {
      self.completeLabel();
      return execute.apply(this, args);
    };
    // The label's own command (Enter, a click elsewhere, or the completion here) comes through
    // the stack while the editor is still open.
    const complete = directEditing.complete;
    directEditing.complete = function (...args: unknown[]) {
      if (self.completing) return complete.apply(this, args);
      self.completing = true;
      try {
        return complete.apply(this, args);
      } finally {
        self.completing = false;
      }
    };
  }

  /**
   * Completes the open label, if any. The toolkit records even an unchanged label as a command
   * (its box may measure a pixel off); a label left as it was closes without one, so that it
   * neither dirties the document nor takes an undo step.
   */
  completeLabel(): void {
    const editing = this.directEditing;
    if (this.completing || !editing.isActive()) return;
    if (!editing.resizable && editing.getValue() === editing._active.context.text) editing.cancel();
    else editing.complete();
  }
}
