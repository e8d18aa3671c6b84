// Large-body benchmark: 10 MB written to a file and read back through the page's own bridge
// to the shell, over and over in one window of the program's test build, while a second
// window calls the shell every few milliseconds. Prints the first transfer of a fresh program,
// the median and the slowest of the rest, and the other window's slowest answer meanwhile
// (the shell's main loop answers it, so a stall shows there) and its timer's longest gap.
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/bodies.mjs [runs] [--smoke]
//
// --smoke: one write and one read (the test script's check that the benchmark still works).
import { join } from 'node:path';
import { makeHome, startApp } from '../tests/e2e/harness.mjs';
import { pageStarted } from '../tests/e2e/page-document.mjs';
import { besideACallingWindow, callsOfTheCallingWindow, during, timed } from '../tests/e2e/large-bodies.mjs';

const smoke = process.argv.includes('--smoke');
const runs = smoke ? 1 : Number(process.argv.slice(2).find((a) => /^\d+$/.test(a)) ?? 10);
const SIZE = 10 * 1024 * 1024;

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const ms = (value) => (value === undefined ? '-' : value.toFixed(0)).padStart(7);

const home = makeHome();
const app = await startApp(home);
try {
  const { browser } = app;
  await browser.setTimeout({ script: 120000 });
  await pageStarted(browser);
  await besideACallingWindow(browser);

  const file = join(home.dir, 'documents', 'ten.bin');
  const measured = { write: [], read: [] };
  for (let i = 0; i < runs; i++) {
    for (const [kind, args] of [['write', [file, SIZE]], ['read', [file]]]) {
      const run = await timed(browser, kind, ...args);
      if (!run.result.ok) throw new Error(`${kind}: ${run.result.text}`);
      measured[kind].push(run);
    }
  }

  const { pings, timerGap } = await callsOfTheCallingWindow(browser);
  console.log(`10 MB through the page's bridge, ${runs} runs, ms`);
  console.log('          first  median(rest)  slowest(rest) | the other window\'s slowest answer meanwhile');
  for (const [kind, list] of Object.entries(measured)) {
    const rest = list.slice(1).map((run) => run.ms);
    const slowest = Math.max(0, ...list.map((run) => during(pings, run).slowest));
    console.log(`${kind.padEnd(6)} ${ms(list[0].ms)} ${ms(rest.length ? median(rest) : undefined)}       ${ms(rest.length ? Math.max(...rest) : undefined)}       | ${ms(slowest)}`);
  }
  console.log(`the other window's 4 ms timer: longest gap ${timerGap.toFixed(1)} ms`);
} finally {
  await app.stop();
  home.remove();
}
