// Typed fast and followed at once by another action, a key-value row's name (and a text and a
// multi-line box of the same form) reaches the file whole: real keys through xdotool, real
// clicks through WebDriver, in a document that has a file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { shoot, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep, xWindow } from './app-windows.mjs';
import { pageOrigin, xdotool } from './pointer-input.mjs';
import { tasksDiagram } from './documents.mjs';
import { startProgram } from './scripted-program.mjs';

// A Tool step and a plain task, far apart.
const TOOL_XML = tasksDiagram({
  processName: 'Rows',
  tasks: [
    { id: 'Fetch', name: 'Fetch', attributes: 'qel:stepType="tool"', bounds: [150, 150] },
    { id: 'Answer', name: 'Answer', bounds: [450, 150] }
  ]
});

// Twenty characters, a new text for each case so that a clipboard left by another case cannot pass.
let cases = 0;
const nextText = () => `request_timeout_${String(++cases).padStart(4, '0')}`;

// ---- a small driver: real keys and pointer input, state read back by script ----

/** Types `text` at 25 ms a key, as a quick typist does. */
const typeFast = (text) => execFileSync('xdotool', ['type', '--delay', '25', text]);

const pointer = (browser) => browser.action('pointer', { parameters: { pointerType: 'mouse' } });

/** The viewport point at the fractions (fx, fy) of the box of what `selector` finds. */
function pointOf(browser, selector, fx = 0.5, fy = 0.5) {
  return waitFor(
    () =>
      browser.execute(
        (s, fx, fy) => {
          const element = document.querySelector(s);
          if (!element) return null;
          const box = element.getBoundingClientRect();
          return { x: Math.round(box.x + box.width * fx), y: Math.round(box.y + box.height * fy) };
        },
        selector,
        fx,
        fy
      ),
    { what: selector }
  );
}

// Where the page's (0, 0) is on the screen, found once the document is open.
let origin = null;

/** A click through the X server, as a hand clicks: in its place behind the keys typed before it. */
async function clickAt(browser, { x, y }) {
  xdotool('mousemove', origin.x + x, origin.y + y);
  await sleep(30);
  xdotool('click', 1);
}
const clickOn = async (browser, selector, fx, fy) => clickAt(browser, await pointOf(browser, selector, fx, fy));

/** Press, move in steps as a hand does, release. */
async function drag(browser, from, by) {
  let chain = pointer(browser).move({ ...from, origin: 'viewport' }).down().pause(50);
  for (let i = 1; i <= 8; i++) chain = chain.move({ x: from.x + Math.round((by.x * i) / 8), y: from.y + Math.round((by.y * i) / 8), origin: 'viewport', duration: 20 });
  await chain.pause(50).up().perform();
}

const shape = (id) => `.djs-element[data-element-id="${id}"]`;
const valueOf = (browser, selector) => browser.execute((s) => document.querySelector(s)?.value ?? null, selector);

async function clickToFocus(browser, selector) {
  await clickOn(browser, selector);
  await waitFor(() => browser.execute((s) => document.activeElement === document.querySelector(s), selector), { what: `the focus in ${selector}` });
  await focusWindow('main');
}

async function inFile(file, what, check) {
  await waitFor(() => check(readFileSync(file, 'utf8')), { what }).catch((error) => {
    throw new Error(`${error.message}; the file holds:\n${readFileSync(file, 'utf8')}`);
  });
}

const clipboard = () => {
  try {
    return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' });
  } catch {
    return '';
  }
};

/** The program with the Tool document open from its file, the Tool step shown in Properties. */
async function openToolDocument() {
  const started = await startProgram({ name: 'rows.qel', document: TOOL_XML, shown: 'Fetch' });
  pressKeys('ctrl+backslash');
  return started;
}

async function showTool(browser) {
  await clickOn(browser, shape('Fetch'));
  await waitFor(() => browser.execute(() => document.querySelector('.properties-panel .panel-type-name')?.textContent === 'Tool'), { what: 'the Tool form' });
}

const xmlAttr = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');

// ---- what is typed into ----

const INPUTS = {
  "a key-value row's name": {
    async focus(browser) {
      await clickOn(browser, '.properties-panel .kv-add');
      await waitFor(() => browser.execute(() => document.querySelectorAll('.properties-panel .kv-name').length === 1), { what: 'the new row' });
      await clickToFocus(browser, '.properties-panel .kv-name');
    },
    box: '.properties-panel .kv-name',
    next: { selector: '.properties-panel .kv-type', list: true },
    kept: (xml, text) => xml.includes(`<qel:property name="${xmlAttr(text)}" type="str" />`),
    /** Undone: the row's name is gone whole, or the row with it; never a part of it. */
    undone: (xml) => !/<qel:property name="[^"]+"/.test(xml)
  },
  // Fields that the Skill form shares with the Tool form, so that they outlast a type switch.
  'a text field (Name)': {
    async focus(browser) {
      await clickToFocus(browser, '.properties-panel [id="Name"]');
      pressKeys('ctrl+a');
    },
    box: '.properties-panel [id="Name"]',
    next: { selector: '.properties-panel [id="Description"]' },
    kept: (xml, text) => xml.includes(`<bpmn:task id="Fetch" name="${xmlAttr(text)}"`)
  },
  'a multi-line field (Description)': {
    focus: (browser) => clickToFocus(browser, '.properties-panel [id="Description"]'),
    box: '.properties-panel [id="Description"]',
    next: { selector: '.properties-panel [id="Language"]', list: true },
    kept: (xml, text) => xml.includes(`notes="${xmlAttr(text)}"`)
  }
};

// ---- what follows the last key at once ----

// A click comes as soon as a hand can move from the keys: a key follows at once.
const HAND = 150;

const saveNow = async () => {
  await focusWindow('main');
  pressKeys('ctrl+s');
};

// `keepsBox`: the form stays, so the box must still hold the whole text.
const FOLLOW_UPS = {
  'Ctrl+S': {
    keepsBox: true,
    act: () => pressKeys('ctrl+s')
  },
  'Ctrl+Shift+S': {
    keepsBox: true,
    async act({ home }) {
      pressKeys('ctrl+shift+s');
      return join(home.dir, 'documents', 'rows-copy.qel');
    },
    before({ script, home }) {
      script.answer({ dialog: 'save', path: join(home.dir, 'documents', 'rows-copy.qel') });
    }
  },
  'Ctrl+W answered with Save': {
    before: ({ script }) => script.answer({ dialog: 'ask', button: 0 }),
    async act() {
      pressKeys('ctrl+w');
      await waitFor(() => xWindow('main') === null, { what: 'the window to close' });
    }
  },
  'Copy to LLM': {
    keepsBox: true,
    async act({ browser, typed }) {
      await sleep(HAND);
      await clickOn(browser, '.quick-bar .action:last-child');
      await waitFor(() => clipboard().includes(`"${xmlAttr(typed)}"`), { what: 'the copied diagram with the whole text', timeout: 5000 }).catch((error) => {
        throw new Error(`${error.message}; the clipboard holds:\n${clipboard()}`);
      });
      await saveNow();
    }
  },
  // For a row its type box.
  'a click on the next box': {
    keepsBox: true,
    async act({ browser, input }) {
      await sleep(HAND);
      await clickOn(browser, input.next.selector);
      if (input.next.list) {
        // The click opens the list's popup: Escape closes it again.
        await sleep(300);
        pressKeys('Escape');
      }
      await saveNow();
    }
  },
  'a click on another element': {
    async act({ browser }) {
      await sleep(HAND);
      await clickOn(browser, shape('Answer'));
      await saveNow();
    }
  },
  'a click on the empty canvas': {
    async act({ browser }) {
      await sleep(HAND);
      await clickOn(browser, '.canvas-area', 0.3, 0.85);
      await saveNow();
    }
  },
  'Ctrl+Z': {
    undoes: true,
    async act() {
      pressKeys('ctrl+z');
      await sleep(500);
      await saveNow();
    }
  },
  'Ctrl+\\': {
    async act() {
      pressKeys('ctrl+backslash');
      await saveNow();
    }
  },
  // To Skill, whose form has the Name and Description of the Tool form but no rows.
  'a type switch': {
    async act({ browser }) {
      await sleep(HAND);
      await clickOn(browser, '.properties-panel .type-switcher-btn');
      const skill = await waitFor(
        () =>
          browser.execute(() => {
            const item = [...document.querySelectorAll('.switcher-item')].find((i) => i.querySelector('.switcher-name')?.textContent === 'Skill');
            const box = item?.getBoundingClientRect();
            return box && { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
          }),
        { what: 'the Skill item' }
      );
      await clickAt(browser, skill);
      await waitFor(() => browser.execute(() => document.querySelector('.properties-panel .panel-type-name')?.textContent === 'Skill'), { what: 'the Skill form' });
      await saveNow();
    }
  }
};

/** The Answer task's bounds in a saved file, or null. */
const answerBounds = (xml) => /id="Answer_di"[^>]*>\s*<dc:Bounds x="([-\d.]+)" y="([-\d.]+)"/.exec(xml)?.slice(1).join(',') ?? null;

/** One case: type into `inputName`, follow at once with `followName`, then read the file. */
async function typedThenFollowed(inputName, followName) {
  const input = INPUTS[inputName];
  const follow = FOLLOW_UPS[followName];
  const typed = nextText();
  const { home, browser, file, script } = await openToolDocument();
  try {
    origin = await pageOrigin(browser, xWindow('main'));
    // A change made before the typing, which undo must leave alone.
    await drag(browser, await pointOf(browser, shape('Answer')), { x: 0, y: 120 });
    const moved = await waitFor(
      () => browser.execute(() => {
        const answer = window.qelAutomation.editor.getService('elementRegistry').get('Answer');
        return answer.y > 160 ? `${answer.x},${answer.y}` : null;
      }),
      { what: 'the move' }
    );
    await showTool(browser);
    await input.focus(browser);
    follow.before?.({ script, home });
    typeFast(typed);
    const written = (await follow.act({ browser, script, home, input, typed })) ?? file;
    await inFile(written, `the file saved after ${followName}`, (xml) => answerBounds(xml) === moved);
    const xml = readFileSync(written, 'utf8');
    if (follow.undoes) assert.ok(input.kept(xml, typed) || input.undone(xml), `the typing is undone whole or kept whole:\n${xml}`);
    else assert.ok(input.kept(xml, typed), `the whole text in the file after ${followName}:\n${xml}`);
    if (follow.keepsBox) assert.equal(await valueOf(browser, input.box), typed, 'the box holds the whole text');
  } catch (error) {
    await shoot(browser, `typed-rows-${inputName}-${followName}.png`.replace(/[^\w.-]+/g, '-')).catch(() => {});
    throw error;
  }
}

for (const inputName of Object.keys(INPUTS)) {
  for (const followName of Object.keys(FOLLOW_UPS)) {
    // Undo while a field's write waits is a matter of its own; a row's name is checked here.
    if (FOLLOW_UPS[followName].undoes && !INPUTS[inputName].undone) continue;
    test(`${inputName} typed fast, then at once ${followName}: nothing typed is lost`, () => typedThenFollowed(inputName, followName));
  }
}
