// An imported diagram is fitted to the view before the toolkit draws it, from the places its
// diagram interchange gives. The engine lays text out at the scale it is shown, so fitting a
// drawn diagram lays out every text a second time: at 5,000 tasks most of a second.

/* eslint-disable @typescript-eslint/no-explicit-any */
type Untyped = any;

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Viewbox extends Box {
  scale: number;
}

type Size = { width: number; height: number };

/** The area the shown plane's shapes, labels and waypoints take, or null when it holds none. */
export function diagramArea(definitions: Untyped): Box | null {
  const plane = definitions?.diagrams?.[0]?.plane;
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  const take = (x: unknown, y: unknown, width: unknown = 0, height: unknown = 0) => {
    const [a, b, w, h] = [x, y, width, height].map(Number);
    if (![a, b, w, h].every(Number.isFinite)) return;
    left = Math.min(left, a);
    top = Math.min(top, b);
    right = Math.max(right, a + w);
    bottom = Math.max(bottom, b + h);
  };
  const takeBox = (box: Untyped) => box && take(box.x ?? 0, box.y ?? 0, box.width, box.height);
  for (const element of plane?.planeElement ?? []) {
    takeBox(element.bounds);
    takeBox(element.label?.bounds);
    for (const point of element.waypoint ?? []) take(point.x ?? 0, point.y ?? 0);
  }
  return left <= right && top <= bottom ? { x: left, y: top, width: right - left, height: bottom - top } : null;
}

/** The view of `inner` in a canvas of size `outer`: centred, shrunk to fit, never enlarged. */
export function fittedViewbox(inner: Box, outer: Size): Viewbox {
  const scale = Math.min(1, outer.width / inner.width, outer.height / inner.height);
  return {
    x: inner.x + inner.width / 2 - outer.width / scale / 2,
    y: inner.y + inner.height / 2 - outer.height / scale / 2,
    width: outer.width / scale,
    height: outer.height / scale,
    scale
  };
}

// How far a view may lie from the exact fit and still count as fitted: a hundredth in scale,
// two pixels on the screen in place.
const SCALE_TOLERANCE = 0.01;
const PLACE_TOLERANCE_PX = 2;

export function nearlySameView(a: Viewbox, b: Viewbox): boolean {
  return (
    Math.abs(a.scale - b.scale) <= SCALE_TOLERANCE * b.scale &&
    Math.abs(a.x - b.x) * b.scale <= PLACE_TOLERANCE_PX &&
    Math.abs(a.y - b.y) * b.scale <= PLACE_TOLERANCE_PX
  );
}

/**
 * Fits the canvas to the drawn diagram, unless the view already is: after an import fitted in
 * advance, reading the view costs nothing more than the layout the first paint needs anyway.
 */
export function fitUnlessFitted(canvas: Untyped): void {
  const view = canvas.viewbox();
  const inner = view.inner;
  if (inner.width > 0 && inner.height > 0 && nearlySameView(view, fittedViewbox(inner, view.outer))) return;
  canvas.zoom('fit-viewport', 'auto');
}

/** Sets the fitted view as an import begins to draw, while the canvas is still empty. */
export default class ImportFit {
  static $inject = ['eventBus', 'canvas'];

  constructor(eventBus: Untyped, canvas: Untyped) {
    eventBus.on('import.render.start', ({ definitions }: Untyped) => {
      const area = diagramArea(definitions);
      const outer = canvas.getSize();
      if (!area || area.width <= 0 || area.height <= 0 || !(outer.width > 0 && outer.height > 0)) return;
      canvas.viewbox(fittedViewbox(area, outer));
    });
  }
}
