// A page more than half a second behind the keys typed into it: a shortcut that ends the
// document or replaces it (Ctrl+W, Ctrl+O) acts only once those keys have reached the page, however long the
// page is busy; so the close asks and Save writes the whole text, and Open leaves
// the typed document in its window. A page that never takes its
// keys again does not keep the window: the close asks natively whether to close it anyway.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import {
  clickOn,
  clickToFocus,
  closeSession,
  doubleClickOn,
  labelEditorFocused,
  openSession,
  shapeOf,
  typeText,
  TWO_TASKS_XML
} from './typing-matrix.mjs';
import { test, waitFor } from './harness.mjs';

const BUSY_MS = 2000;

/** Keeps the page's one thread busy for `ms` from just after the script has returned. */
async function keepPageBusy(browser, ms) {
  await browser.execute((ms) => {
    setTimeout(() => {
      const end = Date.now() + ms;
      while (Date.now() < end);
    }, 20);
  }, ms);
  await sleep(120);
}

const tasksWith = (xml, ...attributes) =>
  (xml.match(/<bpmn:task\b[^>]*>/g) ?? []).filter((tag) => attributes.every((attribute) => tag.includes(attribute)));

const INPUTS = [
  {
    name: "the canvas's label editor",
    async start({ browser }) {
      await doubleClickOn(browser, shapeOf('Draft'));
      await labelEditorFocused(browser);
    }
  },
  {
    name: "the Properties panel's Name",
    async start({ browser }) {
      await focusWindow('main');
      pressKeys('ctrl+backslash');
      await clickOn(browser, shapeOf('Other'));
      const name = '.properties-panel [id="Name"]';
      await waitFor(() => browser.execute((s) => document.querySelector(s)?.value === 'Other', name), { what: "Other's form" });
      await clickToFocus(browser, name);
    }
  }
];

const renamed = (input) => (input.name.includes('label') ? 'Draft' : 'Other');
const holdsTheName = (xml, task) => tasksWith(xml, `id="${task}"`, `name="${task} checked"`).length === 1;

const ENDINGS = [
  {
    name: 'Ctrl+W',
    outcome: 'it asks, and Save keeps every key',
    act: ({ script }) => {
      script.answer({ dialog: 'ask', button: 0 });
      pressKeys('ctrl+w');
    },
    async check({ script, app, file }, task) {
      await app.ended(20000);
      const question = script.shown().find((shown) => shown.dialog === 'ask');
      assert.equal(question?.message, '"plan.qel" has unsaved changes.', 'the close question was asked');
      const xml = readFileSync(file, 'utf8');
      assert.ok(holdsTheName(xml, task), `the whole name is not in:\n${xml}`);
    }
  },
  {
    name: 'Ctrl+O of another file',
    outcome: 'the window keeps its document with every key, and the other file opens beside it',
    act: ({ script, home }) => {
      const other = join(home.dir, 'documents', 'other.qel');
      writeFileSync(other, TWO_TASKS_XML.replace(/"Draft"/g, '"Elsewhere"'));
      script.answer({ dialog: 'open', path: other });
      pressKeys('ctrl+o');
    },
    async check({ browser }, task) {
      await waitFor(async () => (await browser.getWindowHandles()).length === 2, { what: 'the other file in a window of its own' });
      const name = await browser.execute((id) => window.qelAutomation.editor.getService('elementRegistry').get(id)?.businessObject.name, task);
      assert.equal(name, `${task} checked`);
    }
  }
];

for (const input of INPUTS) {
  for (const ending of ENDINGS) {
    test(`a clean document, ${input.name} typed into while the page is busy for ${BUSY_MS} ms, then ${ending.name}: ${ending.outcome}`, async () => {
      const session = await openSession({ move: false });
      try {
        await input.start(session);
        await focusWindow('main');
        pressKeys('End');
        await keepPageBusy(session.browser, BUSY_MS);
        typeText(' checked');
        ending.act(session);
        await ending.check(session, renamed(input));
      } finally {
        await closeSession(session);
      }
    });
  }
}

test('a page that never takes its keys again: Ctrl+W asks natively, and Close Anyway closes the window', async () => {
  const session = await openSession({ move: false });
  const { script, app, browser } = session;
  try {
    await doubleClickOn(browser, shapeOf('Draft'));
    await labelEditorFocused(browser);
    await focusWindow('main');
    await browser.execute(() => {
      setTimeout(() => {
        for (;;);
      }, 20);
    });
    await sleep(120);
    typeText(' lost');
    script.answer({ dialog: 'ask', button: 0 });
    pressKeys('ctrl+w');
    await app.ended(30000);
    const question = script.shown().find((shown) => shown.dialog === 'ask');
    assert.equal(question?.title, 'Not Responding');
  } finally {
    await closeSession(session);
  }
});
