// The page keeps pace with the hand by itself, and nothing the user types is lost to what the
// page does meanwhile: real keys and pointer input (xdotool, WebDriver actions) in the real
// program; script calls only read state back.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { generatedDiagramXml } from '../../bench/generated-diagram.mjs';
import { ROOT, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep, xWindow } from './app-windows.mjs';
import { tasksDiagram } from './documents.mjs';
import { startProgram } from './scripted-program.mjs';
import { pageOrigin, xdotool } from './pointer-input.mjs';
import {
  boxHolds,
  clickOn,
  clickToFocus,
  doubleClickOn,
  labelEditorFocused,
  labelEditorOpen,
  pointOf,
  shapeOf,
  typeText
} from './typing-matrix.mjs';

const nameOf = (browser, id) =>
  browser.execute((i) => window.qelAutomation.editor.getService('elementRegistry').get(i)?.businessObject.name ?? null, id);

async function savedHolds(file, what, check) {
  await waitFor(() => check(readFileSync(file, 'utf8')), { what }).catch((error) => {
    throw new Error(`${error.message}; the file holds:\n${readFileSync(file, 'utf8')}`);
  });
}

/** The program with `xml` opened from a file by Ctrl+O, drawn within `within` ms; `shown` is an element of it. */
async function opened(xml, shown, { within } = {}) {
  const started = await startProgram({ name: 'plan.qel', document: xml, shown, within });
  await focusWindow('main');
  return started;
}

/** Two neighbouring tasks of one row, both in full view below the quick bar, and the page point of the second. */
function neighboursInView(browser) {
  return browser.execute(() => {
    const registry = window.qelAutomation.editor.getService('elementRegistry');
    const view = document.querySelector('.editor-container').getBoundingClientRect();
    const inView = (r) => r.left > view.left + 20 && r.right < view.right - 20 && r.top > view.top + 120 && r.bottom < view.bottom - 60;
    for (let i = 0; i < 4999; i++) {
      if (i % 40 === 39) continue;
      const a = registry.getGraphics(`Task_${i}`)?.getBoundingClientRect();
      const b = registry.getGraphics(`Task_${i + 1}`)?.getBoundingClientRect();
      if (a && b && inView(a) && inView(b)) return { first: i, second: i + 1, at: { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) } };
    }
    return null;
  });
}

const widthOnScreen = (browser, id) =>
  browser.execute((i) => window.qelAutomation.editor.getService('elementRegistry').getGraphics(i).getBoundingClientRect().width, id);

/** Ctrl with the mouse wheel over the task `id`, as a user zooms in on it, until it is 80 pixels wide or more. */
async function zoomInOn(browser, origin, id) {
  for (let round = 0; round < 40 && (await widthOnScreen(browser, id)) < 80; round++) {
    const { x, y } = await pointOf(browser, shapeOf(id));
    xdotool('mousemove', origin.x + x, origin.y + y, 'keydown', 'ctrl', 'click', '--repeat', 5, '--delay', 30, 4, 'keyup', 'ctrl');
    await sleep(300);
  }
}

// Drawing the finished label holds a page of 5,000 tasks for about half a second here; the keys
// typed meanwhile must not overtake the double-click that came before them.
test('5,000 tasks: a label finished with Enter, the next task double-clicked and typed into at once, every key in its label', { timeout: 240000 }, async () => {
  const { browser } = await opened(generatedDiagramXml(5000), 'Task_4999', { within: 120000 });
  const origin = await pageOrigin(browser, xWindow('main'));
  await zoomInOn(browser, origin, 'Task_2500');
  const pair = await waitFor(() => neighboursInView(browser), { what: 'two tasks in full view' });
  const first = await pointOf(browser, shapeOf(`Task_${pair.first}`));
  xdotool('mousemove', origin.x + first.x, origin.y + first.y, 'click', '--repeat', 2, '--delay', 60, 1);
  await labelEditorFocused(browser);
  xdotool('key', 'End');
  typeText(' one');
  // One run of input, as a hand gives it: Enter, a double-click on the next task, the words.
  xdotool(
    'key', 'Return',
    'mousemove', origin.x + pair.at.x, origin.y + pair.at.y,
    'click', '--repeat', 2, '--delay', 60, 1,
    'type', '--delay', 25, 'two words'
  );
  await waitFor(async () => (await nameOf(browser, `Task_${pair.first}`)) === `Step ${pair.first} one`, { what: 'the first label' });
  // The last keys in the open editor, wherever the first ones went.
  await waitFor(
    () => browser.execute(() => (document.querySelector('.djs-direct-editing-content')?.innerText ?? '').endsWith('words')),
    { what: 'the words in the label editor', timeout: 20000 }
  );
  xdotool('key', 'Return');
  await waitFor(async () => !(await labelEditorOpen(browser)), { what: 'the second label finished', timeout: 20000 });
  assert.equal(await nameOf(browser, `Task_${pair.second}`), `Step ${pair.second}two words`);
  assert.equal(await nameOf(browser, `Task_${pair.first}`), `Step ${pair.first} one`);
});

const DIAGRAM_WITH_VERSION = tasksDiagram({
  name: 'Plan',
  processName: 'Plan',
  meta: '<qel:workflowMeta version="1.0" description="Goal" />',
  tasks: [{ id: 'Draft', name: 'Draft', bounds: [150, 150] }]
});

test('the Version box cleared stays empty, in the box and in the saved file, until the user types', { timeout: 120000 }, async () => {
  const { browser, file } = await opened(DIAGRAM_WITH_VERSION, 'Draft');
  const version = '.properties-panel [id="Version"]';
  pressKeys('ctrl+backslash');
  await clickToFocus(browser, version);
  await focusWindow('main');
  pressKeys('ctrl+a', 'BackSpace');
  await boxHolds(browser, version, '');
  // Well past the form's write and what follows it.
  await sleep(1200);
  assert.equal(await browser.execute((s) => document.querySelector(s).value, version), '');
  pressKeys('ctrl+s');
  await savedHolds(file, 'the empty version in the file', (xml) => /<qel:workflowMeta [^>]*version=""/.test(xml));

  typeText('2.0');
  await boxHolds(browser, version, '2.0');
  await sleep(800);
  assert.equal(await browser.execute((s) => document.querySelector(s).value, version), '2.0');
  pressKeys('ctrl+s');
  await savedHolds(file, 'version 2.0 in the file', (xml) => /<qel:workflowMeta [^>]*version="2\.0"/.test(xml));
});

const PICTURE_AND_TASK = tasksDiagram({
  tasks: [
    { id: 'Picture_1', name: 'Picture', attributes: 'qel:stepType="image"', bounds: [150, 150] },
    { id: 'Other', name: 'Other', bounds: [450, 150] }
  ]
});

test('a picture whose read ends while a label is typed completes the label first: the file holds both', { timeout: 120000 }, async () => {
  const { browser, file, script, home } = await opened(PICTURE_AND_TASK, 'Other');
  const picture = join(home.dir, 'documents', 'logo.png');
  copyFileSync(join(ROOT, 'icons/32x32.png'), picture);
  const expected = `data:image/png;base64,${readFileSync(picture).toString('base64')}`;
  const imageSource = () =>
    browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Picture_1').businessObject.imageSource ?? null);
  pressKeys('ctrl+backslash');
  await clickOn(browser, shapeOf('Picture_1'));
  await waitFor(() => browser.execute(() => document.querySelector('.properties-panel .file-btn') !== null), { what: 'the image field' });
  // The dialog gives its answer a moment later, when the user is typing a label.
  script.answer({ dialog: 'open', path: picture, after_ms: 1200 });
  await clickOn(browser, '.properties-panel .file-btn');
  await doubleClickOn(browser, shapeOf('Other'));
  await labelEditorFocused(browser);
  xdotool('key', 'End');
  typeText(' typed');
  assert.equal(await imageSource(), null, 'the picture came before the label was typed');
  await waitFor(async () => (await imageSource()) === expected, { what: 'the picture in the element', timeout: 20000 });
  await waitFor(async () => (await nameOf(browser, 'Other')) === 'Other typed', { what: 'the typed label kept', timeout: 5000 });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await savedHolds(file, 'the label and the picture in the file', (xml) => xml.includes('name="Other typed"') && xml.includes(`qel:imageSource="${expected}"`));
});
