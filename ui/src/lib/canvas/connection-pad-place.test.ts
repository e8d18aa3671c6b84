import { afterAll, beforeAll, expect, test } from 'vitest';
import { canvasModeler, diagramXml, lookupsOver } from '../../../tests/canvas/canvas-fixture';
import { connectionPadCorner, pathMiddle, type Box, type PadConnection } from './connection-pad-place';

const PAD = { width: 72, height: 24 };
const task = (x: number, y: number): Box => ({ x, y, width: 100, height: 80 });
const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

function flow(source: Box, target: Box, waypoints: PadConnection['waypoints']): PadConnection {
  return { source, target, waypoints };
}

test.each([
  ['at the start of a segment', [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 100 }], { x: 100, y: 0 }],
  ['inside a segment', [{ x: 0, y: 0 }, { x: 40, y: 0 }, { x: 40, y: 160 }], { x: 40, y: 60 }],
  ['of a straight path', [{ x: 10, y: 10 }, { x: 30, y: 50 }], { x: 20, y: 30 }],
  ['of a path of one point', [{ x: 7, y: 8 }], { x: 7, y: 8 }],
  ['of a path whose points coincide', [{ x: 7, y: 8 }, { x: 7, y: 8 }], { x: 7, y: 8 }]
])('the middle of a path %s', (_, waypoints, middle) => {
  expect(pathMiddle(waypoints)).toEqual(middle);
});

const LEFT = task(100, 100);
test.each([
  // A step appended at the toolkit's distance: its end lies on the target's left edge.
  ['a short flow to the right', flow(LEFT, task(250, 100), [{ x: 200, y: 140 }, { x: 250, y: 140 }]), 'below'],
  ['a flow into the target from above', flow(LEFT, task(100, 300), [{ x: 150, y: 180 }, { x: 150, y: 300 }]), 'middle'],
  ['a long flow to the right', flow(LEFT, task(500, 100), [{ x: 200, y: 140 }, { x: 500, y: 140 }]), 'middle'],
  ['a flow into the target from below', flow(task(100, 300), LEFT, [{ x: 150, y: 300 }, { x: 150, y: 180 }]), 'end'],
  ['a flow round a corner', flow(LEFT, task(300, 260), [{ x: 200, y: 140 }, { x: 350, y: 140 }, { x: 350, y: 260 }]), 'middle'],
  ['a flow back to the left', flow(task(250, 100), LEFT, [{ x: 250, y: 140 }, { x: 200, y: 140 }]), 'below'],
  ['a short flow to a step that reaches far down', flow(LEFT, { x: 250, y: 100, width: 100, height: 400 }, [{ x: 200, y: 140 }, { x: 250, y: 140 }]), 'above'],
  ['a flow onto itself', flow(LEFT, LEFT, [{ x: 200, y: 140 }, { x: 230, y: 140 }, { x: 230, y: 60 }, { x: 150, y: 60 }, { x: 150, y: 100 }]), 'middle']
])('the pad of %s keeps clear of both shapes', (_, connection, where) => {
  const corner = connectionPadCorner(connection, PAD);
  for (const shape of [connection.source!, connection.target!]) expect(overlaps({ ...corner, ...PAD }, shape)).toBe(false);
  const end = connection.waypoints.at(-1)!;
  const middle = pathMiddle(connection.waypoints);
  const expected = { end: { x: end.x + 8, y: end.y }, middle: { x: middle.x + 8, y: middle.y + 8 } }[where as 'end' | 'middle'];
  const [source, target] = [connection.source!, connection.target!];
  if (expected) expect(corner).toEqual(expected);
  else if (where === 'above') expect(corner.y + PAD.height).toBeLessThanOrEqual(Math.min(source.y, target.y) - 8);
  else expect(corner.y).toBeGreaterThanOrEqual(Math.max(source.y + source.height, target.y + target.height) + 8);
});

test('the label of a joined event counts as part of it', () => {
  const event = { x: 250, y: 122, width: 36, height: 36, label: { x: 230, y: 165, width: 76, height: 14 } };
  const corner = connectionPadCorner(flow(LEFT, event, [{ x: 200, y: 140 }, { x: 250, y: 140 }]), PAD);
  expect(overlaps({ ...corner, ...PAD }, event.label)).toBe(false);
  expect(corner.y).toBeGreaterThanOrEqual(event.label.y + event.label.height);
});

test('for any path and shapes the pad lands clear of the shapes (seeded)', () => {
  let seed = 37;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const coordinate = () => Math.round(random() * 1200 - 300);
  const box = (): Box => ({ x: coordinate(), y: coordinate(), width: 1 + Math.round(random() * 300), height: 1 + Math.round(random() * 300) });
  for (let run = 0; run < 500; run++) {
    const [source, target] = [box(), box()];
    const waypoints = Array.from({ length: 1 + Math.floor(random() * 6) }, () => ({ x: coordinate(), y: coordinate() }));
    const pad = { width: 10 + random() * 150, height: 10 + random() * 100 };
    const corner = connectionPadCorner({ source, target, waypoints }, pad);
    expect(Number.isFinite(corner.x) && Number.isFinite(corner.y)).toBe(true);
    for (const shape of [source, target]) expect(overlaps({ ...corner, ...pad }, shape)).toBe(false);
  }
});

/* eslint-disable @typescript-eslint/no-explicit-any */
let modeler: any;
beforeAll(async () => {
  modeler = canvasModeler(lookupsOver([]));
  await modeler.importXML(diagramXml([{ id: 'first' }, { id: 'second' }, { id: 'third', x: 100, y: 400 }]));
});
afterAll(() => modeler.destroy());

test.each([1, 0.5, 2])('at zoom %s the pad of a new flow lies in the canvas beside its shapes, not on them', (zoom) => {
  const registry = modeler.get('elementRegistry');
  const canvas = modeler.get('canvas');
  canvas.zoom(zoom, { x: 0, y: 0 });
  const [first, second] = ['first', 'second'].map((id) => registry.get(id));
  const connection = modeler.get('modeling').connect(first, second);
  const { x, y, scale } = canvas.viewbox();
  const position = modeler.get('contextPad')._getPosition(connection);
  const pad = { x: position.left / scale + x, y: position.top / scale + y, width: 72 / scale, height: 24 / scale };
  for (const shape of [first, second]) expect(overlaps(pad, shape)).toBe(false);
  modeler.get('commandStack').undo();
});

test('the pads of a shape and of several elements keep the toolkit place', () => {
  const registry = modeler.get('elementRegistry');
  const contextPad = modeler.get('contextPad');
  const toolkit = Object.getPrototypeOf(contextPad)._getPosition;
  for (const target of [registry.get('third'), [registry.get('third'), registry.get('first')]])
    expect(contextPad._getPosition(target)).toEqual(toolkit.call(contextPad, target));
});
