// A build step that edits the toolkit's text layout (diagram-js/lib/util/Text.js) as it is
// bundled. Every label the toolkit draws or sizes measures each of its lines on a canvas, and
// sets the canvas's font first, which this engine parses anew each time. Here each distinct line
// is measured once per font and letter spacing, the font is set only when it changes, and the
// measurements are forgotten when the page's fonts finish loading (a face may have arrived that
// measures differently). The numbers are the canvas's own, so every label is laid out as before.
import { editModule, moduleEditPlugin, type ModuleEdit } from './module-edits';

// Distinct lines remembered at most; past that the memory starts again.
export const MEASURED_LINES_LIMIT = 10000;

const EDITS: ModuleEdit[] = [
  {
    what: 'the measurement of a line',
    from: `function getTextBBox(text, style) {
  var ctx = getCanvasContext();`,
    to: `var measuredLines = new Map(),
    watchingFonts = false;

function getTextBBox(text, style) {
  if (!watchingFonts && typeof document !== 'undefined' && document.fonts && document.fonts.addEventListener) {
    watchingFonts = true;
    document.fonts.addEventListener('loadingdone', function() {
      measuredLines.clear();
    });
  }

  var key = buildFont(style) + '\\u0000' + (buildLength(style.letterSpacing) || '0px') + '\\u0000' + text;
  var measured = measuredLines.get(key);

  if (!measured) {
    measured = measureLine(text, style);

    if (measuredLines.size >= ${MEASURED_LINES_LIMIT}) {
      measuredLines.clear();
    }

    measuredLines.set(key, measured);
  }

  // the caller may change what it is given
  return { width: measured.width, height: measured.height };
}

var canvasFont,
    canvasLetterSpacing;

function measureLine(text, style) {
  var ctx = getCanvasContext();`
  },
  {
    what: 'the font and letter spacing set for each line',
    from: `  ctx.font = buildFont(style);

  if ('letterSpacing' in ctx) {
    ctx.letterSpacing = buildLength(style.letterSpacing) || '0px';
  }`,
    to: `  var font = buildFont(style);

  if (font !== canvasFont) {
    ctx.font = canvasFont = font;
  }

  if ('letterSpacing' in ctx) {
    var letterSpacing = buildLength(style.letterSpacing) || '0px';

    if (letterSpacing !== canvasLetterSpacing) {
      ctx.letterSpacing = canvasLetterSpacing = letterSpacing;
    }
  }`
  }
];

const TEXT_MODULE = /[\\/]node_modules[\\/]diagram-js[\\/]lib[\\/]util[\\/]Text\.js$/;

/** The text layout module's text with every edit made; throws when one does not find its text. */
export const editTextLayout = (code: string): string => editModule('diagram-js', EDITS, code);

export const textMeasurePatch = () => moduleEditPlugin('qel-text-measure-patch', TEXT_MODULE, editTextLayout);
