// Keeping pace benchmark: how quickly the page answers a click and a change on a large diagram,
// and whether it then holds its thread by itself. Diagrams of 1,000 and 5,000 tasks, on the
// program's canvas and on the diagram toolkit as it comes (bench/toolkit-page.mjs), laid over
// the program's canvas in the same window, the two taking turns. Real input through xdotool:
//   - click to selected: the mouse press on a task to the first frame after the toolkit's
//     "selection.changed";
//   - a single change: the Right key (the selected task moves by one pixel) to the first frame
//     after "commandStack.changed";
//   - the longest stall in the 3 s after that change: the longest gap between the turns of a
//     zero-delay timer, which is the longest time anything held the page's thread.
// Prints the median over the runs for each.
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/keeping-pace.mjs [runs] [--smoke]
//
// --smoke: one run of 100 tasks (the test script's check that the benchmark works).
import { execFileSync } from 'node:child_process';
import { waitFor } from '../tests/e2e/harness.mjs';
import { focusWindow, sleep } from '../tests/e2e/app-windows.mjs';
import { generatedDiagramXml } from './generated-diagram.mjs';
import { inProgramWindow, pageStarted } from './program-window.mjs';
import { editorBox, plainModelerScript, preparePage, toolkitStyles } from './toolkit-page.mjs';

const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 3);
const sizes = smoke ? [100] : [1000, 5000];
const CLICKS = smoke ? 2 : 4;
const WATCH_MS = 3000;

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

// In the page: a canvas of the toolkit as it comes over the program's, shown only while it is
// measured; the probe that times input against the next frame; the stall watch.
function installProbe(box, done) {
  const overlay = document.createElement('div');
  overlay.style.cssText = `position:fixed;left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px;background:#fafafa;z-index:10000;display:none`;
  document.body.appendChild(overlay);
  const plain = new window.plainModelerBench.Modeler({ container: overlay });
  const program = window.qelAutomation.editor;
  const sides = { program: (name) => program.getService(name), toolkit: (name) => plain.get(name) };
  let input = null;
  let pending = null;
  let pointer = null;
  addEventListener('mousedown', (e) => (input = e.timeStamp), true);
  addEventListener('keydown', (e) => (input = e.timeStamp), true);
  addEventListener('mousemove', (e) => (pointer = { x: e.clientX, y: e.clientY }), true);
  // The first frame after `event`, less the input that led to it.
  const timeTo = (get, event) => {
    const bus = get('eventBus');
    const heard = () => {
      bus.off(event, heard);
      const from = input;
      requestAnimationFrame((t) => {
        const at = Math.max(t, performance.now());
        pending = { ms: at - from, at };
      });
    };
    bus.on(event, heard);
    pending = null;
  };
  window.qelPace = {
    pointer: () => pointer,
    async show(side, xml) {
      overlay.style.display = side === 'toolkit' ? 'block' : 'none';
      const get = sides[side];
      if (side === 'toolkit') await plain.importXML(xml);
      else await program.importXml(xml);
      const canvas = get('canvas');
      canvas.zoom(1);
      const { width, height } = canvas.viewbox();
      canvas.viewbox({ x: 0, y: 0, width, height });
      get('selection').select([]);
    },
    async hide(side, emptyXml) {
      if (side === 'toolkit') await plain.importXML(emptyXml);
      else await program.importXml(emptyXml);
      overlay.style.display = 'none';
    },
    centreOf(side, id) {
      const gfx = sides[side]('elementRegistry').getGraphics(id);
      const r = gfx.getBoundingClientRect();
      return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
    },
    expect: (side, event) => timeTo(sides[side], event),
    taken: () => pending,
    selected: (side) => sides[side]('selection').get().map((e) => e.id).join(),
    // The gaps between the turns of a zero-delay timer for `ms`, each with the time it began.
    watch(ms, done) {
      const end = performance.now() + ms;
      let last = performance.now();
      const gaps = [];
      const turn = () => {
        const now = performance.now();
        if (now - last > 20) gaps.push([last, now - last]);
        last = now;
        if (now < end) setTimeout(turn, 0);
        else done(gaps);
      };
      setTimeout(turn, 0);
    }
  };
  done(true);
}

async function pageOffset(browser, id) {
  xdotool('mousemove', '--window', id, 400, 400);
  await sleep(50);
  xdotool('mousemove', '--window', id, 401, 401);
  const seen = await waitFor(() => browser.execute(() => window.qelPace.pointer()), { what: 'the pointer in the page' });
  return { dx: 401 - seen.x, dy: 401 - seen.y };
}

const taken = (browser, what) => waitFor(() => browser.execute(() => window.qelPace.taken()), { what, timeout: 30000, interval: 20 });

/** One side's figures on one diagram. */
async function measure(browser, side, xml, id, offset, tasks) {
  await browser.executeAsync((s, x, done) => window.qelPace.show(s, x).then(() => done(true)), side, xml);
  await sleep(1500);
  const clicks = [];
  let change = NaN;
  let stall = NaN;
  let after = NaN;
  for (let i = 0; i < CLICKS; i++) {
    const task = `Task_${[2, 44, 4, 42][i % 4]}`;
    const { x, y } = await browser.execute((s, t) => window.qelPace.centreOf(s, t), side, task);
    xdotool('mousemove', '--window', id, x + offset.dx, y + offset.dy);
    await sleep(300);
    await browser.execute((s) => window.qelPace.expect(s, 'selection.changed'), side);
    xdotool('click', 1);
    clicks.push((await taken(browser, `the click selecting ${task}`)).ms);
    const selected = await browser.execute((s) => window.qelPace.selected(s), side);
    if (selected !== task) throw new Error(`the click selected "${selected}", not ${task}`);
    // Clear of the toolkit's double-click time before the next press.
    await sleep(600);
    if (i === CLICKS - 1) {
      await browser.execute((s) => window.qelPace.expect(s, 'commandStack.changed'), side);
      const watching = browser.executeAsync((ms, done) => window.qelPace.watch(ms, done), WATCH_MS);
      xdotool('key', 'Right');
      const drawn = await taken(browser, 'the change');
      change = drawn.ms;
      const gaps = await watching;
      stall = Math.max(0, ...gaps.map(([, gap]) => gap));
      after = Math.max(0, ...gaps.filter(([start]) => start >= drawn.at).map(([, gap]) => gap));
    }
  }
  await browser.executeAsync((s, x, done) => window.qelPace.hide(s, x).then(() => done(true)), side, generatedDiagramXml(0));
  return { click: median(clicks), change, stall, after };
}

const quantile = (xs, q) => {
  const s = [...xs].filter((x) => !Number.isNaN(x)).sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};
const median = (xs) => quantile(xs, 0.5);

const samples = {};
await inProgramWindow('chosen', async (browser) => {
  await pageStarted(browser);
  await browser.setTimeout({ script: 180000 });
  await browser.execute(plainModelerScript());
  await browser.executeAsync(preparePage, toolkitStyles());
  const box = await editorBox(browser);
  await browser.executeAsync(installProbe, box);
  const id = await focusWindow('main');
  await sleep(500);
  const offset = await pageOffset(browser, id);
  for (let run = 0; run < runs; run++) {
    for (const tasks of sizes) {
      const xml = generatedDiagramXml(tasks, run);
      for (const side of run % 2 ? ['toolkit', 'program'] : ['program', 'toolkit']) {
        const result = await measure(browser, side, xml, id, offset, tasks);
        for (const [what, ms] of Object.entries(result)) ((samples[`${tasks}`] ??= {})[`${side} ${what}`] ??= []).push(ms);
      }
    }
  }
});

const ms = (v) => `${v.toFixed(1).padStart(7)} ms`;
console.log(`Keeping pace on large diagrams: median over ${runs} run(s), real input through xdotool.`);
console.log('The program beside the toolkit alone in the same window; "stall" is the longest time the');
console.log(`page's thread was held in the ${WATCH_MS / 1000} s after the change (the change's own handling and drawing`);
console.log('included); "after the edit is drawn" leaves those out: what the page does by itself later.\n');
for (const tasks of sizes) {
  const of = (key) => median(samples[`${tasks}`][key]);
  const lines = [
    ['click', 'click to selected'],
    ['change', 'a single change'],
    ['stall', `longest stall in ${WATCH_MS / 1000} s after an edit`],
    ['after', '  of them, after the edit is drawn']
  ];
  for (const [what, label] of lines) {
    console.log(`${String(tasks).padStart(5)} tasks  ${label.padEnd(36)} program ${ms(of(`program ${what}`))}   toolkit ${ms(of(`toolkit ${what}`))}`);
  }
}
