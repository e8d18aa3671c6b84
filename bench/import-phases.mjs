// Where an import's time goes: the program's canvas in its own window, the diagram toolkit alone
// in that window and in Chromium, each importing the generated diagrams with timers around the
// toolkit's phases. Each timer counts its own time only, less that of the timed calls inside it.
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/import-phases.mjs [runs] [sizes…]
//
// Sizes default to 1000 and 5000 tasks; the median of the runs (default 3) after one warm-up.
import { generatedDiagramXml } from './generated-diagram.mjs';
import { inChromiumWindow } from './chromium-window.mjs';
import { inProgramWindow, pageStarted } from './program-window.mjs';
import { installPhases, PHASES } from './phase-timers.mjs';
import { editorBox, plainModelerScript, preparePage, toolkitStyles } from './toolkit-page.mjs';

const numbers = process.argv.slice(2).filter((a) => /^\d+$/.test(a)).map(Number);
const runs = numbers[0] ?? 3;
const sizes = numbers.length > 1 ? numbers.slice(1) : [1000, 5000];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const SIDES = ['program', 'toolkit', 'chromium'];
const results = Object.fromEntries(SIDES.map((side) => [side, {}]));

await inChromiumWindow(async (chromium) => {
  await inProgramWindow('chosen', async (browser) => {
    await pageStarted(browser);
    for (const session of [browser, chromium]) await session.setTimeout({ script: 600000 });
    const box = await editorBox(browser);
    const empty = generatedDiagramXml(0);
    const script = plainModelerScript();
    // Two windows of the program: one for its canvas, one for the toolkit, so that neither's
    // timers see the other's calls.
    await inProgramWindow('chosen', async (second) => {
      await pageStarted(second);
      await second.setTimeout({ script: 600000 });
      await browser.executeAsync(installPhases, 'program', box, empty);
      await second.execute(script);
      await second.executeAsync(installPhases, 'toolkit', box, empty);
      await chromium.url('about:blank');
      await chromium.executeAsync(preparePage, toolkitStyles());
      await chromium.execute(script);
      await chromium.executeAsync(installPhases, 'toolkit', box, empty);
      const sessions = { program: browser, toolkit: second, chromium };
      for (const size of sizes) {
        const runsOf = Object.fromEntries(SIDES.map((side) => [side, []]));
        for (let run = 0; run <= runs; run++) {
          const xml = generatedDiagramXml(size, `${size}.${run}`);
          for (const side of SIDES.map((_, i) => SIDES[(i + run) % SIDES.length])) {
            const result = await sessions[side].executeAsync((text, done) => window.qelPhases(text).then(done), xml);
            if (run > 0) runsOf[side].push(result);
          }
        }
        for (const side of SIDES) {
          const keys = Object.keys(runsOf[side][0]);
          results[side][size] = Object.fromEntries(keys.map((key) => [key, median(runsOf[side].map((r) => r[key] ?? 0))]));
        }
        console.error(`measured ${size} tasks`);
      }
    });
  });
});

const ms = (value, width = 9) => (value ?? 0).toFixed(0).padStart(width);
console.log(`Import phases, median of ${runs} runs, in milliseconds: the program in its window, the toolkit alone in`);
console.log(`the program's window and in Chromium. Each phase counts its own time, less that of the phases inside it.\n`);
for (const size of sizes) {
  console.log(`${size} tasks                                      |  program  toolkit Chromium | program/Chromium`);
  for (const [key, label] of [...PHASES, ['importMs', 'the import (to the promise)'], ['total', 'the import and the next frame']]) {
    const [p, t, c] = SIDES.map((side) => results[side][size][key] ?? 0);
    const ratio = c >= 1 ? (p / c).toFixed(2) : '';
    console.log(`  ${label.padEnd(45)}|${ms(p)}${ms(t)}${ms(c)} | ${ratio.padStart(8)}`);
  }
  console.log('');
}
