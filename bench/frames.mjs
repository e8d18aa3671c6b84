// Frame benchmark: how the page keeps up while a user pans, zooms and scrolls a diagram of
// 1,000 tasks, and while the getting-started guide plays its animations, under each rendering
// policy of the web view (bench/renderings.mjs). Real input through xdotool: a drag on the
// empty canvas, Ctrl with the wheel, the wheel alone, and the Right key in the guide. The page
// times its frames (the gaps between animation frames while the gesture goes on). The program's
// test build, one start per policy and round, the policies taking turns.
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/frames.mjs [runs] [--rendering=a,b] [--smoke]
//
// --smoke: one run of the default policies on 100 tasks (the test script's check that it works).
import { execFileSync } from 'node:child_process';
import { waitFor } from '../tests/e2e/harness.mjs';
import { focusWindow, sleep } from '../tests/e2e/app-windows.mjs';
import { generatedDiagramXml } from './generated-diagram.mjs';
import { inProgramWindow, pageStarted } from './program-window.mjs';
import { renderingsFromArgs } from './renderings.mjs';

const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 5);
const tasks = smoke ? 100 : 1000;
const renderings = renderingsFromArgs(process.argv);

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

// In the page: records the time of every animation frame between start() and stop(), and the
// client position of the last pointer move (to find the page inside its X window).
function installRecorder() {
  const recorder = { times: [], on: false, pointer: null };
  const tick = (t) => {
    if (recorder.on) recorder.times.push(t);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  addEventListener('pointermove', (e) => (recorder.pointer = { x: e.clientX, y: e.clientY }), true);
  window.qelFrames = {
    start() { recorder.times = []; recorder.on = true; },
    stop() {
      recorder.on = false;
      const gaps = recorder.times.slice(1).map((t, i) => t - recorder.times[i]);
      return gaps;
    },
    pointer: () => recorder.pointer
  };
}

// Where page point (x, y) is inside the X window: moves the pointer there and reads it back.
async function pageOffset(browser, id) {
  xdotool('mousemove', '--window', id, 400, 400);
  const seen = await waitFor(() => browser.execute(() => window.qelFrames.pointer()), { what: 'the pointer in the page' });
  return { dx: 400 - seen.x, dy: 400 - seen.y };
}

// Zoom 0.5 with the diagram's top left corner at the view's: the view's top left is empty canvas.
function placeView(browser) {
  return browser.execute(() => {
    const canvas = window.qelAutomation.editor.getService('canvas');
    canvas.zoom(0.5);
    const { width, height } = canvas.viewbox();
    canvas.viewbox({ x: 0, y: 0, width, height });
    const box = document.querySelector('.editor-container').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });
}

const viewOf = (browser) =>
  browser.execute(() => {
    const { x, y, scale } = window.qelAutomation.editor.getService('canvas').viewbox();
    return { x, y, scale };
  });

// The gaps between frames while `gesture` goes on; `moved` says whether the view changed as
// the gesture should have changed it (a gesture that did nothing is an error, not a figure).
async function timed(browser, what, gesture, moved) {
  const before = await viewOf(browser);
  await browser.execute(() => window.qelFrames.start());
  gesture();
  await sleep(300);  // the frames the last input caused
  const gaps = await browser.execute(() => window.qelFrames.stop());
  const after = await viewOf(browser);
  if (!moved(before, after)) throw new Error(`${what} did not move the view: ${JSON.stringify({ before, after })}`);
  return gaps;
}

function stepped(count, each) {
  const args = [];
  for (let i = 0; i < count; i++) args.push(...each, 'sleep', '0.016');
  return args;
}

async function diagramFrames(rendering) {
  return inProgramWindow(rendering, async (browser) => {
    await pageStarted(browser);
    await browser.setTimeout({ script: 120000 });
    await browser.executeAsync((xml, done) => window.qelAutomation.editor.importXml(xml).then(done), generatedDiagramXml(tasks));
    await browser.execute(installRecorder);
    const id = await focusWindow('main');
    await sleep(1000);
    const { dx, dy } = await pageOffset(browser, id);
    const view = await placeView(browser);
    await sleep(500);
    const grab = { x: Math.round(view.left + 30 + dx), y: Math.round(view.top + 30 + dy) };
    const middle = { x: Math.round(view.left + view.width / 2 + dx), y: Math.round(view.top + view.height / 2 + dy) };
    const result = {};
    // A drag on the empty canvas: the grabbed point stays under the pointer, so stays empty.
    result.pan = await timed(browser, 'the drag', () =>
      xdotool('mousemove', '--window', id, grab.x, grab.y, 'mousedown', 1,
              ...stepped(60, ['mousemove_relative', '--', -8, -5]), 'mouseup', 1),
      (a, b) => b.x > a.x + 100 && b.y > a.y + 100);
    await placeView(browser);
    xdotool('mousemove', '--window', id, middle.x, middle.y);
    await sleep(300);
    result.zoom = await timed(browser, 'Ctrl with the wheel', () =>
      xdotool('keydown', 'ctrl', ...stepped(8, ['click', 4]), ...stepped(4, ['click', 5]), 'keyup', 'ctrl'),
      (a, b) => b.scale > a.scale * 1.1);
    await placeView(browser);
    await sleep(300);
    result.scroll = await timed(browser, 'the wheel', () => xdotool(...stepped(30, ['click', 5]), ...stepped(15, ['click', 4])),
      (a, b) => b.y > a.y + 50);
    return result;
  });
}

// The guide of a fresh home: the Right key moves it on, each step's drawing animates.
async function guideFrames(rendering) {
  return inProgramWindow(rendering, async (browser) => {
    await waitFor(() => browser.execute(() => document.querySelector('[aria-label="Getting started guide"]') !== null), {
      what: 'the guide'
    });
    await browser.execute(installRecorder);
    await focusWindow('main');
    await sleep(1500);
    const gaps = [];
    for (let step = 2; step <= 5; step++) {
      await browser.execute(() => window.qelFrames.start());
      xdotool('key', 'Right');
      await sleep(1500);
      gaps.push(...(await browser.execute(() => window.qelFrames.stop())));
    }
    return { guide: gaps };
  }, { guide: true });
}

const quantile = (xs, q) => {
  if (xs.length === 0) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const median = (xs) => quantile(xs, 0.5);

// Per policy and gesture: each run's median and 95th-percentile gap and its number of frames.
const samples = Object.fromEntries(renderings.map((r) => [r, {}]));
const record = (rendering, result) => {
  for (const [gesture, gaps] of Object.entries(result)) {
    const list = (samples[rendering][gesture] ??= []);
    list.push({ median: median(gaps), p95: quantile(gaps, 0.95), frames: gaps.length + 1 });
  }
};
for (let run = 0; run < runs; run++) {
  for (const rendering of run % 2 ? [...renderings].reverse() : renderings) {
    record(rendering, await diagramFrames(rendering));
    record(rendering, await guideFrames(rendering));
  }
}

const gestures = ['pan', 'zoom', 'scroll', 'guide'];
const ms = (v, w) => v.toFixed(1).padStart(w);
console.log(`Frames while a user pans, zooms and scrolls ${tasks} tasks, and while the guide animates: the gaps`);
console.log(`between animation frames in the page, median over ${runs} runs of each run's median and 95th percentile, ms`);
console.log(`(16.7 is every frame of a 60 Hz display); frames: how many the gesture drew.\n`);
console.log(`${'rendering'.padEnd(24)}|${gestures.map((g) => `${g.padStart(8)} median    p95 frames`).join(' |')}`);
for (const rendering of renderings) {
  const cells = gestures.map((g) => {
    const list = samples[rendering][g];
    return `${ms(median(list.map((s) => s.median)), 15)}${ms(median(list.map((s) => s.p95)), 7)}${String(median(list.map((s) => s.frames))).padStart(7)}`;
  });
  console.log(`${rendering.padEnd(24)}|${cells.join(' |')}`);
}
if (renderings.length > 1) {
  const [base, ...others] = renderings;
  for (const other of others) {
    const ratios = gestures.map((g) => {
      const of = (r) => median(samples[r][g].map((s) => s.p95));
      return `${g} ${(of(other) / of(base)).toFixed(2)}`;
    });
    console.log(`\n95th-percentile gap of ${other} against ${base} (at most 1.00 is no slower): ${ratios.join(', ')}`);
  }
}
