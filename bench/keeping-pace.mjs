// Keeping pace benchmark: how quickly the page answers a click and a change on a large diagram,
// and whether it then holds its thread by itself. Diagrams of 1,000 and 5,000 tasks (and 5,000
// once more with the program's Outline shown), on the program's canvas and on the diagram
// toolkit as it comes (bench/toolkit-page.mjs), side by side in one window: the toolkit's canvas
// over the right half of the program's, each holding the same diagram for the whole run, the two
// taking turns of four clicks and a change. Both drawings are in the page all the time, so what
// the engine pays for the page as a whole falls on both alike, and a slow moment of the machine
// falls on neighbouring samples of both. Real input through xdotool:
//   - click to selected: the mouse press on a task to the first frame after the toolkit's
//     "selection.changed";
//   - a single change: the Right key (the selected task moves by one pixel) to the first frame
//     after "commandStack.changed";
//   - the longest stall in the 3 s after that change: the longest gap between the turns of a
//     zero-delay timer, which is the longest time anything held the page's thread.
// Each side's turn begins with a press that is not counted: at 5,000 tasks the first press in a
// canvas after the other one was used takes 1.5-2 s on either side alike. Prints the median over
// all samples for each; the first change after an import, 1.5-2 s on either side alike too, is
// one of them.
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/keeping-pace.mjs [runs] [--smoke]
//
// --smoke: one run of 100 tasks, and of 100 with the Outline (the test script's check that the
// benchmark works).
import { execFileSync } from 'node:child_process';
import { waitFor } from '../tests/e2e/harness.mjs';
import { focusWindow, sleep } from '../tests/e2e/app-windows.mjs';
import { generatedDiagramXml } from './generated-diagram.mjs';
import { inProgramWindow, pageStarted } from './program-window.mjs';
import { editorBox, plainModelerScript, preparePage, toolkitStyles } from './toolkit-page.mjs';

const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 3);
// Each diagram size, and the last once more with the program's Outline shown: its rows, one per
// element, are in the page whatever the canvas does.
const sizes = smoke ? [100] : [1000, 5000];
const configs = [...sizes.map((tasks) => ({ tasks, label: `${tasks} tasks` })), { tasks: sizes.at(-1), outline: true, label: `${sizes.at(-1)} tasks, Outline shown` }];
const CLICKS = smoke ? 2 : 4;
const WATCH_MS = 3000;

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

// In the page: a canvas of the toolkit as it comes over the program's, shown only while it is
// measured; the probe that times input against the next frame; the stall watch.
function installProbe(done) {
  const overlay = document.createElement('div');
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
    // Over the right half of the program's canvas, whose place in the window is `box`.
    place(box) {
      const half = Math.floor(box.width / 2);
      overlay.style.cssText = `position:fixed;left:${box.left + half}px;top:${box.top}px;width:${box.width - half}px;height:${box.height}px;background:#fafafa;z-index:10000;border-left:1px solid #888`;
      plain.get('canvas').resized();
    },
    centreOfOutlineButton() {
      const r = document.querySelector('[aria-label="Outline"]').getBoundingClientRect();
      return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };
    },
    outlineRows: () => document.querySelectorAll('.outline-panel .row').length,
    // Both canvases show `xml` at 100% from the eleventh column on.
    async show(xml) {
      await plain.importXML(xml);
      await program.importXml(xml);
      for (const get of Object.values(sides)) {
        const canvas = get('canvas');
        canvas.zoom(1);
        const { width, height } = canvas.viewbox();
        canvas.viewbox({ x: 1500, y: 60, width, height });
        get('selection').select([]);
      }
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

// Tasks of the second and third rows whose centres lie 150 and 300 px from a canvas's left at the
// viewbox `show` sets: clear of the palettes, and of the flows that run back from the end of one
// row to the start of the next. The press that opens a turn goes to the first row's.
const TASKS = ['Task_49', 'Task_89', 'Task_50', 'Task_90'];

async function click(browser, side, task, id, offset) {
  const { x, y } = await browser.execute((s, t) => window.qelPace.centreOf(s, t), side, task);
  xdotool('mousemove', '--window', id, x + offset.dx, y + offset.dy);
  await sleep(300);
  await browser.execute((s) => window.qelPace.expect(s, 'selection.changed'), side);
  xdotool('click', 1);
  const { ms } = await taken(browser, `the click selecting ${task}`);
  const selected = await browser.execute((s) => window.qelPace.selected(s), side);
  if (selected !== task) throw new Error(`the click on the ${side}'s canvas selected "${selected}", not ${task}`);
  // Clear of the toolkit's double-click time before the next press.
  await sleep(600);
  return ms;
}

/** The Right key on the selected task: the change drawn, and the stalls in the time after it. */
async function change(browser, side) {
  await browser.execute((s) => window.qelPace.expect(s, 'commandStack.changed'), side);
  const watching = browser.executeAsync((ms, done) => window.qelPace.watch(ms, done), WATCH_MS);
  xdotool('key', 'Right');
  const drawn = await taken(browser, 'the change');
  const gaps = await watching;
  return {
    change: drawn.ms,
    stall: Math.max(0, ...gaps.map(([, gap]) => gap)),
    after: Math.max(0, ...gaps.filter(([start]) => start >= drawn.at).map(([, gap]) => gap))
  };
}

/** One run on one diagram: each side's turn, in `order`: a press not counted, the clicks, the change. */
async function measure(browser, order, id, offset, record) {
  for (const side of order) {
    await click(browser, side, 'Task_9', id, offset);
    for (const task of TASKS) record(side, 'click', await click(browser, side, task, id, offset));
    for (const [what, ms] of Object.entries(await change(browser, side))) record(side, what, ms);
  }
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
  await browser.executeAsync(installProbe);
  await browser.execute((box) => window.qelPace.place(box), await editorBox(browser));
  const id = await focusWindow('main');
  await sleep(500);
  const offset = await pageOffset(browser, id);
  for (const { tasks, outline, label } of configs) {
    if (outline) {
      const { x, y } = await browser.execute(() => window.qelPace.centreOfOutlineButton());
      xdotool('mousemove', '--window', id, x + offset.dx, y + offset.dy);
      xdotool('click', 1);
      await waitFor(() => browser.execute(() => window.qelPace.outlineRows() > 0), { what: 'the Outline' });
      await browser.execute((box) => window.qelPace.place(box), await editorBox(browser));
    }
    await browser.executeAsync((x, done) => window.qelPace.show(x).then(() => done(true)), generatedDiagramXml(tasks));
    await sleep(1500);
    const record = (side, what, ms) => ((samples[label] ??= {})[`${side} ${what}`] ??= []).push(ms);
    for (let run = 0; run < runs; run++) {
      await measure(browser, run % 2 ? ['toolkit', 'program'] : ['program', 'toolkit'], id, offset, record);
    }
  }
});

const ms = (v) => `${v.toFixed(1).padStart(7)} ms`;
console.log(`Keeping pace on large diagrams: ${runs} run(s), ${TASKS.length} clicks and a change each, real input through xdotool.`);
console.log('Medians. The program beside the toolkit alone, side by side in the same window; "stall" is the longest time the');
console.log(`page's thread was held in the ${WATCH_MS / 1000} s after the change (the change's own handling and drawing`);
console.log('included); "after the edit is drawn" leaves those out: what the page does by itself later.\n');
for (const { label: config } of configs) {
  const of = (key) => median(samples[config][key]);
  const lines = [
    ['click', 'click to selected'],
    ['change', 'a single change'],
    ['stall', `longest stall in ${WATCH_MS / 1000} s after an edit`],
    ['after', '  of them, after the edit is drawn']
  ];
  for (const [what, label] of lines) {
    console.log(`${config.padEnd(26)} ${label.padEnd(36)} program ${ms(of(`program ${what}`))}   toolkit ${ms(of(`toolkit ${what}`))}`);
  }
}
