// Import and export benchmark: generated diagrams of 100, 1,000 and 5,000 tasks, imported and
// exported by the program's canvas (its extension package, renderer and task-type upkeep) and by
// the diagram toolkit as it comes, taking turns in one window of the program's test build; one
// such window for each rendering policy of the web view (bench/renderings.mjs, --rendering=a,b).
// Prints the median of the runs; the toolkit is the baseline. Also times the page's own upkeep: the task-type entry sync
// that every import and export runs, the deferred entry upkeep after an import, and the handling
// of one change (selection and document stores, status bar, title).
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/import-export.mjs [runs] [--smoke]
//
// --smoke: one run of 100 tasks after the warm-up (the test script's check that the benchmark still works).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from '../tests/e2e/harness.mjs';
import { generatedDiagramXml } from './generated-diagram.mjs';
import { inProgramWindow, pageStarted } from './program-window.mjs';
import { renderingsFromArgs } from './renderings.mjs';

const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 5);
const sizes = smoke ? [100] : [100, 1000, 5000];
const renderings = smoke ? renderingsFromArgs(process.argv, ['chosen']) : renderingsFromArgs(process.argv);

function plainModelerScript() {
  const ui = join(ROOT, 'ui');
  const vite = join(ui, 'node_modules/vite/bin/vite.js');
  execFileSync(process.execPath, [vite, 'build', '--config', join(ROOT, 'bench/plain-modeler.vite.config.mjs')], {
    cwd: ui,
    stdio: ['ignore', 'ignore', 'inherit']
  });
  const bundle = readFileSync(join(ROOT, 'build/bench/plain-modeler/plain-modeler.js'), 'utf8');
  return `${bundle}\nwindow.plainModelerBench = plainModelerBench;`;
}

// In the page: one run on the program's canvas, then one on the toolkit's, each of which leaves
// its canvas empty again, so that each side works with only its own diagram in memory. The
// entry upkeep is timed by wrapping the zero-delay timers that the imports schedule (that of
// the big diagram and that of the import which clears it); the sync by an export whose
// serialisation is left out.
function installRunners(emptyXml, done) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const nativeSetTimeout = window.setTimeout;
  const idle = () => new Promise((r) => nativeSetTimeout(r, 0));
  // Lets the collector catch up with the import before the next timing.
  const settle = () => new Promise((r) => nativeSetTimeout(r, 200));
  const editor = window.qelAutomation.editor;
  const bpmnjs = editor.getService('bpmnjs');
  const shown = document.querySelector('.editor-container').getBoundingClientRect();
  const overlay = document.createElement('div');
  overlay.style.cssText = `position:fixed;left:${shown.left}px;top:${shown.top}px;width:${shown.width}px;height:${shown.height}px;background:#fafafa;z-index:10000;display:none`;
  document.body.appendChild(overlay);
  const plain = new window.plainModelerBench.Modeler({ container: overlay });

  async function changes(eventBus) {
    const started = performance.now();
    for (let i = 0; i < 20; i++) {
      eventBus.fire('commandStack.changed', { trigger: 'execute' });
      await Promise.resolve();
    }
    return (performance.now() - started) / 20;
  }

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

  window.qelBench = {
    async program(xml) {
      const big = await timedUpkeep(async () => {
        const started = performance.now();
        await editor.importXml(xml);
        return performance.now() - started;
      });
      await frame();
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
      const changeMs = await changes(editor.getService('eventBus'));
      const cleared = await timedUpkeep(() => editor.importXml(emptyXml).then(() => 0));
      return { importMs: big.workMs, exportMs, syncMs, registryMs, upkeepMs: big.upkeepMs + cleared.upkeepMs, changeMs, bytes: text.length };
    },
    async toolkit(xml) {
      overlay.style.display = 'block';
      let started = performance.now();
      await plain.importXML(xml);
      plain.get('canvas').zoom('fit-viewport', 'auto');
      const importMs = performance.now() - started;
      await idle();
      await frame();
      await settle();
      started = performance.now();
      const { xml: text } = await plain.saveXML({ format: true });
      const exportMs = performance.now() - started;
      const changeMs = await changes(plain.get('eventBus'));
      await plain.importXML(emptyXml);
      overlay.style.display = 'none';
      return { importMs, exportMs, changeMs, bytes: text.length };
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

// One window of the program under `rendering`: every size, the program and the toolkit taking turns.
async function measureIn(rendering) {
  const program = {};
  const toolkit = {};
  await inProgramWindow(rendering, async (browser) => {
    await pageStarted(browser);
    await browser.setTimeout({ script: 600000 });
    await browser.execute(plainModelerScript());
    await browser.executeAsync(installRunners, generatedDiagramXml(0));
    for (const size of sizes) {
      const xml = generatedDiagramXml(size);
      const runsOf = { program: [], toolkit: [] };
      // The first round warms up.
      for (let run = 0; run <= runs; run++) {
        for (const side of run % 2 ? ['toolkit', 'program'] : ['program', 'toolkit']) {
          const result = await browser.executeAsync((name, text, done) => window.qelBench[name](text).then(done), side, xml);
          if (run > 0) runsOf[side].push(result);
        }
      }
      // The upkeep takes a few milliseconds at most, near the clock's resolution: its mean is shown.
      const medians = (list) =>
        Object.fromEntries(
          Object.keys(list[0]).map((key) => [key, key === 'upkeepMs' ? mean(list.map((r) => r[key])) : median(list.map((r) => r[key]))])
        );
      program[size] = medians(runsOf.program);
      toolkit[size] = medians(runsOf.toolkit);
    }
  });
  return { program, toolkit };
}

const measured = {};
for (const rendering of renderings) measured[rendering] = await measureIn(rendering);

const ms = (value, width = 9) => value.toFixed(1).padStart(width);
console.log(`Import and export, median of ${runs} runs, in milliseconds. "Toolkit": the diagram toolkit alone, without`);
console.log(`the program's extension package and modules, in the same engine. The page's clock counts whole`);
console.log(`milliseconds: the entry sync and one change are means of 20, the upkeep after import a mean of the runs.\n`);
for (const rendering of renderings) {
  const { program, toolkit } = measured[rendering];
  console.log(`\nrendering: ${rendering}`);
  console.log('   tasks |   import   toolkit  ratio |   export   toolkit |  entry sync  (one pass over the elements)  upkeep after import |  one change   toolkit');
  for (const size of sizes) {
    const p = program[size];
    const t = toolkit[size];
    console.log(
      `${String(size).padStart(8)} |${ms(p.importMs)} ${ms(t.importMs)} ${(p.importMs / t.importMs).toFixed(2).padStart(6)} |` +
        `${ms(p.exportMs)} ${ms(t.exportMs)} |${ms(p.syncMs, 12)} ${ms(p.registryMs, 27)} ${ms(p.upkeepMs, 20)} |${ms(p.changeMs, 12)} ${ms(t.changeMs)}`
    );
  }
  if (!smoke) {
    const growth = (key) => (program[5000][key] / Math.max(program[1000][key], 0.1)).toFixed(1);
    console.log(
      `\nGrowth from 1,000 to 5,000 tasks (5.0 is linear): entry sync ${growth('syncMs')} (the toolkit's own pass over its elements ${growth('registryMs')}), upkeep after import ${growth('upkeepMs')}, one change ${growth('changeMs')}.`
    );
    const importMet = sizes.every((size) => program[size].importMs <= toolkit[size].importMs);
    console.log(
      `Targets: import at or below the toolkit at every size: ${importMet ? 'met' : 'not met'}; ` +
        `export of 5,000 tasks at most 500 ms: ${program[5000].exportMs <= 500 ? 'met' : 'not met'} ` +
        `(the toolkit's own export takes ${ms(toolkit[5000].exportMs, 1)} ms).`
    );
  }
}
