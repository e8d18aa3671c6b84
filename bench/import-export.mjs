// Import and export benchmark: generated diagrams of 100, 1,000 and 5,000 tasks, imported and
// exported by the program's canvas (its extension package, renderer and task-type upkeep) and by
// the diagram toolkit as it comes, in one window of the program's test build and in Chromium (Debian's
// chromium and chromium-driver, headless), all three taking turns in one run; one program window for
// each rendering policy of the web view (bench/renderings.mjs, --rendering=a,b). Prints the median
// of the runs; the toolkit in Chromium is the baseline. Also times the page's own upkeep: the task-type entry sync
// that every import and export runs, the deferred entry upkeep after an import, and the handling
// of one change (selection and document stores, status bar, title).
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/import-export.mjs [runs] [--smoke]
//
// --smoke: one run of 100 tasks after the warm-up (the test script's check that the benchmark still works).
import { generatedDiagramXml } from './generated-diagram.mjs';
import { inChromiumWindow } from './chromium-window.mjs';
import { cpuMs } from './process-tree.mjs';
import { inProgramWindow, pageStarted } from './program-window.mjs';
import { renderingsFromArgs } from './renderings.mjs';
import { editorBox, plainModelerScript, preparePage, toolkitStyles } from './toolkit-page.mjs';

const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 5);
const sizes = smoke ? [100] : [100, 1000, 5000];
const renderings = smoke ? renderingsFromArgs(process.argv, ['chosen']) : renderingsFromArgs(process.argv);

// In the page: how long the handling of one change takes, a mean of 20 (the page's clock counts
// whole milliseconds).
function installChangeTimer(done) {
  window.qelChangeMs = async (eventBus) => {
    const started = performance.now();
    for (let i = 0; i < 20; i++) {
      eventBus.fire('commandStack.changed', { trigger: 'execute' });
      await Promise.resolve();
    }
    return (performance.now() - started) / 20;
  };
  done(true);
}

// In the page: the toolkit as it comes, on a canvas of `box`'s place and size that shows only
// while it works, so that the program's canvas beside it stays out of its way. The same runner
// serves the program's window and Chromium. Each run leaves its canvas empty again.
function installToolkitRunner(box, emptyXml, done) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const idle = () => new Promise((r) => setTimeout(r, 0));
  // Lets the collector catch up with the import before the next timing.
  const settle = () => new Promise((r) => setTimeout(r, 200));
  const overlay = document.createElement('div');
  overlay.style.cssText = `position:fixed;left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px;background:#fafafa;z-index:10000;display:none`;
  document.body.appendChild(overlay);
  const plain = new window.plainModelerBench.Modeler({ container: overlay });

  // The import and the next frame, then the rest of the run.
  window.qelToolkitBench = {
    async show(xml) {
      overlay.style.display = 'block';
      const started = performance.now();
      await plain.importXML(xml);
      plain.get('canvas').zoom('fit-viewport', 'auto');
      const importMs = performance.now() - started;
      await frame();
      return { importMs, shownMs: performance.now() - started };
    },
    async rest() {
      await idle();
      await settle();
      const started = performance.now();
      const { xml: text } = await plain.saveXML({ format: true });
      const exportMs = performance.now() - started;
      const changeMs = await window.qelChangeMs(plain.get('eventBus'));
      await plain.importXML(emptyXml);
      overlay.style.display = 'none';
      return { exportMs, changeMs, bytes: text.length };
    }
  };
  done(true);
}

// In the program's page: one run on the program's canvas, which leaves it empty again. The
// entry upkeep is timed by wrapping the zero-delay timers that the imports schedule (that of
// the big diagram and that of the import which clears it); the sync by an export whose
// serialisation is left out.
function installProgramRunner(emptyXml, done) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const nativeSetTimeout = window.setTimeout;
  const idle = () => new Promise((r) => nativeSetTimeout(r, 0));
  const settle = () => new Promise((r) => nativeSetTimeout(r, 200));
  const editor = window.qelAutomation.editor;
  const bpmnjs = editor.getService('bpmnjs');

  async function timedUpkeep(work) {
    let upkeepMs = 0;
    window.setTimeout = (callback, delay, ...rest) =>
      nativeSetTimeout(() => {
        const started = performance.now();
        callback(...rest);
        upkeepMs += performance.now() - started;
      }, delay);
    const workMs = await work();
    window.setTimeout = nativeSetTimeout;
    await idle();
    return { workMs, upkeepMs };
  }

  // The import and the next frame (with the upkeep it schedules), then the rest of the run.
  let big;
  window.qelProgramBench = {
    async show(xml) {
      let shownMs = 0;
      big = await timedUpkeep(async () => {
        const started = performance.now();
        await editor.importXml(xml);
        const importMs = performance.now() - started;
        await frame();
        shownMs = performance.now() - started;
        return importMs;
      });
      return { importMs: big.workMs, shownMs };
    },
    async rest() {
      await settle();
      let started = performance.now();
      const text = await editor.getXml();
      const exportMs = performance.now() - started;
      const saveXML = bpmnjs.saveXML;
      bpmnjs.saveXML = async () => ({ xml: '' });
      started = performance.now();
      for (let i = 0; i < 20; i++) await editor.getXml();
      const syncMs = (performance.now() - started) / 20;
      bpmnjs.saveXML = saveXML;
      const registry = editor.getService('elementRegistry');
      started = performance.now();
      for (let i = 0; i < 20; i++) registry.filter((element) => element.type === 'bpmn:Task');
      const registryMs = (performance.now() - started) / 20;
      const changeMs = await window.qelChangeMs(editor.getService('eventBus'));
      const cleared = await timedUpkeep(() => editor.importXml(emptyXml).then(() => 0));
      return { exportMs, syncMs, registryMs, upkeepMs: big.upkeepMs + cleared.upkeepMs, changeMs, bytes: text.length };
    }
  };
  done(true);
}

const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// The first round warms up; the upkeep takes a few milliseconds at most, near the clock's
// resolution: its mean is shown, of everything else the median.
const summary = (list) =>
  Object.fromEntries(
    Object.keys(list[0]).map((key) => [key, key === 'upkeepMs' ? mean(list.map((r) => r[key])) : median(list.map((r) => r[key]))])
  );

// One window of the program under `rendering` beside `chromium`: every size, the program, the
// toolkit in the program's window and the toolkit in Chromium taking turns.
async function measureIn(rendering, chromium, chromiumPid) {
  const results = { program: {}, toolkit: {}, chromium: {} };
  await inProgramWindow(rendering, async (browser, programPid) => {
    await pageStarted(browser);
    await browser.setTimeout({ script: 600000 });
    const box = await editorBox(browser);
    const empty = generatedDiagramXml(0);
    const script = plainModelerScript();
    await browser.execute(script);
    await browser.executeAsync(installChangeTimer);
    await browser.executeAsync(installToolkitRunner, box, empty);
    await browser.executeAsync(installProgramRunner, empty);
    await chromium.url('about:blank');
    await chromium.executeAsync(preparePage, toolkitStyles());
    await chromium.execute(script);
    await chromium.executeAsync(installChangeTimer);
    await chromium.executeAsync(installToolkitRunner, box, empty);
    // One run of a side: the import timed by the page's clock and by the processor time of the
    // browser's processes (which a busy machine disturbs less), then the rest.
    const run = async (session, processes, runner, xml) => {
      const cpuBefore = cpuMs(processes);
      const shown = await session.executeAsync((name, text, done) => window[name].show(text).then(done), runner, xml);
      const cpu = cpuMs(processes) - cpuBefore;
      const rest = await session.executeAsync((name, done) => window[name].rest().then(done), runner);
      return { ...shown, cpuMs: cpu, ...rest };
    };
    const sides = {
      program: (xml) => run(browser, programPid, 'qelProgramBench', xml),
      toolkit: (xml) => run(browser, programPid, 'qelToolkitBench', xml),
      chromium: (xml) => run(chromium, chromiumPid, 'qelToolkitBench', xml)
    };
    const names = Object.keys(sides);
    for (const size of sizes) {
      const runsOf = Object.fromEntries(names.map((name) => [name, []]));
      for (let run = 0; run <= runs; run++) {
        // The same names for every side, new ones in every round; each side goes first in turn.
        const xml = generatedDiagramXml(size, `${size}.${run}`);
        const order = names.map((_, i) => names[(i + run) % names.length]);
        for (const side of order) {
          const result = await sides[side](xml);
          if (run > 0) runsOf[side].push(result);
        }
      }
      for (const name of names) results[name][size] = summary(runsOf[name]);
    }
  });
  return results;
}

const measured = {};
await inChromiumWindow(async (chromium, chromiumPid) => {
  await chromium.setTimeout({ script: 600000 });
  for (const rendering of renderings) measured[rendering] = await measureIn(rendering, chromium, chromiumPid);
});

const ms = (value, width = 9) => value.toFixed(1).padStart(width);
const ratio = (a, b) => (a / b).toFixed(2).padStart(6);
console.log(`Import and export, median of ${runs} runs, in milliseconds. "Toolkit": the diagram toolkit alone, without`);
console.log(`the program's extension package and modules, in the program's engine; "Chromium": the same in Chromium.`);
console.log(`"Shown": the import and the next frame; "processor": the processor time that took, of all the browser's`);
console.log(`processes, in steps of 10 ms. The page's clock counts whole milliseconds: the entry sync`);
console.log(`and one change are means of 20, the upkeep after import a mean of the runs.\n`);
for (const rendering of renderings) {
  const { program, toolkit, chromium } = measured[rendering];
  console.log(`\nrendering: ${rendering}`);
  console.log(
    '   tasks |   import   toolkit  Chromium  ratio |    shown   toolkit  Chromium  ratio | processor   toolkit  Chromium  ratio |   export   toolkit  Chromium |' +
      '  entry sync  (one pass over the elements)  upkeep after import |  one change   toolkit'
  );
  for (const size of sizes) {
    const [p, t, c] = [program[size], toolkit[size], chromium[size]];
    console.log(
      `${String(size).padStart(8)} |${ms(p.importMs)} ${ms(t.importMs)} ${ms(c.importMs)} ${ratio(p.importMs, c.importMs)} |` +
        `${ms(p.shownMs)} ${ms(t.shownMs)} ${ms(c.shownMs)} ${ratio(p.shownMs, c.shownMs)} |` +
        `${ms(p.cpuMs)} ${ms(t.cpuMs)} ${ms(c.cpuMs)} ${ratio(p.cpuMs, c.cpuMs)} |` +
        `${ms(p.exportMs)} ${ms(t.exportMs)} ${ms(c.exportMs)} |${ms(p.syncMs, 12)} ${ms(p.registryMs, 27)} ${ms(p.upkeepMs, 20)} |` +
        `${ms(p.changeMs, 12)} ${ms(t.changeMs)}`
    );
  }
  if (!smoke) {
    const growth = (key) => (program[5000][key] / Math.max(program[1000][key], 0.1)).toFixed(1);
    console.log(
      `\nGrowth from 1,000 to 5,000 tasks (5.0 is linear): entry sync ${growth('syncMs')} (the toolkit's own pass over its elements ${growth('registryMs')}), upkeep after import ${growth('upkeepMs')}, one change ${growth('changeMs')}.`
    );
    // Judged on the time until the diagram is shown as well: work moved past the import's end
    // still keeps the user waiting.
    const met = (key) => {
      const against = (size) => program[size][key] / chromium[size][key];
      return against(1000) <= 1.0 && against(5000) <= 1.2 ? 'met' : 'not met';
    };
    console.log(
      `Targets: against the toolkit in Chromium at most 1.0 at 1,000 tasks and 1.2 at 5,000: import ${met('importMs')}, shown ${met('shownMs')}; ` +
        `export of 5,000 tasks at most 500 ms: ${program[5000].exportMs <= 500 ? 'met' : 'not met'} ` +
        `(the toolkit's own export takes ${ms(toolkit[5000].exportMs, 1)} ms, in Chromium ${ms(chromium[5000].exportMs, 1)} ms).`
    );
  }
}
