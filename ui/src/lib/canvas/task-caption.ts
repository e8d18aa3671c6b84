// A task's caption, its type's icon and name, shown through a marker: one marker per look in
// the canvas's definitions holds the text, laid out once, and each task's caption is a path of
// next to no length that shows it. A task then costs the engine no text layout and no image to
// load, which counts in a diagram of thousands; as vector graphics it stays sharp at any zoom.

const SVG_NS = 'http://www.w3.org/2000/svg';
const COLOUR = '#94a3b8';
const CAPTION_FONT_FAMILY = '-apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
const BASELINE = 17;
const ICON = { x: 7, size: 12 };
const NAME = { x: 21, size: 10 };

const CAPTION_MARK = 'data-qel-caption';

const svgElement = (name: string, attributes: Record<string, string>): SVGElement => {
  const element = document.createElementNS(SVG_NS, name) as SVGElement;
  for (const [attribute, value] of Object.entries(attributes)) element.setAttribute(attribute, value);
  return element;
};

function captionText(icon: string, name: string): SVGElement {
  const text = svgElement('text', { fill: COLOUR, 'font-family': CAPTION_FONT_FAMILY });
  for (const [content, place, mark] of [[icon, ICON, 'data-qel-icon'], [name, NAME, 'data-qel-label']] as const) {
    const run = svgElement('tspan', { x: String(place.x), y: String(BASELINE), 'font-size': `${place.size}px`, [mark]: '' });
    run.textContent = content;
    text.appendChild(run);
  }
  return text;
}

export interface CaptionMarkers {
  /** Draws a task's caption into its group, making the look's marker at its first use. */
  draw(group: SVGElement, icon: string, name: string): void;
}

// Marker ids are looked up in the whole page, which may hold more than one canvas.
let canvasesMade = 0;

/** The captions of one canvas; `svg` gives the canvas's drawing, where the markers go. */
export function captionMarkers(svg: () => SVGSVGElement): CaptionMarkers {
  const prefix = `qel-caption-${++canvasesMade}-`;
  const made = new Map<string, SVGElement>();
  let defs: SVGElement | undefined;

  // Made at the first caption; should anything take it away, the markers are made anew.
  function definitions(): SVGElement {
    if (defs?.parentNode !== svg()) {
      defs = svg().insertBefore(svgElement('defs', {}), svg().firstChild);
      made.clear();
    }
    return defs;
  }

  // Each look's caption as a path to copy: one call for the engine instead of one per attribute.
  function captionOf(icon: string, name: string): SVGElement {
    const home = definitions();
    const key = `${icon}\u0000${name}`;
    let caption = made.get(key);
    if (!caption) {
      const id = `${prefix}${made.size}`;
      const marker = svgElement('marker', { id, markerUnits: 'userSpaceOnUse', overflow: 'visible' });
      marker.appendChild(captionText(icon, name));
      home.appendChild(marker);
      caption = svgElement('path', {
        d: 'M0 0h0.01',
        fill: 'none',
        stroke: 'none',
        'marker-start': `url(#${id})`,
        'pointer-events': 'none',
        [CAPTION_MARK]: ''
      });
      made.set(key, caption);
    }
    return caption;
  }

  return {
    draw(group, icon, name) {
      group.appendChild(captionOf(icon, name).cloneNode(false));
    }
  };
}
