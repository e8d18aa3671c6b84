import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, shoot, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys } from './app-windows.mjs';
import { tasksDiagram } from './documents.mjs';
import { startProgram } from './scripted-program.mjs';

const planXml = tasksDiagram({
  name: 'Draft',
  processName: 'Draft',
  tasks: [
    { id: 'Context_1', name: 'Facts', attributes: 'qel:stepType="context" qel:source="file"', bounds: [200, 200] },
    { id: 'Task_1', name: 'Picture', bounds: [400, 200] }
  ]
});

/** A mouse click at a point of what `selector` finds: its middle, or (fx, fy) of its box. */
async function clickOn(browser, selector, fx = 0.5, fy = 0.5) {
  const { x, y } = await browser.execute(
    (s, fx, fy) => {
      const box = document.querySelector(s).getBoundingClientRect();
      return { x: Math.round(box.x + box.width * fx), y: Math.round(box.y + box.height * fy) };
    },
    selector,
    fx,
    fy
  );
  await browser.action('pointer').move({ x, y, origin: 'viewport' }).down().up().perform();
}

const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '25', text]);
const panelText = (browser, selector) =>
  browser.execute((s) => document.querySelector(`.properties-panel ${s}`)?.textContent ?? null, selector);
const headerIs = (browser, name) =>
  waitFor(async () => (await panelText(browser, '.panel-type-name')) === name, { what: `the panel header "${name}"` });
async function saved(file, what, check) {
  await waitFor(() => check(readFileSync(file, 'utf8')), { what }).catch((error) => {
    throw new Error(`${error.message}; the file holds:\n${readFileSync(file, 'utf8')}`);
  });
}

const boxHolds = (browser, label, text) =>
  waitFor(
    () => browser.execute((s) => document.querySelector(s).value, `.properties-panel [id="${label}"]`).then((v) => v === text),
    { what: `"${text}" in "${label}"` }
  );

/** Clicks a box of the panel and waits until it has the keyboard focus. */
async function clickBox(browser, label) {
  const selector = `.properties-panel [id="${label}"]`;
  await clickOn(browser, selector);
  await waitFor(() => browser.execute((s) => document.activeElement === document.querySelector(s), selector), {
    what: `the focus in "${label}"`
  });
  await focusWindow('main');
}

async function pickType(browser, name, screenshot) {
  await clickOn(browser, '.type-switcher-btn');
  if (screenshot) await shoot(browser, screenshot);
  const index = await waitFor(
    () =>
      browser.execute((name) => {
        const names = [...document.querySelectorAll('.switcher-item .switcher-name')].map((n) => n.textContent);
        return names.indexOf(name) + 1;
      }, name),
    { what: `the popover item "${name}"` }
  );
  const item = `.switcher-item:nth-of-type(${index})`;
  // The popover scrolls under the wheel until the item shows.
  const hidden = () =>
    browser.execute((s) => {
      const box = document.querySelector(s).getBoundingClientRect();
      const frame = document.querySelector('.type-switcher-popover').getBoundingClientRect();
      return box.bottom > frame.bottom || box.top < frame.top;
    }, item);
  for (let turns = 0; (await hidden()) && turns < 20; turns++) {
    const { x, y } = await browser.execute(() => {
      const frame = document.querySelector('.type-switcher-popover').getBoundingClientRect();
      return { x: Math.round(frame.x + frame.width / 2), y: Math.round(frame.y + frame.height / 2) };
    });
    await browser.action('wheel').scroll({ x, y, deltaY: 120, origin: 'viewport' }).perform();
  }
  await clickOn(browser, item);
}

test('the properties panel edits a task, switches its type, sets an image and renames the diagram', async () => {
  const home = makeHome();
  const picture = join(home.dir, 'documents', 'Logo.PNG');
  copyFileSync(join(ROOT, 'icons/32x32.png'), picture);
  const { browser, script, file } = await startProgram({ home, name: 'plan.qel', document: planXml, shown: 'Context_1' });

  // The panel comes with Ctrl+\ and shows the diagram while nothing is selected.
  pressKeys('ctrl+backslash');
  await headerIs(browser, 'Diagram');

  // Type a Context task's content and save at once: the file holds all of it.
  await clickOn(browser, '.djs-element[data-element-id="Context_1"]');
  await headerIs(browser, 'Context');
  await clickBox(browser, 'Content');
  typeText('Quarterly numbers');
  // Ctrl+S comes as a menu event, which can overtake key presses the page has not handled yet.
  await boxHolds(browser, 'Content', 'Quarterly numbers');
  pressKeys('ctrl+s');
  await saved(file, 'the typed content in the file', (xml) => xml.includes('qel:content="Quarterly numbers"'));

  // The popover switches it to a plain task; Ctrl+Z brings back the type and its values.
  await pickType(browser, 'Task', 'properties-switcher.png');
  await headerIs(browser, 'Task');
  assert.equal(await browser.execute(() => document.querySelector('.type-switcher-popover')), null);
  pressKeys('ctrl+z');
  await headerIs(browser, 'Context');
  assert.equal(
    await browser.execute(() => document.querySelector('.properties-panel [id="Content"]').value),
    'Quarterly numbers'
  );

  // The plain task becomes an Image, whose picture comes from the open dialog as a data URI.
  await clickOn(browser, '.djs-element[data-element-id="Task_1"]');
  await headerIs(browser, 'Task');
  await pickType(browser, 'Image');
  await headerIs(browser, 'Image');
  script.answer({ dialog: 'open', path: picture });
  await clickOn(browser, '.properties-panel .file-btn');
  const expected = `data:image/png;base64,${readFileSync(picture).toString('base64')}`;
  // The preview shows the chosen file from its blob; the value is the data URI.
  await waitFor(() => browser.execute(() => document.querySelector('.properties-panel .preview')?.getAttribute('src')), {
    what: 'the preview'
  }).then((src) => assert.match(src, /^blob:qel:\/\/localhost\//));
  await waitFor(
    () =>
      browser.execute(
        (e) => window.qelAutomation.editor.getService('elementRegistry').get('Task_1').businessObject.imageSource === e,
        expected
      ),
    { what: 'the data URI in the element' }
  );
  const imageDialog = script.shown().at(-1);
  assert.equal(imageDialog.title, 'Choose Image');
  assert.deepEqual(imageDialog.filters.map((f) => f.name), ['Images']);
  await focusWindow('main');
  pressKeys('ctrl+s');
  await saved(file, 'the image in the file', (xml) => xml.includes(`qel:imageSource="${expected}"`));
  await shoot(browser, 'properties-panel.png');

  // Nothing selected: the diagram form; its name becomes the definitions' name too.
  await clickOn(browser, '.djs-container svg', 0.03, 0.05);
  await headerIs(browser, 'Diagram');
  await clickBox(browser, 'Name');
  pressKeys('ctrl+a');
  typeText('Roadmap');
  await boxHolds(browser, 'Name', 'Roadmap');
  pressKeys('ctrl+s');
  await saved(file, 'the diagram name in the file', (xml) => /<bpmn:definitions [^>]*name="Roadmap"/.test(xml));
  assert.match(readFileSync(file, 'utf8'), /<bpmn:process id="Process_1" name="Roadmap"/);
});
