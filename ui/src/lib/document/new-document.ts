import { QEL_NAMESPACE_URI } from './qel-package';

export const WORKFLOW_TARGET_NAMESPACE = 'https://qel.studio/workflow';

/** The defaults of a new `qel:WorkflowMeta`, in attribute order. */
export const WORKFLOW_META_DEFAULTS = {
  description: '',
  defaultModel: 'gpt-4o',
  targetLanguage: '',
  targetFramework: '',
  version: '1.0'
} as const;

function escapeAttribute(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/** The document every window starts with: one empty process with its workflow metadata. */
export function newDocumentXml(processName = 'Untitled'): string {
  const meta = Object.entries(WORKFLOW_META_DEFAULTS)
    .map(([name, value]) => `${name}="${value}"`)
    .join(' ');
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="${QEL_NAMESPACE_URI}" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" id="Definitions_1" targetNamespace="${WORKFLOW_TARGET_NAMESPACE}">
  <bpmn:process id="Process_1" name="${escapeAttribute(processName)}" isExecutable="false">
    <bpmn:extensionElements>
      <qel:workflowMeta ${meta} />
    </bpmn:extensionElements>
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1" />
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;
}
