// A task's caption, its type's icon and name, drawn as two runs of the task's label text. It adds
// no node of its own to the drawing: at every press and release of the pointer the engine looks
// through each node of the canvas for the one under it, which counts in a diagram of thousands.
// The label editor hides the label it edits; the canvas's style keeps the caption's runs shown.

const SVG_NS = 'http://www.w3.org/2000/svg';
const COLOUR = '#94a3b8';
const CAPTION_FONT_FAMILY = '-apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
const BASELINE = 17;
const ICON = { x: 7, size: 12 };
const NAME = { x: 21, size: 10 };

/** On each run of a caption. */
const CAPTION_MARK = 'data-qel-caption';
/** On a label text that holds a caption. */
const CAPTIONED_MARK = 'data-qel-captioned';

const svgElement = (name: string, attributes: Record<string, string>): SVGElement => {
  const element = document.createElementNS(SVG_NS, name) as SVGElement;
  for (const [attribute, value] of Object.entries(attributes)) element.setAttribute(attribute, value);
  return element;
};

function captionRuns(icon: string, name: string): SVGElement[] {
  return ([[icon, ICON, 'data-qel-icon'], [name, NAME, 'data-qel-label']] as const).map(([content, place, mark]) => {
    const run = svgElement('tspan', {
      x: String(place.x),
      y: String(BASELINE),
      'font-size': `${place.size}px`,
      'font-family': CAPTION_FONT_FAMILY,
      fill: COLOUR,
      [CAPTION_MARK]: '',
      [mark]: ''
    });
    run.textContent = content;
    return run;
  });
}

export interface TaskCaptions {
  /** Draws a task's caption into the label text of its group, or into a text of its own. */
  draw(group: SVGElement, icon: string, name: string): void;
}

/** The captions of one canvas: each look's runs are made once and copied for every task. */
export function taskCaptions(): TaskCaptions {
  const made = new Map<string, SVGElement[]>();
  const runsOf = (icon: string, name: string): SVGElement[] => {
    const key = `${icon}\u0000${name}`;
    let runs = made.get(key);
    if (!runs) made.set(key, (runs = captionRuns(icon, name)));
    return runs;
  };
  return {
    draw(group, icon, name) {
      const text = group.querySelector(':scope > text.djs-label') ?? group.appendChild(svgElement('text', {}));
      text.setAttribute(CAPTIONED_MARK, '');
      for (const run of runsOf(icon, name)) text.appendChild(run.cloneNode(true));
    }
  };
}
