// Whether a change to the canvas keeps the drawing the same to the pixel and the saved XML the
// same to the byte: two test builds of the program (the one before the change, the one after)
// each open a document with every kind of element and a generated diagram, take a picture of the
// canvas fitted and at 100%, and save; the pictures are compared with ImageMagick (`compare
// -metric AE`, the count of pixels that differ) and the saved texts byte for byte.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" node bench/drawing-unchanged.mjs <test build before> [test build after] [--keep=DIR]
//
// The build after defaults to build/qel-studio-test. Exits non-zero when anything differs.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_BINARY } from '../tests/e2e/harness.mjs';
import { EVERY_KIND_XML } from './every-kind-diagram.mjs';
import { generatedDiagramXml } from './generated-diagram.mjs';
import { inProgramWindow, pageStarted } from './program-window.mjs';
import { editorBox } from './toolkit-page.mjs';

const args = process.argv.slice(2);
const [before, after = APP_BINARY] = args.filter((a) => !a.startsWith('--'));
const keep = args.find((a) => a.startsWith('--keep='))?.slice('--keep='.length);
if (!before) {
  console.error('usage: node bench/drawing-unchanged.mjs <test build before> [test build after] [--keep=DIR]');
  process.exit(2);
}

const DOCUMENTS = { 'every-kind': EVERY_KIND_XML, 'generated-300': generatedDiagramXml(300) };
const VIEWS = ['fitted', 'actual-size'];

// In the page: the document imported, the view fitted or at 100% from the diagram's top left,
// then two frames; the saved text.
function show(xml, view, done) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const editor = window.qelAutomation.editor;
  (async () => {
    await editor.importXml(xml);
    const canvas = editor.getService('canvas');
    if (view === 'actual-size') {
      const { inner, outer } = canvas.viewbox();
      canvas.viewbox({ x: inner.x - 20, y: inner.y - 20, width: outer.width, height: outer.height });
    }
    await frame();
    await new Promise((r) => setTimeout(r, 500));
    await frame();
    done(await editor.getXml());
  })().catch((error) => done(`failed: ${error}`));
}

async function capture(binary, folder) {
  mkdirSync(folder, { recursive: true });
  await inProgramWindow(
    'chosen',
    async (browser) => {
      await pageStarted(browser);
      await browser.setTimeout({ script: 120000 });
      const box = await editorBox(browser);
      for (const [name, xml] of Object.entries(DOCUMENTS)) {
        for (const view of VIEWS) {
          const saved = await browser.executeAsync(show, xml, view);
          writeFileSync(join(folder, `${name}.xml`), saved);
          const whole = join(folder, `${name}-${view}-window.png`);
          writeFileSync(whole, Buffer.from(await browser.takeScreenshot(), 'base64'));
          const crop = `${Math.floor(box.width)}x${Math.floor(box.height)}+${Math.ceil(box.left)}+${Math.ceil(box.top)}`;
          execFileSync('convert', [whole, '-crop', crop, '+repage', join(folder, `${name}-${view}.png`)]);
          rmSync(whole);
        }
      }
    },
    { binary }
  );
}

const work = keep ?? mkdtempSync(join(tmpdir(), 'qel-drawing-'));
try {
  await capture(before, join(work, 'before'));
  await capture(after, join(work, 'after'));
  let differs = false;
  for (const name of Object.keys(DOCUMENTS)) {
    for (const view of VIEWS) {
      const file = `${name}-${view}.png`;
      // `compare` writes the count to stderr and exits 1 when the pictures differ.
      const result = spawnSync('compare', ['-metric', 'AE', join(work, 'before', file), join(work, 'after', file), join(work, `difference-${file}`)], { encoding: 'utf8' });
      const pixels = result.stderr.trim();
      if (pixels !== '0') differs = true;
      console.log(`${file.padEnd(32)} pixels that differ (compare -metric AE): ${pixels}`);
    }
    const [a, b] = ['before', 'after'].map((side) => readFileSync(join(work, side, `${name}.xml`)));
    const same = a.equals(b);
    if (!same) differs = true;
    console.log(`${`${name}.xml`.padEnd(32)} saved text: ${same ? `the same, ${a.length} bytes` : `differs (${a.length} and ${b.length} bytes)`}`);
  }
  if (keep) console.log(`pictures and texts in ${work}`);
  process.exitCode = differs ? 1 : 0;
} finally {
  if (!keep) rmSync(work, { recursive: true, force: true });
}
