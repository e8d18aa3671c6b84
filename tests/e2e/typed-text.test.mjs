// What the user types in the side panels reaches the file: the connection name after a rename
// on the canvas, and a Library description typed with pauses.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, shoot, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { startWithDocument } from './open-by-keys.mjs';



const QEL_NS = 'https://qel.studio/schema/qel/1.0';

// A Context step and a plain task, joined by a flow named "go".
const FLOW_XML = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="${QEL_NS}" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" name="Typed" isExecutable="false">
    <bpmn:task id="Facts" name="Facts" qel:stepType="context" />
    <bpmn:task id="Answer" name="Answer" />
    <bpmn:sequenceFlow id="Flow" name="go" sourceRef="Facts" targetRef="Answer" />
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">
      <bpmndi:BPMNShape id="Facts_di" bpmnElement="Facts"><dc:Bounds x="150" y="200" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Answer_di" bpmnElement="Answer"><dc:Bounds x="550" y="200" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNEdge id="Flow_di" bpmnElement="Flow"><di:waypoint x="250" y="240" /><di:waypoint x="550" y="240" /></bpmndi:BPMNEdge>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;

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
async function openFlowDocument(home) {
  const file = join(home.dir, 'documents', 'typed.qel');
  writeFileSync(file, FLOW_XML);
  const { app } = await startWithDocument(home, file, { shown: 'Flow' });
  return { app, file };
}

const NAME_BOX = '.properties-panel [id="Name"]';

test('a flow renamed on the canvas while selected: what is typed in the name box adds to the new name', async () => {
  const home = makeHome();
  const { app, file } = await openFlowDocument(home);
  const { browser } = app;
  try {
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
  } finally {
    await app.stop();
    home.remove();
  }
});

test('a Library description typed with pauses around the write and the refresh keeps every character', async () => {
  const home = makeHome();
  const { app, file } = await openFlowDocument(home);
  const { browser } = app;
  const box = '.library-panel .entry:first-of-type textarea';
  try {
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
  } finally {
    await app.stop();
    home.remove();
  }
});
