// What the user types in the side panels reaches the file: the connection name after a rename
// on the canvas, and a Library description typed with pauses.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { shoot, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { tasksDiagram } from './documents.mjs';
import { startProgram } from './scripted-program.mjs';

// A Context step and a plain task, joined by a flow named "go".
const FLOW_XML = tasksDiagram({
  processName: 'Typed',
  tasks: [
    { id: 'Facts', name: 'Facts', attributes: 'qel:stepType="context"', bounds: [150, 200] },
    { id: 'Answer', name: 'Answer', bounds: [550, 200] }
  ],
  flows: [{ id: 'Flow', name: 'go', from: 'Facts', to: 'Answer' }]
});

const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '25', text]);

/** The viewport point at (fx, fy) of the box of what `selector` finds. */
const pointOf = (browser, selector, fx = 0.5, fy = 0.5) =>
  browser.execute(
    (s, fx, fy) => {
      const box = document.querySelector(s).getBoundingClientRect();
      return { x: Math.round(box.x + box.width * fx), y: Math.round(box.y + box.height * fy) };
    },
    selector,
    fx,
    fy
  );
async function clickOn(browser, selector, fx, fy) {
  const { x, y } = await pointOf(browser, selector, fx, fy);
  await browser.action('pointer').move({ x, y, origin: 'viewport' }).down().up().perform();
}
async function doubleClickOn(browser, selector, fx, fy) {
  const { x, y } = await pointOf(browser, selector, fx, fy);
  await browser.action('pointer').move({ x, y, origin: 'viewport' }).down().up().pause(60).down().up().perform();
}

/** Clicks what `selector` finds and waits until it has the keyboard focus. */
async function clickToFocus(browser, selector) {
  await clickOn(browser, selector);
  await waitFor(() => browser.execute((s) => document.activeElement === document.querySelector(s), selector), {
    what: `the focus in ${selector}`
  });
  await focusWindow('main');
}

const valueOf = (browser, selector) => browser.execute((s) => document.querySelector(s)?.value ?? null, selector);
const holds = (browser, selector, text) =>
  waitFor(async () => (await valueOf(browser, selector)) === text, { what: `"${text}" in ${selector}` }).catch(async (error) => {
    throw new Error(`${error.message}; it holds ${JSON.stringify(await valueOf(browser, selector))}`);
  });
async function saved(file, what, check) {
  await waitFor(() => check(readFileSync(file, 'utf8')), { what }).catch((error) => {
    throw new Error(`${error.message}; the file holds:\n${readFileSync(file, 'utf8')}`);
  });
}
const openFlowDocument = () => startProgram({ name: 'typed.qel', document: FLOW_XML, shown: 'Flow' });

const NAME_BOX = '.properties-panel [id="Name"]';

test('a flow renamed on the canvas while selected: what is typed in the name box adds to the new name', async () => {
  const { browser, file } = await openFlowDocument();
  pressKeys('ctrl+backslash');
  // The flow runs along the middle of its box; a click there selects it.
  await clickOn(browser, '.djs-element[data-element-id="Flow"]', 0.4, 0.5);
  await waitFor(() => browser.execute(() => document.querySelector('.properties-panel .panel-type-name')?.textContent === 'Connection'), {
    what: 'the connection form'
  });
  await holds(browser, NAME_BOX, 'go');

  // Rename it on the canvas: a double-click opens the label editor; Enter ends it.
  const editing = () => browser.execute(() => document.querySelector('.djs-direct-editing-parent')?.style.display !== 'none' && !!document.querySelector('.djs-direct-editing-content'));
  for (let tries = 0; tries < 3 && !(await editing()); tries++) {
    await doubleClickOn(browser, '.djs-element[data-element-id="Flow"]', 0.4, 0.5);
    await waitFor(editing, { what: 'the label editor', timeout: 3000 }).catch(() => {});
  }
  await waitFor(editing, { what: 'the label editor' });
  await focusWindow('main');
  pressKeys('ctrl+a');
  typeText('ship');
  pressKeys('Return');
  await waitFor(() => browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Flow').businessObject.name === 'ship'), {
    what: 'the canvas rename'
  });
  assert.deepEqual(
    await browser.execute(() => window.qelAutomation.editor.getService('selection').get().map((e) => e.id)),
    ['Flow'],
    'the flow stays selected'
  );
  await holds(browser, NAME_BOX, 'ship');

  await clickToFocus(browser, NAME_BOX);
  pressKeys('End');
  typeText(' it');
  await holds(browser, NAME_BOX, 'ship it');
  await shoot(browser, 'connection-name-after-rename.png');
  pressKeys('ctrl+s');
  await saved(file, 'the canvas name with the typed text in the file', (xml) => /<bpmn:sequenceFlow id="Flow" name="ship it"/.test(xml));
});

test('a Library description typed with pauses around the write and the refresh keeps every character', async () => {
  const { browser, file } = await openFlowDocument();
  const box = '.library-panel .entry:first-of-type textarea';
  await clickOn(browser, '.activity-bar [aria-label="Library"]');
  await waitFor(() => browser.execute(() => document.querySelectorAll('.library-panel .entry').length === 2), {
    what: 'the two Library entries'
  });
  const name = await browser.execute(() => document.querySelector('.library-panel .entry:first-of-type .name').textContent);
  assert.equal(name, 'Context');
  await clickToFocus(browser, box);
  pressKeys('ctrl+a', 'BackSpace');
  // Keys apart by these times land before, between or after the write (300 ms after the last
  // key) and its refresh (50 ms after the write). Timed from the start of each key press, so
  // that the time a press takes does not add up.
  let typed = 'A';
  typeText(typed);
  let last = performance.now();
  for (const [i, gap] of [280, 300, 310, 320, 330, 340, 350, 360, 325, 335, 400].entries()) {
    await sleep(last + gap - performance.now());
    last = performance.now();
    const key = String(i % 10);
    typeText(key);
    typed += key;
  }
  await holds(browser, box, typed);
  // Every write has landed and been refreshed: the box still holds every character.
  await sleep(500);
  assert.equal(await valueOf(browser, box), typed);
  await shoot(browser, 'library-description-typed.png');
  pressKeys('ctrl+s');
  await saved(file, 'the whole description in the file', (xml) =>
    new RegExp(`<qel:taskTypeEntry [^>]*stepType="context"[^>]*description="${typed}"|<qel:taskTypeEntry [^>]*description="${typed}"[^>]*stepType="context"`).test(xml)
  );
});
