// Documents the tests open, by what they hold: builders for the ones made for a test, and the
// files in fixtures/ for the ones other tools wrote.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const NAMESPACES = {
  bpmn: 'http://www.omg.org/spec/BPMN/20100524/MODEL',
  bpmndi: 'http://www.omg.org/spec/BPMN/20100524/DI',
  dc: 'http://www.omg.org/spec/DD/20100524/DC',
  di: 'http://www.omg.org/spec/DD/20100524/DI',
  qel: 'https://qel.studio/schema/qel/1.0'
};

/** The text of the file `name` in fixtures/. */
export const fixture = (name) => readFileSync(join(import.meta.dirname, 'fixtures', name), 'utf8');

/** The xmlns attributes that declare `prefixes`, as the documents here write them. */
export const namespaces = (...prefixes) => prefixes.map((prefix) => `xmlns:${prefix}="${NAMESPACES[prefix]}"`).join(' ');

const attribute = (name, value) => (value === undefined ? '' : ` ${name}="${value}"`);

/** One task named `taskName`, drawn. */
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

/**
 * The tasks of one process, each on a line of its own and drawn: `tasks` are
 * { id, name, attributes (more of them, as written), bounds: [x, y, width = 100, height = 80] };
 * `flows` ({ id, name, from, to }) join the right side of one task to the left side of another.
 * `name` names the definitions and `processName` the process; `head` is a line between the XML
 * declaration and the definitions (a comment), `meta` what the process's extension elements
 * hold. The QEL namespace is declared unless `qel` is false.
 */
export function tasksDiagram({ tasks, flows = [], name, processName, head, meta, qel = true }) {
  const declared = namespaces('bpmn', 'bpmndi', 'dc', ...(flows.length ? ['di'] : []), ...(qel ? ['qel'] : []));
  const bounds = Object.fromEntries(tasks.map(({ id, bounds: [x, y, width = 100, height = 80] }) => [id, { x, y, width, height }]));
  const lines = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    ...(head === undefined ? [] : [head]),
    `<bpmn:definitions ${declared} id="Definitions_1"${attribute('name', name)} targetNamespace="https://qel.studio/workflow">`,
    `  <bpmn:process id="Process_1"${attribute('name', processName)} isExecutable="false">`,
    ...(meta === undefined ? [] : [`    <bpmn:extensionElements>${meta}</bpmn:extensionElements>`]),
    ...tasks.map(({ id, name, attributes }) => `    <bpmn:task id="${id}"${attribute('name', name)}${attributes ? ` ${attributes}` : ''} />`),
    ...flows.map(({ id, name, from, to }) => `    <bpmn:sequenceFlow id="${id}"${attribute('name', name)} sourceRef="${from}" targetRef="${to}" />`),
    '  </bpmn:process>',
    '  <bpmndi:BPMNDiagram id="BPMNDiagram_1">',
    '    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">',
    ...tasks.map(({ id }) => {
      const { x, y, width, height } = bounds[id];
      return `      <bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"><dc:Bounds x="${x}" y="${y}" width="${width}" height="${height}" /></bpmndi:BPMNShape>`;
    }),
    ...flows.map(({ id, from, to }) => {
      const [source, target] = [bounds[from], bounds[to]];
      const waypoints = [
        [source.x + source.width, source.y + source.height / 2],
        [target.x, target.y + target.height / 2]
      ];
      return `      <bpmndi:BPMNEdge id="${id}_di" bpmnElement="${id}">${waypoints.map(([x, y]) => `<di:waypoint x="${x}" y="${y}" />`).join('')}</bpmndi:BPMNEdge>`;
    }),
    '    </bpmndi:BPMNPlane>',
    '  </bpmndi:BPMNDiagram>',
    '</bpmn:definitions>',
    ''
  ];
  return lines.join('\n');
}

/** A process "Plan" with two plain tasks: "Draft" on the left and "Other" on the right. */
export const TWO_TASKS_XML = tasksDiagram({
  name: 'Plan',
  processName: 'Plan',
  tasks: [
    { id: 'Draft', name: 'Draft', bounds: [150, 150] },
    { id: 'Other', name: 'Other', bounds: [450, 150] }
  ]
});
