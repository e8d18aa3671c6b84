import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { generatedDiagramXml } from '../../bench/generated-diagram.mjs';
import { makeHome, test, waitFor } from './harness.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { doubleClickOn, labelEditorOpen } from './typing-matrix.mjs';




const TASKS = 1000;

// Pixels of a screenshot's area within a small distance of the caption colour #94a3b8.
function captionPixels(file, { x, y, width, height }) {
  const histogram = execFileSync('convert', [file, '-crop', `${width}x${height}+${x}+${y}`, '-format', '%c', 'histogram:info:-'], { encoding: 'utf8' });
  let count = 0;
  for (const [, n, r, g, b] of histogram.matchAll(/^\s*(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+)/gm)) {
    if (Math.hypot(r - 148, g - 163, b - 184) < 30) count += Number(n);
  }
  return count;
}

test('a document of 1,000 tasks opens fitted into the window, its labels laid out, and a click selects a task', async () => {
  const home = makeHome();
  const file = documentFile(home, 'large.bpmn', generatedDiagramXml(TASKS));
  const { browser, script } = await startProgram({ home });
  await openByKeys(script, file);
  await waitFor(
    () =>
      browser.execute(
        (n) => window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type === 'bpmn:Task').length === n,
        TASKS
      ),
    { what: `the ${TASKS} tasks drawn`, timeout: 90000 }
  );
  const shown = await browser.execute(() => {
    const canvas = window.qelAutomation.editor.getService('canvas');
    const container = canvas.getContainer();
    const viewbox = canvas.viewbox();
    const label = document.querySelector('.djs-element[data-element-id="Task_7"] .djs-label > tspan:not([data-qel-caption])').getBBox();
    return {
      tasks: window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type === 'bpmn:Task').length,
      display: getComputedStyle(container).display,
      container: { width: container.clientWidth, height: container.clientHeight },
      viewbox,
      label: { width: label.width, height: label.height }
    };
  });
  assert.equal(shown.tasks, TASKS);
  assert.notEqual(shown.display, 'none');
  // The view is reckoned with the canvas's real size, and the whole diagram fits in it.
  assert.deepEqual(shown.viewbox.outer, shown.container);
  const { x, y, width, height, inner } = shown.viewbox;
  assert.ok(x <= inner.x + 1 && y <= inner.y + 1, JSON.stringify(shown.viewbox));
  assert.ok(x + width >= inner.x + inner.width - 1 && y + height >= inner.y + inner.height - 1, JSON.stringify(shown.viewbox));
  // "Step 7" measured and centred in its task of 100 x 80.
  assert.ok(shown.label.width > 10 && shown.label.width < 100, JSON.stringify(shown.label));
  assert.ok(shown.label.height > 5 && shown.label.height < 80, JSON.stringify(shown.label));

  const centre = await browser.execute(() => {
    const box = document.querySelector('.djs-element[data-element-id="Task_7"]').getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  });
  await browser.action('pointer').move({ x: centre.x, y: centre.y, origin: 'viewport' }).down().up().perform();
  await waitFor(
    () => browser.execute(() => window.qelAutomation.editor.getService('selection').get().map((e) => e.id).join() === 'Task_7'),
    { what: 'Task_7 selected by the click' }
  );

  // The caption, the task type's icon and name, is painted: shown at twice its size, the
  // task's top strip holds pixels of the caption's colour.
  const strip = await browser.execute(() => {
    const canvas = window.qelAutomation.editor.getService('canvas');
    const task = window.qelAutomation.editor.getService('elementRegistry').get('Task_7');
    const { width, height } = canvas.getSize();
    canvas.viewbox({ x: task.x - 50, y: task.y - 50, width: width / 2, height: height / 2 });
    const box = document.querySelector('.djs-element[data-element-id="Task_7"] .djs-visual > rect').getBoundingClientRect();
    return { x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width), height: 48 };
  });
  await new Promise((r) => setTimeout(r, 500));
  const shot = join(home.dir, 'caption.png');
  await browser.saveScreenshot(shot);
  assert.ok(captionPixels(shot, strip) > 20, `caption pixels in ${JSON.stringify(strip)}`);

  // The caption is drawn in the label's text, which the label editor hides while it is open: the
  // caption stays painted, and only the label's own line goes.
  await doubleClickOn(browser, '.djs-element[data-element-id="Task_7"] .djs-visual > rect');
  await waitFor(() => labelEditorOpen(browser), { what: 'the label editor open on Task_7' });
  const runs = await browser.execute(() => {
    const label = document.querySelector('.djs-element[data-element-id="Task_7"] .djs-label');
    return [...label.children].map((run) => `${run.textContent}:${getComputedStyle(run).display}`);
  });
  assert.deepEqual(runs.slice(0, 1), ['Step 7:none']);
  assert.ok(runs.length === 3 && runs.slice(1).every((run) => !run.endsWith(':none')), JSON.stringify(runs));
  await new Promise((r) => setTimeout(r, 300));
  const editing = join(home.dir, 'caption-while-editing.png');
  await browser.saveScreenshot(editing);
  assert.ok(captionPixels(editing, strip) > 20, `caption pixels while the label is typed, in ${JSON.stringify(strip)}`);
});
