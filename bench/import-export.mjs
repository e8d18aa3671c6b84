// Import and export benchmark: generated diagrams of 100, 1,000 and 5,000 tasks, imported and
// exported by the program's canvas (its extension package, renderer and task-type upkeep) and by
// the diagram toolkit as it comes, in the same window of the program's test build. Prints the
// median of the runs; the toolkit run is the baseline.
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/import-export.mjs [runs]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, ROOT, startApp, waitFor } from '../tests/e2e/harness.mjs';
import { generatedDiagramXml } from './generated-diagram.mjs';

const runs = Number(process.argv[2] ?? 5);
const sizes = [100, 1000, 5000];

function plainModelerScript() {
  const ui = join(ROOT, 'ui');
  execFileSync(process.execPath, [join(ui, 'node_modules/vite/bin/vite.js'), 'build', '--config', join(ROOT, 'bench/plain-modeler.vite.config.mjs')], {
    cwd: ui,
    stdio: ['ignore', 'ignore', 'inherit']
  });
  return readFileSync(join(ROOT, 'build/bench/plain-modeler/plain-modeler.js'), 'utf8');
}

// Runs in the page. Both sides keep the previous run's diagram, so each import also clears one.
function installBench(done) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const timer = () => new Promise((r) => setTimeout(r, 0));
  const editor = window.qelAutomation.editor;
  const shown = document.querySelector('.editor-container').getBoundingClientRect();
  const overlay = document.createElement('div');
  overlay.style.cssText = `position:fixed;left:${shown.left}px;top:${shown.top}px;width:${shown.width}px;height:${shown.height}px;background:#fafafa;z-index:10000;display:none`;
  document.body.appendChild(overlay);
  const plain = new window.plainModelerBench.Modeler({ container: overlay });

  async function edit(modeling, registry) {
    const task = registry.get('Task_0');
    const started = performance.now();
    modeling.updateLabel(task, `Renamed ${started}`);
    await Promise.resolve();
    return performance.now() - started;
  }

  window.qelBench = {
    async program(xml) {
      overlay.style.display = 'none';
      let started = performance.now();
      await editor.importXml(xml);
      const importMs = performance.now() - started;
      started = performance.now();
      await timer();
      const upkeepMs = performance.now() - started;
      await frame();
      const editMs = await edit(editor.getService('modeling'), editor.getService('elementRegistry'));
      started = performance.now();
      const text = await editor.getXml();
      const exportMs = performance.now() - started;
      started = performance.now();
      await editor.getService('bpmnjs').saveXML({ format: true });
      const serialiseMs = performance.now() - started;
      return { importMs, upkeepMs, editMs, exportMs, syncMs: Math.max(0, exportMs - serialiseMs), bytes: text.length };
    },
    async toolkit(xml) {
      overlay.style.display = 'block';
      let started = performance.now();
      await plain.importXML(xml);
      plain.get('canvas').zoom('fit-viewport', 'auto');
      const importMs = performance.now() - started;
      await timer();
      await frame();
      const editMs = await edit(plain.get('modeling'), plain.get('elementRegistry'));
      started = performance.now();
      const { xml: text } = await plain.saveXML({ format: true });
      const exportMs = performance.now() - started;
      overlay.style.display = 'none';
      return { importMs, editMs, exportMs, bytes: text.length };
    }
  };
  done(true);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const home = makeHome();
const app = await startApp(home);
const results = [];
try {
  const { browser } = app;
  await waitFor(() => browser.execute(() => !!window.qelAutomation), { what: 'the canvas interface' });
  await browser.execute(`${plainModelerScript()}\nwindow.plainModelerBench = plainModelerBench;`);
  await browser.executeAsync(installBench);
  await browser.setTimeout({ script: 600000 });

  for (const size of sizes) {
    const xml = generatedDiagramXml(size);
    const program = [];
    const toolkit = [];
    for (let run = 0; run <= runs; run++) {
      const p = await browser.executeAsync((text, done) => window.qelBench.program(text).then(done), xml);
      const t = await browser.executeAsync((text, done) => window.qelBench.toolkit(text).then(done), xml);
      if (run === 0) continue; // warm-up
      program.push(p);
      toolkit.push(t);
    }
    const m = (list, key) => median(list.map((r) => r[key]));
    results.push({
      size,
      importProgram: m(program, 'importMs'),
      importToolkit: m(toolkit, 'importMs'),
      exportProgram: m(program, 'exportMs'),
      exportToolkit: m(toolkit, 'exportMs'),
      sync: m(program, 'syncMs'),
      upkeep: m(program, 'upkeepMs'),
      editProgram: m(program, 'editMs'),
      editToolkit: m(toolkit, 'editMs')
    });
  }
} finally {
  await app.stop();
  home.remove();
}

const f = (ms) => ms.toFixed(1).padStart(8);
console.log(`import and export, median of ${runs} runs, milliseconds ("toolkit": the diagram toolkit without the program's extension package and modules)\n`);
console.log('   tasks | import  program  toolkit  ratio | export  program  toolkit | entry sync  upkeep after import | one edit  program  toolkit');
for (const r of results) {
  console.log(
    `${String(r.size).padStart(8)} |        ${f(r.importProgram)} ${f(r.importToolkit)} ${(r.importProgram / r.importToolkit).toFixed(2).padStart(6)} |` +
      `        ${f(r.exportProgram)} ${f(r.exportToolkit)} |  ${f(r.sync)}            ${f(r.upkeep)} |          ${f(r.editProgram)} ${f(r.editToolkit)}`
  );
}
const [, thousand, fiveThousand] = results;
const growth = (key) => fiveThousand[key] / Math.max(thousand[key], 0.05);
console.log(
  `\ngrowth from 1,000 to 5,000 tasks (5.0 is linear): entry sync ${growth('sync').toFixed(1)}, upkeep after import ${growth('upkeep').toFixed(1)}, one edit ${growth('editProgram').toFixed(1)} (toolkit ${growth('editToolkit').toFixed(1)})`
);
console.log(
  `targets: import ≤ 1.3 × toolkit at every size: ${results.every((r) => r.importProgram <= 1.3 * r.importToolkit) ? 'met' : 'NOT met'}; ` +
    `export of 5,000 tasks ≤ 500 ms: ${fiveThousand.exportProgram <= 500 ? 'met' : 'NOT met'}`
);
