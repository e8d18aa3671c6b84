import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { startProgram } from './scripted-program.mjs';

const START = 'a1b2c3d4-0001-0001-0001-000000000001';
const END = 'a1b2c3d4-0001-0002-0001-000000000001';
const CONTEXT = 'a1b2c3d4-0002-0001-0001-000000000002';
const DATA_STORE = 'a1b2c3d4-0001-0007-0001-000000000001';
const SHOTS = join(ROOT, 'build', 'e2e-screenshots');

/** The middle of what `selector` finds, in viewport pixels. */
function centreOf(browser, selector) {
  return browser.execute((s) => {
    const element = document.querySelector(s);
    if (!element) return null;
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }, selector);
}

async function at(browser, selector) {
  return waitFor(() => centreOf(browser, selector), { what: selector });
}

const pointer = (browser) => browser.action('pointer', { parameters: { pointerType: 'mouse' } });

async function clickOn(browser, selector) {
  const { x, y } = await at(browser, selector);
  await pointer(browser).move({ x, y, origin: 'viewport' }).down().pause(30).up().perform();
}

const point = (browser, where) => (typeof where === 'string' ? at(browser, where) : where);

/** Moves from `start` to `end` in steps, as a hand does. */
function moveInSteps(chain, start, end) {
  for (let i = 1; i <= 8; i++) {
    const x = Math.round(start.x + ((end.x - start.x) * i) / 8);
    const y = Math.round(start.y + ((end.y - start.y) * i) / 8);
    chain = chain.move({ x, y, origin: 'viewport', duration: 20 });
  }
  return chain;
}

/** Press on `from`, move in steps to `to`, release: the way a user drags. */
async function dragTo(browser, from, to) {
  const start = await point(browser, from);
  const chain = pointer(browser).move({ ...start, origin: 'viewport' }).down().pause(50);
  await moveInSteps(chain, start, await point(browser, to)).pause(50).up().perform();
}

/** A point of the canvas, at the fractions (fx, fy) of its width and height, in viewport pixels. */
function canvasPoint(browser, fx, fy) {
  return browser.execute(
    (fx, fy) => {
      const box = document.querySelector('.editor-container').getBoundingClientRect();
      return { x: Math.round(box.x + box.width * fx), y: Math.round(box.y + box.height * fy) };
    },
    fx,
    fy
  );
}

const shapeAt = (id) => `.djs-element.djs-shape[data-element-id="${id}"]`;

function elements(browser) {
  return browser.execute(() =>
    window.qelAutomation.editor
      .getService('elementRegistry')
      .filter((e) => !e.labelTarget && e.type !== 'bpmn:Process')
      .map((e) => ({ id: e.id, type: e.type, stepType: e.businessObject.stepType ?? null, source: e.source?.id, target: e.target?.id }))
  );
}

const clipboard = () => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' });

async function clipboardBecomes(expected, what) {
  await waitFor(() => {
    try {
      return clipboard() === expected;
    } catch {
      return false;
    }
  }, { what, timeout: 5000 });
}

/** The global connect tool, then a drag from one shape to the other. */
async function connect(browser, from, to) {
  const tool = await at(browser, '[data-tool="connect-tool"]');
  const source = await at(browser, shapeAt(from));
  // The tool takes hold with the first moves; the pointer then enters the source from beside it,
  // so the source is hovered while the tool is active (a loaded page may merge quick moves).
  const beside = { x: source.x - 60, y: source.y };
  const chain = pointer(browser).move({ ...tool, origin: 'viewport' }).down().pause(30).up();
  await moveInSteps(chain, tool, beside).pause(150).perform();
  await moveInSteps(pointer(browser), beside, source).pause(150).perform();
  await dragTo(browser, source, shapeAt(to));
}

test('place from both bars, connect, save, and copy the diagram and a prompt', async () => {
  const { home, browser, script } = await startProgram();
  const file = join(home.dir, 'documents', 'placed.qel');
  await focusWindow('main');

  await dragTo(browser, `.entry[data-type-id="${START}"] .type`, await canvasPoint(browser, 0.25, 0.5));
  await clickOn(browser, '.category[data-category="ai"]');
  await dragTo(browser, `.category-menu [data-type-id="${CONTEXT}"]`, await canvasPoint(browser, 0.45, 0.5));
  assert.equal(await browser.execute(() => document.querySelector('.category-menu')), null, 'the press closed the menu');
  await dragTo(browser, `.entry[data-type-id="${END}"] .type`, await canvasPoint(browser, 0.65, 0.5));

  let placed = await elements(browser);
  assert.deepEqual(placed.map((e) => [e.type, e.stepType]).sort(), [
    ['bpmn:EndEvent', null],
    ['bpmn:StartEvent', null],
    ['bpmn:Task', 'context']
  ]);

  const id = (type) => placed.find((e) => e.type === type).id;
  await connect(browser, id('bpmn:StartEvent'), id('bpmn:Task'));
  await connect(browser, id('bpmn:Task'), id('bpmn:EndEvent'));
  placed = await elements(browser);
  assert.deepEqual(
    placed.filter((e) => e.type === 'bpmn:SequenceFlow').map((e) => [e.source, e.target]).sort(),
    [[id('bpmn:StartEvent'), id('bpmn:Task')], [id('bpmn:Task'), id('bpmn:EndEvent')]].sort()
  );

  mkdirSync(SHOTS, { recursive: true });
  await browser.saveScreenshot(join(SHOTS, 'bars.png'));

  script.answer({ dialog: 'save', path: file });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(() => {
    try {
      return readFileSync(file, 'utf8').length > 0;
    } catch {
      return false;
    }
  }, { what: 'the saved file' });
  const saved = readFileSync(file, 'utf8');
  assert.match(saved, /<bpmn:startEvent id="[^"]+"/);
  assert.match(saved, /<bpmn:endEvent id="[^"]+"/);
  assert.match(saved, /<bpmn:task id="[^"]+" qel:stepType="context"/);
  assert.equal(saved.match(/<bpmn:sequenceFlow /g).length, 2);

  await clickOn(browser, '.quick-bar .action:last-child');
  await clipboardBecomes(saved, 'the diagram on the clipboard');
  assert.equal(await browser.execute(() => document.querySelector('.quick-bar .action:last-child').textContent), 'Copied!');

  await clickOn(browser, '[title="Build prompts to generate .qel files"]');
  await clickOn(browser, '.card[data-template="Execute workflow"] .card-header');
  await clickOn(browser, '.card[data-template="Execute workflow"] .copy');
  await clipboardBecomes('Using https://qel.studio/llms.txt, execute the attached .qel workflow', 'the prompt on the clipboard');
});

test('the palette and the open panel survive a restart; the add menu closes on a canvas press', async () => {
  const home = makeHome();
  let { app } = await startProgram({ home, script: false });
  const entries = (browser) =>
    browser.execute(() => [...document.querySelectorAll('.palette-bar .entry')].map((e) => e.getAttribute('title') ?? e.querySelector('.type').title));

  await clickOn(app.browser, '.palette-bar .add');
  await clickOn(app.browser, '.editor-container');
  assert.equal(await app.browser.execute(() => document.querySelector('.add-menu')), null);

  await clickOn(app.browser, '.palette-bar .add');
  await clickOn(app.browser, `.add-menu [data-type-id="${DATA_STORE}"]`);
  assert.deepEqual(await entries(app.browser), ['Start', 'End', 'Task', 'Category', 'Data Store']);
  await clickOn(app.browser, '.activity-bar [aria-label="Outline"]');
  await sleep(100);
  await app.stop();

  ({ app } = await startProgram({ home, script: false }));
  assert.deepEqual(await entries(app.browser), ['Start', 'End', 'Task', 'Category', 'Data Store']);
  assert.deepEqual(
    await app.browser.execute(() => [...document.querySelectorAll('.activity-bar .active')].map((b) => b.getAttribute('aria-label'))),
    ['Outline']
  );
});
