import type { CanvasEditor } from '$lib/canvas/canvas-editor';

declare global {
  interface Window {
    qelAutomation?: { editor: CanvasEditor };
  }
}

/**
 * Under WebDriver (which only the test build allows) the end-to-end tests and benchmarks reach
 * the canvas's interface here, for what no control of the page offers yet.
 */
export function exposeToAutomation(editor: CanvasEditor): void {
  if (navigator.webdriver) window.qelAutomation = { editor };
}
