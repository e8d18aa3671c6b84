// A task's caption, its type's icon and name, drawn as a picture: one SVG document per look,
// made once and shared by every task of that look. An image costs the engine no text layout
// per task, which counts in a diagram of thousands; as vector graphics it stays sharp at any zoom.
// The document is handed over as a blob address: a short address costs each image less to load
// than the document spelt out in a data address.

const SVG_NS = 'http://www.w3.org/2000/svg';
const COLOUR = '#94a3b8';
export const CAPTION_FONT_FAMILY = '-apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
const HEIGHT = 24;
const BASELINE = 17;
const ICON = { x: 7, size: 12 };
const NAME = { x: 21, size: 10 };
const END_PADDING = 2;

export interface CaptionPicture {
  /** The SVG document's address. */
  href: string;
  width: number;
  height: number;
}

/** The width of a text in the caption's name font. */
export type MeasureName = (text: string) => number;

// Characters that XML 1.0 does not allow, which would leave the picture empty.
// eslint-disable-next-line no-control-regex
const NOT_IN_XML = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const ESCAPED: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;' };
const xmlText = (text: string) => text.replace(NOT_IN_XML, '').replace(/[&<>]/g, (c) => ESCAPED[c]);
const xmlAttribute = (text: string) => xmlText(text).replace(/"/g, '&quot;');

const run = (text: string, x: number, size: number, mark: string) =>
  `<tspan x="${x}" y="${BASELINE}" font-size="${size}px" ${mark}="">${xmlText(text)}</tspan>`;

/** The SVG document of a caption, as wide as its name needs. */
export function captionDocument(icon: string, name: string, measureName: MeasureName): { svg: string; width: number; height: number } {
  const width = Math.ceil(NAME.x + Math.max(0, measureName(name)) + END_PADDING);
  const svg =
    `<svg xmlns="${SVG_NS}" width="${width}" height="${HEIGHT}">` +
    `<text fill="${COLOUR}" font-family="${xmlAttribute(CAPTION_FONT_FAMILY)}">` +
    run(icon, ICON.x, ICON.size, 'data-qel-icon') +
    run(name, NAME.x, NAME.size, 'data-qel-label') +
    '</text></svg>';
  return { svg, width, height: HEIGHT };
}

/** Measures with a 2D canvas; without one (no canvas in the engine), a wide estimate per character. */
export function canvasMeasure(): MeasureName {
  let context: CanvasRenderingContext2D | null | undefined;
  return (text) => {
    context ??= document.createElement('canvas').getContext('2d');
    if (!context) return text.length * NAME.size;
    context.font = `${NAME.size}px ${CAPTION_FONT_FAMILY}`;
    return context.measureText(text).width;
  };
}

export interface CaptionPictures {
  /** The picture of a look, made at its first use. */
  of(icon: string, name: string): CaptionPicture;
  /** Frees every picture made; for when the canvas goes. */
  release(): void;
}

export function captionPictures(measureName: MeasureName = canvasMeasure()): CaptionPictures {
  const made = new Map<string, CaptionPicture>();
  return {
    of(icon, name) {
      const key = `${icon}\u0000${name}`;
      let picture = made.get(key);
      if (!picture) {
        const { svg, width, height } = captionDocument(icon, name, measureName);
        picture = { href: URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' })), width, height };
        made.set(key, picture);
      }
      return picture;
    },
    release() {
      for (const { href } of made.values()) URL.revokeObjectURL(href);
      made.clear();
    }
  };
}
