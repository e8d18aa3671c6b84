/* eslint-disable @typescript-eslint/no-explicit-any */

export interface Point {
  x: number;
  y: number;
}
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}
interface Viewbox {
  x: number;
  y: number;
  scale: number;
}
export interface PadConnection {
  waypoints: readonly Point[];
  source?: (Box & { label?: Box | null }) | null;
  target?: (Box & { label?: Box | null }) | null;
}

/** The toolkit's gap between an element and its pad, in diagram units. */
const MARGIN = 8;
/** One row of two entries, for a pad not laid out yet. */
const PAD_SIZE_UNMEASURED = { width: 72, height: 24 };

const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/** The point halfway along the connection's path. */
export function pathMiddle(waypoints: readonly Point[]): Point {
  const lengths = waypoints.slice(1).map((p, i) => Math.hypot(p.x - waypoints[i].x, p.y - waypoints[i].y));
  let rest = lengths.reduce((sum, length) => sum + length, 0) / 2;
  for (const [i, length] of lengths.entries()) {
    if (rest <= length && length > 0) {
      const [a, b] = [waypoints[i], waypoints[i + 1]];
      return { x: a.x + ((b.x - a.x) * rest) / length, y: a.y + ((b.y - a.y) * rest) / length };
    }
    rest -= length;
  }
  return waypoints[0];
}

/**
 * Where a connection's pad goes, in diagram units: the toolkit's place right of the path's end,
 * else right of its middle, whichever first keeps clear of the shapes it joins and their labels,
 * else below or above those shapes, on the side nearer the middle. A click on the shapes then
 * selects them rather than a pad entry.
 */
export function connectionPadCorner(connection: PadConnection, pad: { width: number; height: number }): Point {
  const shapes = [connection.source, connection.target, connection.source?.label, connection.target?.label].filter(
    (box): box is Box => !!box
  );
  const end = connection.waypoints[connection.waypoints.length - 1];
  const middle = pathMiddle(connection.waypoints);
  const below = { x: middle.x - pad.width / 2, y: Math.max(...shapes.map((box) => box.y + box.height), middle.y) + MARGIN };
  const above = { x: below.x, y: Math.min(...shapes.map((box) => box.y), middle.y) - MARGIN - pad.height };
  const offShapes = below.y - middle.y <= middle.y - (above.y + pad.height) ? below : above;
  const candidates = [{ x: end.x + MARGIN, y: end.y }, { x: middle.x + MARGIN, y: middle.y + MARGIN }];
  return candidates.find((corner) => !shapes.some((box) => overlaps({ ...corner, ...pad }, box))) ?? offShapes;
}

/** Places the pad of a single connection off the shapes it joins; other pads keep the toolkit's place. */
export default class ConnectionPadPlace {
  static $inject = ['contextPad', 'canvas'];

  constructor(contextPad: any, canvas: any) {
    const toolkitPosition = contextPad._getPosition.bind(contextPad);
    contextPad._getPosition = (target: any) => {
      if (Array.isArray(target) || !target?.waypoints?.length) return toolkitPosition(target);
      const viewbox: Viewbox = canvas.viewbox();
      const html: HTMLElement | undefined = contextPad._current?.html;
      const measured = html && html.offsetWidth > 0 ? { width: html.offsetWidth, height: html.offsetHeight } : PAD_SIZE_UNMEASURED;
      const corner = connectionPadCorner(target, { width: measured.width / viewbox.scale, height: measured.height / viewbox.scale });
      return { left: (corner.x - viewbox.x) * viewbox.scale, top: (corner.y - viewbox.y) * viewbox.scale };
    };
  }
}
