// The ways users slip, tried with real keys and pointer input in the real program: each case
// does what a hurried hand does and checks that the document keeps the user's work.
import assert from 'node:assert/strict';
import { test, waitFor } from './harness.mjs';
import { focusWindow, openByUrlFromMenu, pressKeys, sleep } from './app-windows.mjs';
import {
  boxHolds,
  clickOn,
  clickToFocus,
  openSession,
  shapeOf,
  typeText,
  typingMatrix
} from './typing-matrix.mjs';
import { TWO_TASKS_XML } from './documents.mjs';

const otherX = (browser) => browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Other').x);
const valueOf = (browser, selector) => browser.execute((s) => document.querySelector(s)?.value ?? null, selector);

// Text boxes of modal dialogs, which cover the document: their undo and redo keys are their own.
const DIALOG_BOXES = [
  {
    name: 'the Name box of the type editor',
    box: '.type-editor input[placeholder="My Custom Type"]',
    async open({ browser }) {
      await clickOn(browser, '.activity-bar [aria-label="Types"]');
      await clickOn(browser, 'button=+ Create type');
    }
  },
  {
    name: 'the address box of Open by URL',
    box: '#url-input',
    open: ({ browser }) => openByUrlFromMenu(browser)
  }
];

/** Opens the dialog of a dialog box, types "Scraper" into the box, then presses `key`. */
async function typeThenPress(session, { open, box }, key) {
  const { browser } = session;
  await open(session);
  await clickToFocus(browser, box);
  await focusWindow('main');
  typeText('Scraper');
  await waitFor(async () => (await valueOf(browser, box)) === 'Scraper', { what: 'the typing in the box' });
  pressKeys(key);
  await sleep(500);
}

// Ctrl+Z in such a box must not take back, unseen, the move made on the canvas before it (the
// next change would drop it for good); Ctrl+Shift+Z must not bring back a move undone before it.
const KEYS = [
  { key: 'ctrl+z', undoneBefore: false },
  { key: 'ctrl+shift+z', undoneBefore: true }
];

for (const dialogBox of DIALOG_BOXES) {
  for (const { key, undoneBefore } of KEYS) {
    test(`${key} typed in ${dialogBox.name} leaves the document's history alone`, async () => {
      const session = await openSession();
      const { browser } = session;
      if (undoneBefore) {
        await clickOn(browser, '.editor-container', 0.5, 0.9);
        await focusWindow('main');
        pressKeys('ctrl+z');
        await waitFor(async () => (await otherX(browser)) === 450, { what: 'the move undone' });
      }
      const expected = await otherX(browser);
      await typeThenPress(session, dialogBox, key);
      assert.equal(await otherX(browser), expected, 'the key changed the document behind the box');
    });
  }
}

// A panel key pressed while the type editor is open switches the side panel behind the dialog;
// the type being made stays in the dialog.
for (const key of ['ctrl+backslash', 'ctrl+shift+l']) {
  test(`${key} while a type is being made in the type editor keeps the dialog and what was typed`, async () => {
    const session = await openSession({ move: false });
    const [typeEditor] = DIALOG_BOXES;
    await typeThenPress(session, typeEditor, key);
    assert.equal(await valueOf(session.browser, typeEditor.box), 'Scraper', 'the type editor lost what was typed');
  });
}

// A number typed into a Properties number box reaches the document as the text boxes' typing does.
const STORY_XML = TWO_TASKS_XML.replace('<bpmn:task id="Draft" name="Draft" />', '<bpmn:task id="Draft" name="Draft" qel:stepType="story" />');
const draftTag = (xml) => xml.match(/<bpmn:task id="Draft"[^>]*>/)?.[0] ?? '';
const storyPoints = {
  name: "a Story's Story Points in the Properties panel",
  xml: STORY_XML,
  text: '13',
  async start({ browser }) {
    pressKeys('ctrl+backslash');
    await clickOn(browser, shapeOf('Draft'));
    await clickToFocus(browser, '.properties-panel [id="Story Points"]');
    await focusWindow('main');
  },
  landed: ({ browser }) => boxHolds(browser, '.properties-panel [id="Story Points"]', '13'),
  typed: (xml) => /\bstoryPoints="13"/.test(draftTag(xml)),
  untyped: (xml) => draftTag(xml) !== '' && !/\bstoryPoints=/.test(draftTag(xml))
};
typingMatrix([storyPoints]);
