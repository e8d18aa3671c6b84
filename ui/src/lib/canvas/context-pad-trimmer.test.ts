import { afterAll, beforeAll, expect, test } from 'vitest';
import { canvasModeler, diagramXml, lookupsOver } from '../../../tests/canvas/canvas-fixture';

/* eslint-disable @typescript-eslint/no-explicit-any */
let modeler: any;

beforeAll(async () => {
  modeler = canvasModeler(lookupsOver([]));
  const kinds = ['startEvent', 'task', 'subProcess', 'exclusiveGateway', 'intermediateThrowEvent',
    'intermediateCatchEvent', 'endEvent', 'parallelGateway', 'userTask'];
  await modeler.importXML(diagramXml(kinds.map((type) => ({ id: type, type })), { flows: true }));
});
afterAll(() => modeler.destroy());

function pad(id: string) {
  const entries = modeler.get('contextPad').getEntries(modeler.get('elementRegistry').get(id));
  return Object.entries(entries).map(([name, entry]: [string, any]) => `${name}@${entry.group}`);
}

const TRIMMED_FLOW_NODE = [
  'append.end-event@model',
  'append.append-task@model',
  'append.text-annotation@model',
  'connect@model',
  'delete@model'
];

test.each([
  ['startEvent', TRIMMED_FLOW_NODE],
  ['task', TRIMMED_FLOW_NODE],
  ['subProcess', TRIMMED_FLOW_NODE],
  ['exclusiveGateway', TRIMMED_FLOW_NODE],
  ['intermediateThrowEvent', TRIMMED_FLOW_NODE],
  ['intermediateCatchEvent', TRIMMED_FLOW_NODE],
  ['endEvent', ['append.text-annotation@model', 'connect@model', 'delete@model']],
  ['Flow_0', ['append.text-annotation@model', 'delete@model']]
])('the pad of %s is trimmed to its own entries, all in one group', (id, expected) => {
  expect(pad(id)).toEqual(expected);
});

test.each(['parallelGateway', 'userTask'])('%s keeps the toolkit pad, replace included', (id) => {
  const entries = pad(id).map((e) => e.split('@')[0]);
  expect(entries).toContain('replace');
  expect(entries).toContain('append.gateway');
});

test('the remaining entries keep the toolkit titles', () => {
  const entries = modeler.get('contextPad').getEntries(modeler.get('elementRegistry').get('task'));
  expect(Object.values(entries).map((e: any) => e.title)).toEqual([
    'Append end event',
    'Append task',
    'Add text annotation',
    'Connect to other element',
    'Delete'
  ]);
});

test('the toolkit palette is empty', () => {
  expect(modeler.get('palette').getEntries()).toEqual({});
});
