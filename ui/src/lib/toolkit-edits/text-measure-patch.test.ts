import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { editTextLayout, MEASURED_LINES_LIMIT } from './text-measure-patch';

const textModulePath = resolve('node_modules/diagram-js/lib/util/Text.js');
const textModule = readFileSync(textModulePath, 'utf8');

// A canvas that measures each character as 0.6 of the font size in pixels, plus the letter
// spacing, and counts what it is asked.
interface FakeCanvas {
  fontsSet: string[];
  measured: string[];
}
const canvases: FakeCanvas[] = [];

function fakeContext(): unknown {
  const canvas: FakeCanvas = { fontsSet: [], measured: [] };
  canvases.push(canvas);
  let font = '10px sans-serif';
  return {
    get font() {
      return font;
    },
    set font(value: string) {
      canvas.fontsSet.push(value);
      font = value;
    },
    letterSpacing: '0px',
    measureText(this: { letterSpacing: string }, text: string) {
      canvas.measured.push(text);
      const size = Number(/([\d.]+)px/.exec(font)![1]);
      return { width: text.length * (size * 0.6 + parseFloat(this.letterSpacing)), fontBoundingBoxAscent: size * 0.8, fontBoundingBoxDescent: size * 0.2 };
    }
  };
}

/* eslint-disable @typescript-eslint/no-explicit-any */
// A fresh copy of the module, as published or as edited, with a canvas of its own: its imports
// are handed in, its default export handed back.
async function textClass(code: string): Promise<{ Text: any; canvas: () => FakeCanvas }> {
  const imports: Record<string, unknown> = { 'min-dash': await import('min-dash'), 'tiny-svg': await import('tiny-svg') };
  const body = code
    .replace(/import \{([^}]*)\} from '([^']+)';/g, (_all, names: string, from: string) => `const {${names.replace(/ as /g, ': ')}} = imports['${from}'];`)
    .replace('export default function Text(', 'function Text(');
  const before = canvases.length;
  const Text = new Function('imports', `${body}\nreturn Text;`)(imports);
  return { Text, canvas: () => canvases[before] };
}

const published = () => textClass(textModule);
const edited = () => textClass(editTextLayout(textModule));

const box = { width: 90, height: 80 };
const style = { fontFamily: 'Arial, sans-serif', fontSize: 12, lineHeight: 1.2 };
const layout = (Text: any, text: string, options: Record<string, unknown> = {}) => {
  const { element, dimensions } = new Text({ style }).layoutText(text, { box, align: 'center-middle', padding: 5, ...options });
  return { markup: element.outerHTML, dimensions };
};

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(fakeContext as any);
});

afterEach(() => {
  vi.restoreAllMocks();
  delete (document as any).fonts;
});

describe('the edited text layout', () => {
  it('lays out every label as the published one does, line for line', async () => {
    const labels = [
      'Step 1',
      '',
      ' ',
      'trailing blanks   ',
      'a label long enough to wrap over several lines of the box',
      'first line\nsecond line\r\nthird',
      'soft\u00ADhyphenated\u00ADwordsthatgoonandon',
      'Averyveryverylongwordwithoutanybreakatall',
      '<markup> & "quotes"'
    ];
    const variants: Array<Record<string, unknown>> = [
      {},
      { style: { fontSize: 11, fontWeight: 'bold' } },
      { style: { letterSpacing: 2 } },
      { align: 'left-top', fitBox: true }
    ];
    const before = await published();
    const after = await edited();
    // Twice, so that the second pass answers from what the first measured.
    for (let pass = 0; pass < 2; pass++) {
      for (const options of variants) {
        for (const label of labels) expect(layout(after.Text, label, options)).toEqual(layout(before.Text, label, options));
      }
    }
  });

  it('measures a line once per font and letter spacing, and sets the font only when it changes', async () => {
    const { Text, canvas } = await edited();
    for (let i = 0; i < 3; i++) layout(Text, 'Review');
    expect(canvas().measured).toEqual(['Review']);
    expect(canvas().fontsSet).toEqual(['12px Arial, sans-serif']);

    layout(Text, 'Review', { style: { fontSize: 14 } });
    layout(Text, 'Review', { style: { letterSpacing: 1 } });
    layout(Text, 'Approve');
    expect(canvas().measured).toEqual(['Review', 'Review', 'Review', 'Approve']);
    expect(canvas().fontsSet).toEqual(['12px Arial, sans-serif', '14px Arial, sans-serif', '12px Arial, sans-serif']);
  });

  it('measures again once the page has loaded fonts', async () => {
    (document as any).fonts = new EventTarget();
    const { Text, canvas } = await edited();
    layout(Text, 'Review');
    document.fonts.dispatchEvent(new Event('loadingdone'));
    layout(Text, 'Review');
    expect(canvas().measured).toEqual(['Review', 'Review']);
  });

  it('remembers a bounded number of lines', async () => {
    const { Text, canvas } = await edited();
    const text = new Text({ style });
    const measuredFirst = () => {
      text.getDimensions('first', { box });
      return canvas().measured.filter((line) => line === 'first').length;
    };
    expect(measuredFirst()).toBe(1);
    for (let i = 1; i < MEASURED_LINES_LIMIT; i++) text.getDimensions(String(i), { box });
    expect(measuredFirst()).toBe(1);
    text.getDimensions('one too many', { box });
    expect(measuredFirst()).toBe(2);
    // Thousands of layouts in the test document's DOM.
  }, 60000);

  it('makes each of its edits on the installed package', () => {
    expect(editTextLayout(textModule)).not.toBe(textModule);
  });

  it.each([
    ['an edit is missing', textModule.replace('ctx.font = buildFont(style);', 'ctx.font = buildFont(style) ;')],
    ['an edit is found twice', textModule + '\nfunction getTextBBox(text, style) {\n  var ctx = getCanvasContext();\n}']
  ])('fails the build when %s', (_case, changed) => {
    expect(() => editTextLayout(changed)).toThrow(/diagram-js has changed/);
  });
});
