import { afterAll, beforeAll, expect, test } from 'vitest';
import { canvasModeler, diagramXml, lookupsOver } from '../../../tests/canvas/canvas-fixture';

/* eslint-disable @typescript-eslint/no-explicit-any */
let modeler: any;

beforeAll(async () => {
  modeler = canvasModeler(lookupsOver([]));
  await modeler.importXML(
    diagramXml([{ id: 'task' }, { id: 'userTask', type: 'userTask' }, { id: 'startEvent', type: 'startEvent', width: 36, height: 36 }])
  );
});
afterAll(() => modeler.destroy());

const canResize = (id: string, newBounds?: { width: number; height: number }) =>
  modeler.get('rules').allowed('shape.resize', {
    shape: modeler.get('elementRegistry').get(id),
    newBounds: newBounds && { x: 0, y: 0, ...newBounds }
  });

test.each([
  ['task', undefined, true],
  ['task', { width: 19, height: 60 }, false],
  ['task', { width: 60, height: 19 }, false],
  ['task', { width: 20, height: 20 }, true],
  ['userTask', undefined, true],
  ['userTask', { width: 20, height: 20 }, true],
  ['userTask', { width: 20, height: 19 }, false],
  ['startEvent', undefined, false],
  ['startEvent', { width: 80, height: 80 }, false]
])('resizing %s to %o: %s', (id, bounds, allowed) => {
  expect(canResize(id, bounds)).toBe(allowed);
});
