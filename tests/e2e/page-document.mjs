// The application page's document as the tests see it: start-up done, the status bar, a
// change, and a small diagram to open.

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

export function oneTaskDiagram(taskName) {
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" isExecutable="false">
    <bpmn:task id="Task_1" name="${taskName}" />
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">
      <bpmndi:BPMNShape id="Task_1_di" bpmnElement="Task_1">
        <dc:Bounds x="200" y="200" width="100" height="80" />
      </bpmndi:BPMNShape>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;
}
