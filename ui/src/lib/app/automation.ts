import type { InspectableCanvasEditor } from '$lib/canvas/canvas-editor';
import type { CodeHosting } from '$lib/dialogs/open-url';
import { invoke } from '$lib/shell/ipc';

interface Automation {
  /** The canvas's handle at the moment it is read. */
  readonly editor: InspectableCanvasEditor;
  /** True once the window's start-up has completed. */
  started: boolean;
  /** Overrides the code-hosting settings of the Open by URL dialog. */
  codeHosting?: CodeHosting;
  /** The page's own way of calling the shell. */
  readonly invoke: typeof invoke;
}

declare global {
  interface Window {
    qelAutomation?: Automation;
  }
}

/**
 * Under WebDriver (which only the test build allows) the end-to-end tests and benchmarks reach
 * the canvas's interface here, for what no control of the page offers yet. Gives the function
 * that marks the start-up as complete.
 */
export function exposeToAutomation(editor: () => InspectableCanvasEditor): () => void {
  if (!navigator.webdriver) return () => {};
  const automation: Automation = {
    get editor() {
      return editor();
    },
    started: false,
    invoke
  };
  window.qelAutomation = automation;
  return () => {
    automation.started = true;
  };
}
