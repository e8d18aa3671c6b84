// Long-label benchmark: a document with one task whose name has 1,000, 5,000, 20,000 or 200,000
// characters (words and blanks), drawn by the program's canvas in a window of its test build:
// the import (which draws the task) and one redraw of the task. With --toolkit, the diagram
// toolkit as it comes is timed the same way, in the same engine, for comparison; its layout of
// the longest name takes minutes.
//
//   cmake --build build && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/long-labels.mjs [runs] [--toolkit]
import { makeHome, startApp, waitFor } from '../tests/e2e/harness.mjs';
import { plainModelerScript } from './toolkit-page.mjs';

const args = process.argv.slice(2);
const withToolkit = args.includes('--toolkit');
const runs = Number(args.find((a) => /^\d+$/.test(a)) ?? 3);
const sizes = [1000, 5000, 20000, 200000];

function nameOf(length) {
  const words = 'summarise the brief and list every open question for the team '.repeat(Math.ceil(length / 60));
  return words.slice(0, length);
}

function documentXml(name) {
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" isExecutable="false"><bpmn:task id="Task_1" name="${name}" /></bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1"><bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">
    <bpmndi:BPMNShape id="Task_1_di" bpmnElement="Task_1"><dc:Bounds x="200" y="200" width="100" height="80" /></bpmndi:BPMNShape>
  </bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;
}

// In the page: import, then redraw the task once; each side empties its canvas afterwards.
function installRunners(emptyXml, withPlain, done) {
  const editor = window.qelAutomation.editor;
  let plain = null;
  let overlay = null;
  if (withPlain) {
    const shown = document.querySelector('.editor-container').getBoundingClientRect();
    overlay = document.createElement('div');
    overlay.style.cssText = `position:fixed;left:${shown.left}px;top:${shown.top}px;width:${shown.width}px;height:${shown.height}px;background:#fafafa;z-index:10000;display:none`;
    document.body.appendChild(overlay);
    plain = new window.plainModelerBench.Modeler({ container: overlay });
  }
  async function timed(importXml, get) {
    let started = performance.now();
    await importXml();
    const importMs = performance.now() - started;
    const task = get('elementRegistry').get('Task_1');
    started = performance.now();
    get('eventBus').fire('element.changed', { element: task });
    const redrawMs = performance.now() - started;
    const drawn = [...document.querySelectorAll('[data-element-id="Task_1"] .djs-visual > text')].reduce((n, t) => n + t.textContent.length, 0);
    return { importMs, redrawMs, drawn };
  }
  window.qelLabelBench = {
    async program(xml) {
      const result = await timed(() => editor.importXml(xml), (name) => editor.getService(name));
      await editor.importXml(emptyXml);
      return result;
    },
    async toolkit(xml) {
      overlay.style.display = 'block';
      const result = await timed(() => plain.importXML(xml), (name) => plain.get(name));
      await plain.importXML(emptyXml);
      overlay.style.display = 'none';
      return result;
    }
  };
  done(true);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => value.toFixed(1).padStart(10);
function printRow({ size, program, toolkit }) {
  const line = `${String(size).padStart(8)} |${ms(program.importMs)}${ms(program.redrawMs)}${String(program.drawn).padStart(8)}`;
  console.log(toolkit ? `${line} |${ms(toolkit.importMs)}${ms(toolkit.redrawMs)}${String(toolkit.drawn).padStart(9)}` : line);
}

console.log(`Drawing one task with a long name, median of ${runs} runs (the toolkit's 200,000 once), in milliseconds.`);
console.log('"drawn": characters laid out on the canvas (the program adds the task type\'s icon and name).\n');
console.log('    name |   import   redraw   drawn' + (withToolkit ? ' |  toolkit:  import     redraw    drawn' : ''));
const home = makeHome();
const app = await startApp(home);
try {
  const { browser } = app;
  await waitFor(() => browser.execute(() => window.qelAutomation?.started === true), { what: 'the page start-up' });
  // The toolkit's longest layout keeps the page busy for minutes, beyond the driver's default wait.
  browser.options.connectionRetryTimeout = 1800000;
  await browser.setTimeout({ script: 1800000 });
  if (withToolkit) await browser.execute(plainModelerScript());
  await browser.executeAsync(installRunners, documentXml(''), withToolkit);
  for (const size of sizes) {
    const xml = documentXml(nameOf(size));
    const row = { size };
    for (const side of withToolkit ? ['program', 'toolkit'] : ['program']) {
      // The toolkit's longest layout takes minutes: once is enough there.
      const count = side === 'toolkit' && size >= 200000 ? 1 : runs;
      const measured = [];
      for (let run = 0; run < count; run++) {
        measured.push(await browser.executeAsync((name, text, done) => window.qelLabelBench[name](text).then(done), side, xml));
      }
      row[side] = {
        importMs: median(measured.map((m) => m.importMs)),
        redrawMs: median(measured.map((m) => m.redrawMs)),
        drawn: measured[0].drawn
      };
    }
    printRow(row);
  }
} finally {
  await app.stop();
  home.remove();
}
