// A page far behind the hand: what the user typed, clicked and picked reaches the document in
// that order, however long the page is busy. The page is held busy by a script (standing in for
// a large document's upkeep) while " checked…" is typed into the canvas's label editor or the
// Properties Name box, and then comes at once a shortcut, a menu pick with the pointer, a click
// into another box or the window manager's close. The file, or the undo, holds exactly what was
// typed, and no key reaches the canvas as a tool key. A window manager runs for each test.
import { existsSync, readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import { focusWindow, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { pageOrigin, xdotool } from './pointer-input.mjs';
import {
  clickOn,
  clickToFocus,
  doubleClickOn,
  labelEditorFocused,
  openSession,
  pointOf,
  shapeOf,
  typeText
} from './typing-matrix.mjs';
import { TWO_TASKS_XML } from './documents.mjs';
import { test, waitFor } from './harness.mjs';
import { documentFile } from './scripted-program.mjs';
import { withWindowManager } from './window-manager.mjs';

const BUSY = [2000, 5000];
const SECOND = 'window-w0000000000000000';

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

const registry = (browser, id) =>
  browser.execute((id) => window.qelAutomation.editor.getService('elementRegistry').get(id)?.businessObject.name, id);
// A tool key (H, C, L, S …) starts a tool, which drags until it is ended.
const toolActive = (browser) => browser.execute(() => !!window.qelAutomation.editor.getService('dragging').context());

const taskTag = (xml, task) => xml.match(new RegExp(`<bpmn:task id="${task}"[^>]*>`))?.[0] ?? `no task ${task}`;

/** Waits until the file at `path` differs from `before`, then gives it. */
async function changedFile(path, before, busy) {
  return waitFor(
    () => {
      const now = existsSync(path) ? readFileSync(path, 'utf8') : null;
      return now !== null && now !== before ? now : null;
    },
    { what: `a new ${path}`, timeout: busy + 10000, interval: 50 }
  );
}

function assertHolds(xml, task, name) {
  const tag = taskTag(xml, task);
  assert.equal(tag.match(/ name="([^"]*)"/)?.[1], name, tag);
}

const NAME_BOX = '.properties-panel [id="Name"]';
const DESCRIPTION_BOX = '.properties-panel [id="Description"]';

// Where the text goes; `task` is the element whose name is typed into.
const INPUTS = [
  {
    name: "the canvas's label editor",
    task: 'Draft',
    async start({ browser }) {
      await doubleClickOn(browser, shapeOf('Draft'));
      await labelEditorFocused(browser);
      await focusWindow('main');
      pressKeys('End');
    }
  },
  {
    name: 'the Properties Name box',
    task: 'Other',
    async start({ browser }) {
      if (!(await browser.execute(() => !!document.querySelector('.properties-panel')))) {
        await focusWindow('main');
        pressKeys('ctrl+backslash');
      }
      // A click that blurs the Name box after a save can land before the form has settled: until
      // the form shows Other, click again.
      await waitFor(
        async () => {
          await clickOn(browser, shapeOf('Other'));
          await sleep(150);
          return browser.execute((s) => document.querySelector(s)?.value.startsWith('Other'), NAME_BOX);
        },
        { what: "Other's form" }
      );
      await clickToFocus(browser, NAME_BOX);
      await focusWindow('main');
      pressKeys('End');
    }
  }
];

/** Clicks the screen point of the page point `point` with the real pointer. */
function clickAt(origin, point) {
  xdotool('mousemove', origin.x + point.x, origin.y + point.y);
  xdotool('click', 1);
}

// File › Save through the native menu bar with the pointer. In the theme and font of these
// machines, "File" is the bar's second entry, 105 pixels right of the page's left edge and 13
// above its top, and its menu opens below it with Save 88 pixels below the page's top.
async function pickFileSave({ origin }) {
  clickAt(origin, { x: 105, y: -13 });
  await sleep(300);
  xdotool('mousemove', origin.x + 133, origin.y + 88);
  await sleep(100);
  xdotool('click', 1);
}

// What comes at once after the typing, in a window that stays open. `check` gets the file's text
// before the action and the names expected now and before the typing.
const KEEPING = [
  {
    name: 'Ctrl+S',
    act: () => pressKeys('ctrl+s'),
    file: (session) => session.file
  },
  {
    name: 'Ctrl+Shift+S (save dialog answered)',
    act: ({ script, savedAs }) => {
      script.answer({ dialog: 'save', path: savedAs });
      pressKeys('ctrl+shift+s');
    },
    file: (session) => session.savedAs,
    after: (session) => (session.file = session.savedAs)
  },
  { name: 'Ctrl+Z', act: () => pressKeys('ctrl+z'), undoes: true, file: (session) => session.file },
  {
    name: 'File › Save picked with the pointer',
    act: (session) => pickFileSave(session),
    file: (session) => session.file
  },
  {
    name: 'a click into the Description box',
    act: (session) => clickAt(session.origin, session.description),
    file: (session) => session.file,
    clicks: true
  }
];


for (const busy of BUSY) {
  for (const input of INPUTS) {
    test(`busy ${busy} ms, ${input.name}, then at once each of ${KEEPING.map((k) => k.name).join(', ')}: the file or the undo holds exactly what was typed`, async () => {
      await withWindowManager();
      const session = await openSession({ move: false });
      const { browser } = session;
      await INPUTS[1].start(session);
      session.origin = await pageOrigin(browser, await focusWindow('main'));
      // The cases run one after the other in one program; each that fails is told at the end.
      const failed = [];
      for (const [n, keeping] of KEEPING.entries()) {
        const run = async () => {
          await input.start(session);
          const name = await registry(browser, input.task);
          if (keeping.clicks) session.description = await pointOf(browser, DESCRIPTION_BOX);
          const path = keeping.file(session);
          const before = existsSync(path) ? readFileSync(path, 'utf8') : null;
          const typed = ` checked${n}`;
          await keepPageBusy(browser, busy);
          typeText(typed);
          await keeping.act(session);
          const expected = keeping.undoes ? name : name + typed;
          // Script calls wait for the page: once one answers, the page has taken every key.
          if (keeping.undoes) {
            assert.equal(await registry(browser, input.task), name, 'the undo takes back the typing and nothing else');
            assert.equal(await toolActive(browser), false, 'no key started a tool on the canvas');
            return;
          }
          if (keeping.clicks) {
            await waitFor(() => browser.execute((s) => document.activeElement === document.querySelector(s), DESCRIPTION_BOX), {
              what: 'the focus in Description'
            });
            assert.equal(await browser.execute((s) => document.querySelector(s).value, DESCRIPTION_BOX), '', 'nothing typed went to Description');
            // The Name box writes a moment after its last key.
            await waitFor(async () => (await registry(browser, input.task)) === expected, { what: `"${expected}"`, timeout: 3000 }).catch(() => {});
            assert.equal(await registry(browser, input.task), expected, 'the name is complete');
            pressKeys('ctrl+s');
          }
          const xml = await changedFile(path, before, busy);
          assertHolds(xml, input.task, expected);
          assert.equal(await toolActive(browser), false, 'no key started a tool on the canvas');
          keeping.after?.(session);
        };
        await run().catch((e) => failed.push(`${keeping.name}: ${e.message}`));
      }
      assert.deepEqual(failed, []);
    });
  }
}

// What closes the window: the page's question about unsaved changes is answered Save. A page
// busy longer than the close watch waits first meets the question about a page that does not
// respond, answered Wait: that question closes nothing and drops no key.
const CLOSING = [
  { name: 'Ctrl+W', act: () => pressKeys('ctrl+w') },
  { name: "the window manager's close (Alt+F4)", act: () => pressKeys('alt+F4') }
];

const unsavedQuestion = (shown) => shown.dialog === 'ask' && shown.message === '"plan.qel" has unsaved changes.';

for (const busy of BUSY) {
  const slow = busy > 4000;
  for (const input of INPUTS) {
    for (const closing of CLOSING) {
      test(`busy ${busy} ms, ${input.name}, then at once ${closing.name} answered Save: the file holds exactly what was typed`, async () => {
        await withWindowManager();
        const session = await openSession({ move: false });
        const { browser, script, app, file } = session;
        await input.start(session);
        if (slow) script.answer({ dialog: 'ask', button: 1 });
        script.answer({ dialog: 'ask', button: 0 });
        // Past 5 s the shell asks whether the page is not responding, about 4.4 s after the
        // close; the page stays busy well past that, so the question always comes first.
        await keepPageBusy(browser, slow ? busy + 1500 : busy);
        typeText(' checked');
        closing.act();
        await app.ended(busy + 15000);
        const shown = script.shown().filter((s) => s.dialog === 'ask');
        assert.deepEqual(
          shown.map((s) => (unsavedQuestion(s) ? 'unsaved' : s.title)),
          slow ? ['Not Responding', 'unsaved'] : ['unsaved'],
          JSON.stringify(shown)
        );
        assertHolds(readFileSync(file, 'utf8'), input.task, `${input.task} checked`);
      });
    }
  }
}

test('Ctrl+W typed in a busy window, the focus in another window 100 ms later: the window typed in asks, the other stays', async () => {
  await withWindowManager();
  const session = await openSession({ move: false });
  const { browser, script, app, file } = session;
  await focusWindow('main');
  pressKeys('ctrl+n');
  const second = await waitFor(() => xWindow(SECOND), { what: 'the second window' });
  await switchToWindow(browser, SECOND);
  const secondOrigin = await pageOrigin(browser, second);
  await switchToWindow(browser, 'main');
  await focusWindow('main');
  await INPUTS[0].start(session);
  script.answer({ dialog: 'ask', button: 0 });
  await keepPageBusy(browser, 2000);
  typeText(' checked');
  pressKeys('ctrl+w');
  await sleep(100);
  clickAt(secondOrigin, { x: 600, y: 400 });
  await waitFor(() => !xWindow('main'), { what: 'main to close', timeout: 15000 });
  const shown = script.shown().filter((s) => s.dialog === 'ask');
  assert.deepEqual(shown.map((s) => s.window), ['main'], 'only the window typed in asks');
  assertHolds(readFileSync(file, 'utf8'), 'Draft', 'Draft checked');
  await sleep(500);
  assert.ok(xWindow(SECOND), 'the other window stays');
  assert.ok(app.running(), 'the program runs on');
});

test('a clean document, the label typed into while the page is busy, then Ctrl+O of another file: the window keeps its document with every key', async () => {
  await withWindowManager();
  const session = await openSession({ move: false });
  const { browser, script, home } = session;
  await INPUTS[0].start(session);
  const other = documentFile(home, 'other.qel', TWO_TASKS_XML.replace(/"Draft"/g, '"Elsewhere"'));
  script.answer({ dialog: 'open', path: other });
  await keepPageBusy(browser, 2000);
  typeText(' checked');
  pressKeys('ctrl+o');
  await waitFor(async () => (await browser.getWindowHandles()).length === 2, { what: 'the other file in a window of its own' });
  assert.equal(await registry(browser, 'Draft'), 'Draft checked');
});

test('a page that never takes its keys again: Ctrl+W asks natively, and Close Anyway closes the window', async () => {
  await withWindowManager();
  const session = await openSession({ move: false });
  const { script, app, browser } = session;
  await INPUTS[0].start(session);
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
});
