// A table of typing cases, tried in the real program with real keys and pointer input: a way of
// typing (an input), followed at once by what a user does next (a follow-up); each case checks
// that what was typed reaches the file, the clipboard, or, for an undo, is taken back alone.
//
// An input: { name, text, async start(session), typed(xml), untyped(xml), landed?, xml? }. `start`
// brings the focus where the text goes; `text` is then typed with xdotool; `typed` tells whether
// a document holds the whole text, `untyped` whether it holds the document as it was before the
// typing; `xml`, when given, is opened in place of TWO_TASKS_XML. `landed`, when given, waits
// until the page has taken the last key, for a case that tries what follows rather than the
// order of keys and commands (keys-behind.test.mjs tries that).
// An input may also give `undoneTwice(session, xml)`: whether a document holds what was there
// before the change that came before the typing; by default the typing and the move are gone.
// A follow-up: { name, async act(session), async result(session), undoes, undoesTwice }. `act`
// runs right after the last key; `result` gives the text to check: `typed` holds for it, or
// `untyped` when it `undoes`, and the move made before the typing stays; when it `undoesTwice`,
// `undoneTwice` holds.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys } from './app-windows.mjs';
import { TWO_TASKS_XML } from './documents.mjs';
import { status } from './page-document.mjs';
import { startProgram } from './scripted-program.mjs';

export const CONTEXT_TYPE = 'a1b2c3d4-0002-0001-0001-000000000002';


export const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '25', text]);
export const clipboard = () => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' });
// xclip stays behind to serve the selection: its output is not waited for.
const setClipboard = (text) => execFileSync('xclip', ['-i', '-selection', 'clipboard'], { input: text, stdio: ['pipe', 'ignore', 'ignore'] });

const pointer = (browser) => browser.action('pointer', { parameters: { pointerType: 'mouse' } });

/** The viewport point at the fractions (fx, fy) of the box of what `selector` finds. */
export async function pointOf(browser, selector, fx = 0.5, fy = 0.5) {
  const found = () =>
    browser.execute(
      (s, fx, fy) => {
        // "button=Text" finds the button that reads Text.
        const [, name] = s.match(/^button=(.*)$/) ?? [];
        const element = name
          ? [...document.querySelectorAll('button')].find((button) => button.textContent.trim() === name)
          : document.querySelector(s);
        if (!element) return null;
        const box = element.getBoundingClientRect();
        return { x: Math.round(box.x + box.width * fx), y: Math.round(box.y + box.height * fy) };
      },
      selector,
      fx,
      fy
    );
  return waitFor(found, { what: selector });
}

export async function clickOn(browser, selector, fx, fy) {
  const { x, y } = await pointOf(browser, selector, fx, fy);
  await pointer(browser).move({ x, y, origin: 'viewport' }).down().pause(30).up().perform();
}

export async function doubleClickOn(browser, selector, fx, fy) {
  const { x, y } = await pointOf(browser, selector, fx, fy);
  await pointer(browser).move({ x, y, origin: 'viewport' }).down().up().pause(60).down().up().perform();
}

/** Press on `from`, move in steps to `to` (a selector or a point), release: the way a hand drags. */
export async function dragTo(browser, from, to) {
  const start = typeof from === 'string' ? await pointOf(browser, from) : from;
  const end = typeof to === 'string' ? await pointOf(browser, to) : to;
  let chain = pointer(browser).move({ ...start, origin: 'viewport' }).down().pause(50);
  for (let i = 1; i <= 8; i++) {
    const x = Math.round(start.x + ((end.x - start.x) * i) / 8);
    const y = Math.round(start.y + ((end.y - start.y) * i) / 8);
    chain = chain.move({ x, y, origin: 'viewport', duration: 20 });
  }
  await chain.pause(50).up().perform();
}

/** A point of the canvas at the fractions (fx, fy) of its width and height. */
export const canvasPoint = (browser, fx, fy) => pointOf(browser, '.editor-container', fx, fy);

export const shapeOf = (id) => `.djs-element.djs-shape[data-element-id="${id}"]`;

export const labelEditorOpen = (browser) =>
  browser.execute(() => {
    const parent = document.querySelector('.djs-direct-editing-parent');
    return !!parent && parent.style.display !== 'none';
  });

/** Double-clicks by `doubleClick` until the label editor opens, three times at most: a double-click can come while the canvas is still busy. */
export async function openLabelEditor(browser, doubleClick) {
  const open = () => labelEditorOpen(browser);
  for (let tries = 0; tries < 3 && !(await open()); tries++) {
    await doubleClick();
    await waitFor(open, { what: 'the label editor', timeout: 3000 }).catch(() => {});
  }
  await waitFor(open, { what: 'the label editor' });
}

/** Waits until the label editor is open and has the keyboard focus. */
export async function labelEditorFocused(browser) {
  await waitFor(
    () => browser.execute(() => document.activeElement?.classList.contains('djs-direct-editing-content') === true),
    { what: 'the label editor with the focus' }
  );
}

/** Waits, looking often, until the box that `selector` finds holds `text`. */
export const boxHolds = (browser, selector, text) =>
  waitFor(() => browser.execute((s, t) => document.querySelector(s)?.value === t, selector, text), {
    what: `"${text}" in ${selector}`,
    interval: 10
  });

/** Clicks what `selector` finds and waits until it has the keyboard focus. */
export async function clickToFocus(browser, selector) {
  await clickOn(browser, selector);
  await waitFor(() => browser.execute((s) => document.activeElement === document.querySelector(s), selector), {
    what: `the focus in ${selector}`
  });
}

/** The x of a shape's bounds in a document's XML. */
export function shapeX(xml, id) {
  const match = xml.match(new RegExp(`<bpmndi:BPMNShape id="${id}_di"[^>]*>\\s*<dc:Bounds x="(-?[\\d.]+)"`));
  return match ? Number(match[1]) : null;
}

/**
 * The program with `xml` (by default TWO_TASKS_XML) opened from a file, and "Other" moved to the right by a real
 * drag (unless `move` is false): the change made before the typing, which an undo of the typing
 * must leave in place.
 */
export async function openSession({ move = true, xml = TWO_TASKS_XML } = {}) {
  const started = await startProgram({ name: 'plan.qel', document: xml, shown: 'Other' });
  const { home, browser } = started;
  const session = { ...started, savedAs: join(home.dir, 'documents', 'saved-as.qel') };
  if (!move) return session;
  const other = await pointOf(browser, shapeOf('Other'));
  await dragTo(browser, other, { x: other.x + 120, y: other.y });
  await waitFor(async () => (await status(browser)).indicator === 'Unsaved changes', { what: 'the move' });
  session.movedX = await browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Other').x);
  await focusWindow('main');
  return session;
}

/** "Other" stands where the drag before the typing left it. */
export const keepsTheMove = ({ movedX }, xml) => movedX !== 450 && shapeX(xml, 'Other') === movedX;

async function savedFile(session, path = session.file) {
  await waitFor(async () => (await status(session.browser)).indicator === 'Saved', { what: 'the save', timeout: 8000 });
  return readFileSync(path, 'utf8');
}

/** Saves with Ctrl+S once what the follow-up did has landed, and gives the file. */
async function thenSave(session) {
  await focusWindow('main');
  pressKeys('ctrl+s');
  return savedFile(session);
}

export const FOLLOW_UPS = [
  { name: 'Ctrl+S', act: () => pressKeys('ctrl+s'), result: (session) => savedFile(session) },
  {
    name: 'Ctrl+Shift+S (save dialog answered)',
    act: ({ script, savedAs }) => {
      script.answer({ dialog: 'save', path: savedAs });
      pressKeys('ctrl+shift+s');
    },
    result: (session) => savedFile(session, session.savedAs)
  },
  {
    name: 'Ctrl+W answered with Save',
    act: ({ script }) => {
      script.answer({ dialog: 'ask', button: 0 });
      pressKeys('ctrl+w');
    },
    result: async ({ app, file }) => {
      await app.ended(15000);
      return readFileSync(file, 'utf8');
    }
  },
  {
    name: 'Copy to LLM',
    before: () => setClipboard('nothing copied'),
    act: ({ browser }) => clickOn(browser, 'button=Copy to LLM'),
    result: () =>
      waitFor(
        () => {
          const text = clipboard();
          return text.startsWith('<?xml') ? text : null;
        },
        { what: 'the diagram on the clipboard', timeout: 8000 }
      )
  },
  { name: 'Ctrl+Z', act: () => pressKeys('ctrl+z'), result: thenSave, undoes: true },
  { name: 'Ctrl+Z twice', act: () => pressKeys('ctrl+z', 'ctrl+z'), result: thenSave, undoesTwice: true },
  { name: 'Ctrl+\\', act: () => pressKeys('ctrl+backslash'), result: thenSave },
  { name: 'a click on another control', act: ({ browser }) => clickOn(browser, '.activity-bar [aria-label="Outline"]'), result: thenSave }
];

/** Registers one test per pair of input and follow-up. */
export function typingMatrix(inputs, followUps = FOLLOW_UPS) {
  for (const input of inputs) {
    for (const followUp of followUps) {
      const outcome = followUp.undoesTwice
        ? 'the typing is undone, then the change before it'
        : followUp.undoes
          ? 'the typing and nothing else is undone'
          : 'the whole text is kept';
      test(`${input.name}, then at once ${followUp.name}: ${outcome}`, async () => {
        const session = await openSession({ xml: input.xml });
        await input.start(session);
        await followUp.before?.(session);
        typeText(input.text);
        await input.landed?.(session);
        await followUp.act(session);
        const text = await followUp.result(session);
        if (followUp.undoesTwice) {
          const undoneTwice = input.undoneTwice ?? ((_, xml) => input.untyped(xml) && shapeX(xml, 'Other') === 450);
          assert.ok(undoneTwice(session, text), `the document before the change before the typing is not in:\n${text}`);
          return;
        }
        const expected = followUp.undoes ? input.untyped : input.typed;
        assert.ok(expected(text), `${followUp.undoes ? 'the document before the typing' : `"${input.text}"`} is not in:\n${text}`);
        assert.ok(keepsTheMove(session, text), `the earlier move is gone from:\n${text}`);
      });
    }
  }
}
