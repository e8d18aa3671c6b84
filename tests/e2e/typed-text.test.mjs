// What the user types in the side panels reaches the file: the connection name after a rename
// on the canvas, and a Library description typed with pauses.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { shoot, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { tasksDiagram } from './documents.mjs';
import { startProgram } from './scripted-program.mjs';
import { clickOn, clickToFocus, doubleClickOn, openLabelEditor, typeText } from './typing-matrix.mjs';

// A Context step and a plain task, joined by a flow named "go".
const FLOW_XML = tasksDiagram({
  processName: 'Typed',
  tasks: [
    { id: 'Facts', name: 'Facts', attributes: 'qel:stepType="context"', bounds: [150, 200] },
    { id: 'Answer', name: 'Answer', bounds: [550, 200] }
  ],
  flows: [{ id: 'Flow', name: 'go', from: 'Facts', to: 'Answer' }]
});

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
  await openLabelEditor(browser, () => doubleClickOn(browser, '.djs-element[data-element-id="Flow"]', 0.4, 0.5));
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
