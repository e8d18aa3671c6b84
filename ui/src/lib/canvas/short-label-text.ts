import TextRenderer from 'bpmn-js/lib/draw/TextRenderer';

/** The toolkit fits a label by trying ever shorter lines, which grows with the square of its length. */
export const LABEL_LAYOUT_LIMIT = 1000;
const ELLIPSIS = '\u2026';

/** The part of a label the canvas lays out: its first 1,000 characters and an ellipsis after a cut. */
export function shownLabel(text: string): string {
  if (typeof text !== 'string' || text.length <= LABEL_LAYOUT_LIMIT) return text;
  let end = LABEL_LAYOUT_LIMIT;
  // Never split a character written as two code units.
  if (/[\uD800-\uDBFF]/.test(text[end - 1])) end -= 1;
  return text.slice(0, end) + ELLIPSIS;
}

/* eslint-disable @typescript-eslint/no-explicit-any */

/** The toolkit's text renderer, laying out only the shown part of every label it is given. */
export default function ShortLabelTextRenderer(this: any, config: unknown) {
  (TextRenderer as any).call(this, config);
  const full = { ...this };
  this.createText = (text: string, options?: unknown) => full.createText(shownLabel(text), options);
  this.getDimensions = (text: string, options?: unknown) => full.getDimensions(shownLabel(text), options);
  this.getExternalLabelBounds = (bounds: unknown, text: string) => full.getExternalLabelBounds(bounds, shownLabel(text));
  this.getTextAnnotationBounds = (bounds: unknown, text: string) => full.getTextAnnotationBounds(bounds, shownLabel(text));
}

ShortLabelTextRenderer.$inject = ['config.textRenderer'];
