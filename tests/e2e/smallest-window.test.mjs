// The smallest window, 800 by 500, with each side panel: the guide shows each step whole with
// its buttons, the quick bar keeps its own buttons in reach, and a click on a step just joined
// by a new flow selects the step. Real pointer input throughout.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, test, waitFor } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { sleep } from './app-windows.mjs';
import { at, clickOn, dragTo, inside, pointer, rectOf, smallWindow } from './pointer-input.mjs';

const SHOTS = process.env.QEL_E2E_SHOTS ?? join(ROOT, 'build', 'e2e-screens');
// The longest build-up of a guide drawing, and a little more.
const DRAWN_MS = 3800;
const TASK = 'a1b2c3d4-0001-0005-0001-000000000001';
const PANELS = [
  { button: 'Properties (⌘\\)', panel: '.properties-panel', name: 'properties' },
  { button: 'Types', panel: '.types-panel', name: 'types' },
  { button: 'Library', panel: '.library-panel', name: 'library' },
  { button: 'Outline', panel: '.outline-panel', name: 'outline' },
  { button: 'Help (⌘⇧L)', panel: '.help-panel', name: 'help' }
];

/** Marks the activity bar's button of that name, so that a selector finds it without escapes. */
async function activityButton(browser, label) {
  await browser.execute((l) => {
    for (const b of document.querySelectorAll('.activity-bar button')) b.toggleAttribute('data-e2e-button', b.getAttribute('aria-label') === l);
  }, label);
  return '.activity-bar [data-e2e-button]';
}

/** Where the element is, and whether a click at its middle reaches it rather than something above it. */
function reachable(browser, selector) {
  return browser.execute((s) => {
    const element = document.querySelector(s);
    const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
    const x = Math.round(left + width / 2);
    const y = Math.round(top + height / 2);
    return { left, top, right, bottom, x, y, onTop: element.contains(document.elementFromPoint(x, y)) };
  }, selector);
}

const clipboard = () => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' });
const setClipboard = (text) => execFileSync('xclip', ['-i', '-selection', 'clipboard'], { input: text, stdio: ['pipe', 'ignore', 'ignore'] });

async function barButtonsWork(browser, name) {
  const area = await rectOf(browser, '.canvas-area');
  const bar = await rectOf(browser, '.quick-bar');
  for (const [selector, text] of [['.quick-bar .action:nth-last-child(2)', 'QEL Builder'], ['.quick-bar .action:last-child', 'Copy to LLM']]) {
    // A copy before shows "Copied!" for a moment.
    await waitFor(() => browser.execute((s) => document.querySelector(s).textContent, selector).then((t) => t === text), { what: `"${text}"` });
    const button = await reachable(browser, selector);
    assert.ok(inside(button, area) && inside(button, bar), `${name}: "${text}" ${JSON.stringify(button)} in view in the bar ${JSON.stringify(bar)}`);
    assert.ok(button.onTop, `${name}: "${text}" is not covered`);
  }
  assert.ok(inside(await rectOf(browser, '.quick-bar .group-type'), area), `${name}: Group in view too`);
  await browser.saveScreenshot(join(SHOTS, `smallest-bar-${name}.png`));

  // The builder opens below its button; the last card, opened, shows its Copy in the window.
  await clickOn(browser, '.quick-bar .action:nth-last-child(2)');
  await at(browser, '.builder[aria-label="QEL Builder"]');
  await clickOn(browser, '.builder .card:last-of-type .card-header');
  const copy = await at(browser, '.builder .card:last-of-type .copy');
  const viewport = await browser.execute(() => ({ left: 0, top: 0, right: innerWidth, bottom: innerHeight }));
  assert.ok(inside(copy, viewport) && inside(copy, await rectOf(browser, '.builder')), `${name}: the card's Copy ${JSON.stringify(copy)} in view`);
  setClipboard(`before ${name}`);
  await clickOn(browser, '.builder .card:last-of-type .copy');
  await waitFor(() => clipboard().startsWith('Using '), { what: `${name}: the prompt on the clipboard` });
  await waitFor(() => browser.execute(() => document.querySelector('.builder') === null), { what: `${name}: the builder to close after the copy` });
  await clickOn(browser, '.quick-bar .action:nth-last-child(2)');
  await at(browser, '.builder .card.expanded');
  await clickOn(browser, '.builder .card:last-of-type .card-header');
  await clickOn(browser, '.quick-bar .action:nth-last-child(2)');
  await waitFor(() => browser.execute(() => document.querySelector('.builder') === null), { what: `${name}: the builder to close` });

  setClipboard(`before ${name}`);
  await clickOn(browser, '.quick-bar .action:last-child');
  await waitFor(() => browser.execute(() => document.querySelector('.quick-bar .action:last-child').textContent === 'Copied!'), {
    what: `${name}: "Copied!"`
  });
  assert.match(clipboard(), /^<\?xml[^]*<bpmn:definitions[^]*<\/bpmn:definitions>\s*$/, `${name}: the diagram on the clipboard`);
}

async function guideWalks(browser, name, { shots }) {
  await clickOn(browser, await activityButton(browser, 'Getting started'));
  for (let step = 1; step <= 5; step++) {
    const label = await waitFor(() => browser.execute(() => document.querySelector('.step-label')?.textContent), { what: 'the step label' });
    assert.equal(label, `Step ${step} of 5`);
    const seen = await browser.execute(() => {
      const box = (s) => {
        const { left, top, right, bottom, width, height } = document.querySelector(s).getBoundingClientRect();
        return { left, top, right, bottom, width, height };
      };
      const backdrop = document.querySelector('.guide-backdrop');
      return {
        window: { left: 0, top: 0, right: innerWidth, bottom: innerHeight },
        card: box('.guide-card'),
        header: box('.guide-header'),
        drawing: box('.guide-illustration svg'),
        caption: box('.guide-caption'),
        nav: box('.guide-nav'),
        bar: box('.quick-bar'),
        scrolls: backdrop.scrollHeight > backdrop.clientHeight || backdrop.scrollTop !== 0
      };
    });
    const where = `${name}, step ${step}: ${JSON.stringify(seen)}`;
    assert.ok(inside(seen.card, seen.window), `the card inside the window; ${where}`);
    for (const part of ['header', 'drawing', 'caption', 'nav']) assert.ok(inside(seen[part], seen.card), `the ${part} whole in the card; ${where}`);
    assert.ok(seen.header.top >= seen.bar.bottom, `the header below the quick bar; ${where}`);
    assert.ok(seen.drawing.height >= 200, `the drawing no smaller than it must; ${where}`);
    assert.equal(seen.scrolls, false, `nothing to scroll; ${where}`);
    const next = await reachable(browser, '.guide-next');
    assert.ok(inside(next, seen.nav) && next.onTop, `Next in view and on top; ${where}`);
    assert.equal(await browser.execute(() => document.querySelector('.guide-next').textContent.trim()), step === 5 ? 'Finish' : 'Next →');
    if (shots) {
      await sleep(DRAWN_MS);
      await browser.saveScreenshot(join(SHOTS, `smallest-guide-${name}-step-${step}.png`));
    }
    await clickOn(browser, '.guide-next');
  }
  await waitFor(() => browser.execute(() => document.querySelector('[aria-label="Getting started guide"]') === null), {
    what: `${name}: Finish to close the guide`
  });
  assert.equal(await browser.execute(() => localStorage.getItem('qel-guide-seen')), '1');
}

test('at 800 by 500 with each side panel open, the guide steps through by clicks, whole and below the bar, and the bar keeps its own buttons', async () => {
  const { browser } = await startProgram({ script: false });
  mkdirSync(SHOTS, { recursive: true });
  await smallWindow(browser);
  await guideWalks(browser, 'no-panel', { shots: true });
  await barButtonsWork(browser, 'no-panel');
  for (const { button, panel, name } of PANELS) {
    await clickOn(browser, await activityButton(browser, button));
    await at(browser, panel);
    await sleep(200);
    assert.equal(Math.round((await rectOf(browser, '.canvas-area')).width), 400, `${name}: the panel leaves the canvas 400 px`);
    await barButtonsWork(browser, name);
    await guideWalks(browser, name, { shots: name === 'properties' });
  }
});

const tasks = (browser) =>
  browser.execute(() =>
    window.qelAutomation.editor
      .getService('elementRegistry')
      .filter((e) => e.type === 'bpmn:Task')
      .map((e) => e.id)
  );

test('at 800 by 500, right after two steps are joined through the context pad, a click in the target middle selects it and the flow stays', async () => {
  const { browser } = await startProgram({ script: false });
  await smallWindow(browser);
  const area = await rectOf(browser, '.canvas-area');
  const task = `.palette-bar .entry[data-type-id="${TASK}"] .type`;
  for (const dx of [-75, 75]) {
    const before = (await tasks(browser)).length;
    await dragTo(browser, await at(browser, task), { x: area.x + dx, y: area.y + 40 });
    await waitFor(async () => (await tasks(browser)).length === before + 1, { what: 'the placed task' });
  }
  const [source, target] = await tasks(browser);
  const shape = (id) => rectOf(browser, `.djs-shape[data-element-id="${id}"] .djs-hit`);

  // The step placed last has its name in editing: a click on empty canvas ends that.
  await pointer(browser).move({ x: area.x, y: area.y + 150, origin: 'viewport' }).down().pause(30).up().perform();
  await waitFor(() => browser.execute(() => !window.qelAutomation.editor.getService('directEditing').isActive()), {
    what: 'the name editing to end'
  });
  await clickOn(browser, `.djs-shape[data-element-id="${source}"] .djs-hit`);
  const selectedIds = () => browser.execute(() => window.qelAutomation.editor.getService('selection').get().map((e) => e.id));
  await waitFor(async () => (await selectedIds())[0] === source, { what: 'the first step selected' });
  await sleep(200);
  const connect = await at(browser, '.djs-context-pad.open .entry[data-action="connect"]');
  const goal = await shape(target);
  await dragTo(browser, connect, goal);
  const connected = Date.now();
  const flows = () =>
    browser.execute(() =>
      window.qelAutomation.editor
        .getService('elementRegistry')
        .filter((e) => e.type === 'bpmn:SequenceFlow')
        .map((e) => `${e.businessObject.sourceRef.id}>${e.businessObject.targetRef.id}`)
    );
  await waitFor(async () => (await flows()).length === 1, { what: 'the new flow' });
  assert.deepEqual(await flows(), [`${source}>${target}`]);
  const selected = () => browser.execute(() => window.qelAutomation.editor.getService('selection').get().map((e) => e.type));
  await waitFor(async () => (await selected())[0] === 'bpmn:SequenceFlow', { what: 'the flow selected' });
  await at(browser, '.djs-context-pad.open .entry[data-action="delete"]');
  await sleep(100);
  mkdirSync(SHOTS, { recursive: true });
  await browser.saveScreenshot(join(SHOTS, 'smallest-new-flow-pad.png'));

  // The pad lies off both steps, and the click in the target's middle reaches the step.
  for (const id of [source, target]) {
    const step = await shape(id);
    for (const entry of await browser.execute(() =>
      [...document.querySelectorAll('.djs-context-pad.open .entry')].map((e) => {
        const { left, top, right, bottom } = e.getBoundingClientRect();
        return { left, top, right, bottom };
      })
    ))
      assert.ok(entry.right <= step.left || entry.left >= step.right || entry.bottom <= step.top || entry.top >= step.bottom, `pad entry ${JSON.stringify(entry)} off ${JSON.stringify(step)}`);
  }
  const middle = await shape(target);
  // The toolkit swallows any click in the 400 ms after a drag ends; on a quick machine the
  // checks above take less than that since the connecting drag.
  await sleep(450 - (Date.now() - connected));
  await pointer(browser).move({ x: middle.x, y: middle.y, origin: 'viewport' }).down().pause(30).up().perform();
  await waitFor(async () => (await selected())[0] === 'bpmn:Task', { what: 'the step selected' });
  assert.deepEqual(await selectedIds(), [target]);
  assert.deepEqual(await flows(), [`${source}>${target}`], 'the flow is still there');
});
