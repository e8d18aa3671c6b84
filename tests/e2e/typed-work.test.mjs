// What the user is typing belongs to the document: the canvas's label editor (a task just placed
// and a task renamed), a Properties field and the workflow form's Description, each followed at
// once by a save, a close, a copy, an undo, a panel toggle or a click elsewhere. And a placement
// from the quick bar can be undone and redone at once.
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import { test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import {
  CONTEXT_TYPE,
  boxHolds,
  canvasPoint,
  clickOn,
  clickToFocus,
  doubleClickOn,
  dragTo,
  keepsTheMove,
  labelEditorFocused,
  openSession,
  shapeOf,
  typeText,
  typingMatrix
} from './typing-matrix.mjs';

/** The `<bpmn:task>` tags of a document's XML that hold every one of `attributes`. */
const tasksWith = (xml, ...attributes) =>
  (xml.match(/<bpmn:task\b[^>]*>/g) ?? []).filter((tag) => attributes.every((attribute) => tag.includes(attribute)));

async function placeContextFromAiMenu(browser) {
  await clickOn(browser, '.category[data-category="ai"]');
  await dragTo(browser, `.category-menu [data-type-id="${CONTEXT_TYPE}"]`, await canvasPoint(browser, 0.5, 0.8));
}

const propertiesBox = (label) => `.properties-panel [id="${label}"]`;

async function showProperties(browser) {
  pressKeys('ctrl+backslash');
  await waitFor(() => browser.execute(() => !!document.querySelector('.properties-panel')), { what: 'the Properties panel' });
}

const newContextLabel = {
  name: 'the label of a Context just placed from the AI menu',
  text: 'Collect input',
  async start({ browser }) {
    await placeContextFromAiMenu(browser);
    await labelEditorFocused(browser);
    await focusWindow('main');
  },
  typed: (xml) => tasksWith(xml, 'qel:stepType="context"', 'name="Collect input"').length === 1,
  // The placement stays; only its name is taken back.
  untyped: (xml) => tasksWith(xml, 'qel:stepType="context"').length === 1 && !xml.includes('Collect input'),
  // The change before the typing is the placement.
  undoneTwice: (session, xml) => tasksWith(xml, 'qel:stepType="context"').length === 0 && keepsTheMove(session, xml)
};

const renamedTaskLabel = {
  name: 'the label of an existing task, double-clicked',
  text: ' checked',
  async start({ browser }) {
    await doubleClickOn(browser, shapeOf('Draft'));
    await labelEditorFocused(browser);
    await focusWindow('main');
    pressKeys('End');
  },
  typed: (xml) => tasksWith(xml, 'id="Draft"', 'name="Draft checked"').length === 1,
  untyped: (xml) => tasksWith(xml, 'id="Draft"', 'name="Draft"').length === 1
};

const propertiesName = {
  name: "a task's Name in the Properties panel",
  text: ' checked',
  async start({ browser }) {
    await showProperties(browser);
    await clickOn(browser, shapeOf('Draft'));
    await waitFor(() => browser.execute((s) => document.querySelector(s)?.value === 'Draft', propertiesBox('Name')), {
      what: "the task's form"
    });
    await clickToFocus(browser, propertiesBox('Name'));
    await focusWindow('main');
    pressKeys('End');
  },
  landed: ({ browser }) => boxHolds(browser, propertiesBox('Name'), 'Draft checked'),
  typed: renamedTaskLabel.typed,
  untyped: renamedTaskLabel.untyped
};

const workflowDescription = {
  name: "the workflow form's Description",
  text: 'Plan the week',
  async start({ browser }) {
    await showProperties(browser);
    await clickOn(browser, '.editor-container', 0.5, 0.9);
    await waitFor(() => browser.execute((s) => !!document.querySelector(s), propertiesBox('Description')), {
      what: 'the workflow form'
    });
    await clickToFocus(browser, propertiesBox('Description'));
    await focusWindow('main');
  },
  landed: ({ browser }) => boxHolds(browser, propertiesBox('Description'), 'Plan the week'),
  typed: (xml) => /<qel:workflowMeta\b[^>]*description="Plan the week"/.test(xml),
  untyped: (xml) => !xml.includes('Plan the week')
};

typingMatrix([newContextLabel, renamedTaskLabel, propertiesName, workflowDescription]);

const contextTasks = (browser) =>
  browser.execute(() =>
    window.qelAutomation.editor
      .getService('elementRegistry')
      .filter((element) => element.type === 'bpmn:Task' && element.businessObject.stepType === 'context').length
  );

test('a Context placed from the AI menu, then a click on the empty canvas: Ctrl+Z takes it away, Ctrl+Y brings it back', async () => {
  const session = await openSession();
  const { browser } = session;
  await placeContextFromAiMenu(browser);
  await labelEditorFocused(browser);
  await clickOn(browser, '.editor-container', 0.5, 0.95);
  await waitFor(async () => !(await browser.execute(() => document.activeElement?.classList.contains('djs-direct-editing-content'))), {
    what: 'the label editor to close'
  });
  await sleep(300);
  assert.equal(await contextTasks(browser), 1);
  await focusWindow('main');
  pressKeys('ctrl+z');
  await waitFor(async () => (await contextTasks(browser)) === 0, { what: 'the placement undone', timeout: 5000 });
  pressKeys('ctrl+y');
  await waitFor(async () => (await contextTasks(browser)) === 1, { what: 'the placement redone', timeout: 5000 });
  pressKeys('ctrl+z');
  await waitFor(async () => (await contextTasks(browser)) === 0, { what: 'the placement undone again', timeout: 5000 });
});

test('a label typed in a document without unsaved changes makes it unsaved: Ctrl+W asks, and Save writes the label', async () => {
  const session = await openSession({ move: false });
  const { script, app, file } = session;
  await renamedTaskLabel.start(session);
  typeText(renamedTaskLabel.text);
  script.answer({ dialog: 'ask', button: 0 });
  pressKeys('ctrl+w');
  await app.ended(15000);
  const question = script.shown().at(-1);
  assert.deepEqual([question?.dialog, question?.message], ['ask', '"plan.qel" has unsaved changes.'], 'the close question was asked');
  const xml = readFileSync(file, 'utf8');
  assert.ok(renamedTaskLabel.typed(xml), `the label is not in:\n${xml}`);
});
