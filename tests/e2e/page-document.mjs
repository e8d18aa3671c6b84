// The application page's document as the tests see it: start-up done, the status bar, and a
// change.

import { waitFor } from './harness.mjs';

export const pageStarted = (browser) =>
  waitFor(() => browser.execute(() => window.qelAutomation?.started === true), { what: 'the page start-up' });

export function status(browser) {
  return browser.execute(() => ({
    path: document.querySelector('.status-path').textContent,
    indicator: document.querySelector('.status-indicator').textContent.trim()
  }));
}

/** One command on the canvas, so that the document has unsaved changes. */
export function changeDocument(browser) {
  return browser.execute(() => {
    const editor = window.qelAutomation.editor;
    const root = editor.getService('canvas').getRootElement();
    editor.getService('modeling').createShape({ type: 'bpmn:StartEvent' }, { x: 200, y: 200 }, root);
  });
}

/** A change, then a description of the process `size` characters of `letter` long. */
export function describeProcessAtLength(browser, letter, size) {
  return browser.execute(
    (letter, size) => {
      const editor = window.qelAutomation.editor;
      const process = editor.getService('canvas').getRootElement();
      const text = letter.repeat(size);
      const documentation = editor.getService('bpmnFactory').create('bpmn:Documentation', { text });
      editor.getService('modeling').updateProperties(process, { documentation: [documentation] });
    },
    letter,
    size
  );
}
