// A page far behind the hand: what the user typed, clicked and picked reaches the document in
// that order, however long the page is busy. The page is held busy by a script (standing in for
// a large document's upkeep) while " checked…" is typed into the canvas's label editor or the
// Properties Name box, and then comes at once a shortcut, a menu pick with the pointer, a click
// into another box or the window manager's close. The file, or the undo, holds exactly what was
// typed, and no key reaches the canvas as a tool key. A window manager runs for the whole file.
import { after, before, test } from 'node:test';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { focusWindow, geometry, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { pageOrigin, xdotool } from './pointer-input.mjs';
import {
  clickOn,
  clickToFocus,
  closeSession,
  doubleClickOn,
  labelEditorFocused,
  openSession,
  pointOf,
  shapeOf,
  typeText,
  TWO_TASKS_XML
} from './typing-matrix.mjs';
import { waitFor } from './harness.mjs';

const BUSY = [2000, 5000];
const SECOND = 'window-w0000000000000000';

let windowManager;
before(async () => {
  windowManager = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  await waitFor(() => execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8' }).includes('window id'), {
    what: 'the window manager'
  });
});
after(() => windowManager?.kill());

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
  assert.equal(taskTag(xml, task), `<bpmn:task id="${task}" name="${name}">`);
}

const NAME_BOX = '.properties-panel [id="Name"]';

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
      await clickOn(browser, shapeOf('Other'));
      await waitFor(() => browser.execute((s) => document.querySelector(s)?.value.startsWith('Other'), NAME_BOX), { what: "Other's form" });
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

// File › Save through the native menu bar with the pointer: File is the bar's second entry, and
// its menu opens below it with Save as its fourth item, past one separator.
async function pickFileSave(session) {
  const { x, y } = session.origin;
  const bar = session.menuBar;
  xdotool('mousemove', x + bar.fileX, y - bar.height / 2);
  xdotool('click', 1);
  await sleep(250);
  xdotool('mousemove', x + bar.fileX + 20, y + bar.saveY);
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
  {
    name: 'Ctrl+Z',
    act: () => pressKeys('ctrl+z'),
    undoes: true,
    file: (session) => session.file
  },
  {
    name: 'File › Save picked with the pointer',
    act: (session) => pickFileSave(session),
    file: (session) => session.file
  },
  {
    name: 'a click into another box',
    act: (session) => clickAt(session.origin, session.otherBox),
    file: (session) => session.file,
    thenSave: true
  }
];

/** The main window's page origin on the screen, and where the menu bar's File and Save are. */
async function measure(session) {
  const id = await focusWindow('main');
  session.origin = await pageOrigin(session.browser, id);
  const { x: left } = geometry(id);
  // The bar's entries in the theme's font: "QEL Studio" first, then "File"; under the bar the
  // items are 27 pixels high and the separator 9.
  session.menuBar = { fileX: 110 - (session.origin.x - left), height: 27, saveY: 6 + 3 * 27 + 9 + 13 };
}

for (const busy of BUSY) {
  for (const input of INPUTS) {
    test(`busy ${busy} ms, ${input.name}, then at once each of ${KEEPING.map((k) => k.name).join(', ')}: the file or the undo holds exactly what was typed`, async (t) => {
      const session = await openSession({ move: false });
      try {
        const { browser } = session;
        await focusWindow('main');
        pressKeys('ctrl+backslash');
        await waitFor(() => browser.execute(() => !!document.querySelector('.properties-panel')), { what: 'the Properties panel' });
        await measure(session);
        let name = input.task;
        let n = 0;
        for (const keeping of KEEPING) {
          await t.test(keeping.name, async () => {
            n += 1;
            await input.start(session);
            if (keeping.name.startsWith('a click')) {
              // The other task's label editor's box, or the Name box of the task being typed into.
              session.otherBox = await pointOf(browser, input.task === 'Draft' ? NAME_BOX : '.properties-panel [id="Name"]');
              if (input.task !== 'Draft') session.otherBox = await pointOf(browser, shapeOf('Draft'));
            }
            const path = keeping.file(session);
            const before = existsSync(path) ? readFileSync(path, 'utf8') : null;
            const typed = ` checked${n}`;
            await keepPageBusy(browser, busy);
            typeText(typed);
            await keeping.act(session);
            const expected = keeping.undoes ? name : name + typed;
            if (keeping.undoes) {
              await waitFor(async () => (await registry(browser, input.task)) !== name + typed || true, { what: 'the page' });
              assert.equal(await registry(browser, input.task), name, 'the undo takes back the typing and nothing else');
              pressKeys('ctrl+s');
            } else if (keeping.thenSave) {
              assert.equal(await registry(browser, input.task), expected, 'the name is complete before the click');
              await focusWindow('main');
              pressKeys('ctrl+s');
            }
            const xml = await changedFile(path, before, busy);
            assertHolds(xml, input.task, expected);
            assert.equal(await toolActive(browser), false, 'no key started a tool on the canvas');
            keeping.after?.(session);
            name = expected;
          });
        }
      } finally {
        await closeSession(session);
      }
    });
  }
}
