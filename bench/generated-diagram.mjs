// Documents of any size for the benchmarks: a start event, `taskCount` tasks in rows of 40
// joined one after the other by sequence flows, and an end event. Step types cycle over a few
// built-in ones and plain tasks; the workflow metadata already lists each, so an import that
// brings the entries in line finds nothing to change. Tasks are named "Step 1" and so on; with a
// `round`, "Step 1.round", so that each round's names are new to whatever remembers laid-out text.
const STEP_TYPES = ['', 'context', 'prompt', 'rule', 'skill', 'tool'];
const PER_ROW = 40;

export function generatedDiagramXml(taskCount, round) {
  const nodes = [{ id: 'Start', tag: 'startEvent', w: 36, h: 36 }];
  for (let i = 0; i < taskCount; i++) {
    nodes.push({ id: `Task_${i}`, tag: 'task', w: 100, h: 80, stepType: STEP_TYPES[i % STEP_TYPES.length], name: round === undefined ? `Step ${i}` : `Step ${i}.${round}` });
  }
  nodes.push({ id: 'End', tag: 'endEvent', w: 36, h: 36 });
  nodes.forEach((node, i) => {
    node.x = 100 + (i % PER_ROW) * 150 + (100 - node.w) / 2;
    node.y = 100 + Math.floor(i / PER_ROW) * 140 + (80 - node.h) / 2;
  });

  const flows = nodes.slice(1).map((to, i) => ({ id: `Flow_${i}`, from: nodes[i], to }));
  const element = (n) => {
    const attrs = n.tag === 'task' ? ` name="${n.name}" qel:stepType="${n.stepType}"` : '';
    return `    <bpmn:${n.tag} id="${n.id}"${attrs} />`;
  };
  const shape = (n) =>
    `      <bpmndi:BPMNShape id="${n.id}_di" bpmnElement="${n.id}">\n        <dc:Bounds x="${n.x}" y="${n.y}" width="${n.w}" height="${n.h}" />\n      </bpmndi:BPMNShape>`;
  const edge = ({ id, from, to }) =>
    `      <bpmndi:BPMNEdge id="${id}_di" bpmnElement="${id}">\n` +
    `        <di:waypoint x="${from.x + from.w}" y="${from.y + from.h / 2}" />\n` +
    `        <di:waypoint x="${to.x}" y="${to.y + to.h / 2}" />\n      </bpmndi:BPMNEdge>`;
  const entries = STEP_TYPES.slice(0, Math.min(taskCount, STEP_TYPES.length))
    .map((stepType) => `        <qel:taskTypeEntry stepType="${stepType}" description="" />`)
    .join('\n');

  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="https://qel.studio/schema/qel/1.0" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" name="Generated ${taskCount}" isExecutable="false">
    <bpmn:extensionElements>
      <qel:workflowMeta description="" defaultModel="gpt-4o" targetLanguage="" targetFramework="" version="1.0">
${entries}
      </qel:workflowMeta>
    </bpmn:extensionElements>
${nodes.map(element).join('\n')}
${flows.map((f) => `    <bpmn:sequenceFlow id="${f.id}" sourceRef="${f.from.id}" targetRef="${f.to.id}" />`).join('\n')}
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">
${nodes.map(shape).join('\n')}
${flows.map(edge).join('\n')}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;
}
