// The program at its smallest window, 800 by 500, driven as a user drives it: real clicks and
// drags, the mouse wheel and the keyboard through xdotool, the native menu bar from the keys.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, test, waitFor } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { at, clickOn, dragTo, inside, pageOrigin, pointer, rectOf, smallWindow, wheel } from './pointer-input.mjs';

const SHOTS = join(ROOT, 'build', 'e2e-screens');
const TIMER_START = 'a1b2c3d4-0001-0001-0001-000000000003';

test('at 800 by 500 with the Types panel open, the quick bar and the add menu can be reached to their ends', async () => {
  const { browser } = await startProgram({ script: false });
  const windowId = await smallWindow(browser);
  await clickOn(browser, '.activity-bar [aria-label="Types"]');
  await waitFor(() => rectOf(browser, '.types-panel'), { what: 'the Types panel' });
  await sleep(200);
  const area = await rectOf(browser, '.canvas-area');
  assert.equal(Math.round(area.width), 400, 'palette, panel and activity bar leave 400 px');

  // Both ends of the quick bar are inside the canvas area: the Group button as shown, and
  // "Copy to LLM" too once the wheel has scrolled the types to their end.
  const bar = await rectOf(browser, '.quick-bar');
  assert.ok(inside(bar, area), `the bar ${JSON.stringify(bar)} lies inside the canvas area ${JSON.stringify(area)}`);
  assert.ok(inside(await rectOf(browser, '.quick-bar .group-type'), area), 'Group inside the canvas area');
  mkdirSync(SHOTS, { recursive: true });
  await browser.saveScreenshot(join(SHOTS, 'small-window-types-panel.png'));

  const origin = await pageOrigin(browser, windowId);
  await wheel(origin, bar, 5, 8);
  const copy = await rectOf(browser, '.quick-bar .action:last-child');
  assert.ok(inside(copy, area), `"Copy to LLM" ${JSON.stringify(copy)} inside the canvas area`);
  assert.ok(inside(copy, await rectOf(browser, '.quick-bar')), '"Copy to LLM" inside the bar, not cut off');
  await clickOn(browser, '.quick-bar .action:last-child');
  await waitFor(() => browser.execute(() => document.querySelector('.quick-bar .action:last-child').textContent === 'Copied!'), {
    what: '"Copied!"'
  });
  assert.match(execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' }), /^<\?xml/);
  await wheel(origin, bar, 4, 8);
  assert.ok(inside(await rectOf(browser, '.quick-bar .group-type'), area), 'Group back in view');

  // The add menu ends above the window's foot and scrolls; its last entry is reached by the
  // wheel, clicked, and then placed on the canvas from the palette.
  await clickOn(browser, '.palette-bar .add');
  const menu = await at(browser, '.add-menu');
  const viewport = await browser.execute(() => ({ width: innerWidth, height: innerHeight }));
  assert.ok(menu.bottom <= viewport.height, `the menu ${JSON.stringify(menu)} ends inside the window`);
  const lastRow = '.add-menu .menu-row:last-of-type';
  assert.equal(await browser.execute((s) => document.querySelector(s).textContent.trim(), lastRow), 'Timer Start');
  assert.ok(!inside(await rectOf(browser, lastRow), menu), 'the last entry starts out of view');
  await wheel(origin, menu, 5, 10);
  const last = await rectOf(browser, lastRow);
  assert.ok(inside(last, await rectOf(browser, '.add-menu')), `the last entry ${JSON.stringify(last)} scrolled into view`);
  await browser.saveScreenshot(join(SHOTS, 'small-window-add-menu-end.png'));
  await clickOn(browser, lastRow);
  await waitFor(() => rectOf(browser, `.palette-bar .entry[data-type-id="${TIMER_START}"]`), { what: 'Timer Start on the palette' });

  const palette = await rectOf(browser, '.palette-bar');
  await wheel(origin, palette, 5, 5);
  const entry = await rectOf(browser, `.palette-bar .entry[data-type-id="${TIMER_START}"] .type`);
  assert.ok(inside(entry, palette), 'the new palette entry can be scrolled to');
  await dragTo(browser, entry, { x: Math.round(area.left + area.width / 2), y: Math.round(area.top + area.height / 2) });
  const placed = await waitFor(
    () =>
      browser.execute(() =>
        window.qelAutomation.editor
          .getService('elementRegistry')
          .filter((e) => e.type === 'bpmn:StartEvent')
          .map((e) => e.businessObject.eventDefinitions?.map((d) => d.$type) ?? [])
      ).then((found) => (found.length ? found : null)),
    { what: 'the placed Timer Start' }
  );
  assert.deepEqual(placed, [['bpmn:TimerEventDefinition']]);
});

/** An item of the native menu bar, from the keyboard: F10, then Right to the submenu, Down to the item. */
async function pickFromMenu(submenu, item) {
  pressKeys('F10');
  await sleep(300);
  for (let i = 0; i < submenu; i++) pressKeys('Right');
  await sleep(200);
  for (let i = 0; i <= item; i++) pressKeys('Down');
  pressKeys('Return');
  await sleep(300);
}

test('Edit › Undo and Edit › Redo from the native menu undo and redo a move on the canvas', async () => {
  const { browser } = await startProgram({ script: false });
  await smallWindow(browser);
  // A task in the middle of what the canvas shows.
  await browser.execute(() => {
    const editor = window.qelAutomation.editor;
    const canvas = editor.getService('canvas');
    const { x, y, scale } = canvas.viewbox();
    const box = document.querySelector('.editor-container').getBoundingClientRect();
    const middle = { x: x + box.width / 3 / scale, y: y + box.height / 2 / scale };
    editor.getService('modeling').createShape({ type: 'bpmn:Task' }, middle, canvas.getRootElement());
  });
  const taskAt = () =>
    browser.execute(() => {
      const task = window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type === 'bpmn:Task')[0];
      return { x: task.x, y: task.y };
    });
  const before = await taskAt();
  const shape = await at(browser, '.djs-shape[data-element-id^="Activity"] .djs-hit, .djs-shape[data-element-id^="Task"] .djs-hit');
  await dragTo(browser, shape, { x: shape.x + 120, y: shape.y + 60 });
  const moved = await waitFor(async () => {
    const now = await taskAt();
    return now.x !== before.x ? now : null;
  }, { what: 'the moved task' });

  await focusWindow('main');
  await pickFromMenu(2, 0);
  await waitFor(async () => (await taskAt()).x === before.x, { what: 'the move undone' });
  assert.deepEqual(await taskAt(), before);
  await pickFromMenu(2, 1);
  await waitFor(async () => (await taskAt()).x === moved.x, { what: 'the move redone' });
  assert.deepEqual(await taskAt(), moved);
});

test('with the guide and the URL dialog both shown, the keys and the focus stay in the dialog on top', async () => {
  const { browser } = await startProgram({ script: false, guide: true });
  const step = () => browser.execute(() => document.querySelector('.step-label')?.textContent ?? null);
  const caret = () => browser.execute(() => document.activeElement?.id === 'url-input' && document.activeElement.selectionStart);
  await smallWindow(browser);
  assert.equal(await step(), 'Step 1 of 5');
  // File › Open by URL…
  await pickFromMenu(1, 2);
  await waitFor(() => browser.execute(() => document.activeElement?.id === 'url-input'), { what: 'the focused address field' });
  const address = 'https://example.com/flows/a.qel';
  execFileSync('xdotool', ['type', '--delay', '15', address]);
  await waitFor(async () => (await caret()) === address.length, { what: 'the typed address' });

  for (const [key, expected] of [['Left', address.length - 1], ['Left', address.length - 2], ['Right', address.length - 1]]) {
    pressKeys(key);
    await waitFor(async () => (await caret()) === expected, { what: `the caret after ${key}` });
  }
  await sleep(200);
  assert.equal(await step(), 'Step 1 of 5', 'the guide kept its step');

  // Tab goes round the dialog's controls and never reaches the guide.
  const focused = [];
  for (let i = 0; i < 4; i++) {
    pressKeys('Tab');
    await sleep(80);
    focused.push(await browser.execute(() => (document.activeElement?.closest('.backdrop') ? document.activeElement.textContent.trim() || document.activeElement.id : 'outside')));
  }
  assert.deepEqual(focused, ['Cancel', 'Open', 'url-input', 'Cancel']);

  // A press in the field that ends on the backdrop leaves the dialog open.
  const field = await rectOf(browser, '#url-input');
  await dragTo(browser, { x: field.left + 20, y: field.y }, { x: 10, y: 10 });
  await sleep(200);
  assert.ok(await browser.execute(() => document.querySelector('[aria-label="Open by URL"]') !== null), 'the dialog stays');

  pressKeys('Escape');
  await waitFor(() => browser.execute(() => document.querySelector('[aria-label="Open by URL"]') === null), { what: 'the dialog to close' });
  assert.equal(await step(), 'Step 1 of 5', 'Escape closed the dialog only');
  pressKeys('Right');
  await waitFor(async () => (await step()) === 'Step 2 of 5', { what: 'the guide to take the keys back' });
});

test('drags select no page text outside text boxes; the drop-down, type editor and tooltip looks hold', async () => {
  const { browser } = await startProgram({ script: false });
  const selectedText = () => browser.execute(() => getSelection().toString());
  await smallWindow(browser);
  await browser.execute(() => {
    const editor = window.qelAutomation.editor;
    const canvas = editor.getService('canvas');
    // Diagram points under the given fractions of the canvas as shown.
    const { x, y, scale } = canvas.viewbox();
    const box = document.querySelector('.editor-container').getBoundingClientRect();
    const under = (fx, fy) => ({ x: x + (box.width * fx) / scale, y: y + (box.height * fy) / scale });
    const modeling = editor.getService('modeling');
    const root = canvas.getRootElement();
    const context = editor.getService('elementFactory').createShape({ type: 'bpmn:Task' });
    context.businessObject.stepType = 'context';
    const first = modeling.createShape(context, under(0.25, 0.35), root);
    const second = modeling.createShape({ type: 'bpmn:Task' }, under(0.6, 0.65), root);
    modeling.updateLabel(first, 'First labelled task');
    modeling.updateLabel(second, 'Second labelled task');
    editor.getService('selection').select(null);
  });
  const ids = await browser.execute(() =>
    window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type === 'bpmn:Task').map((e) => e.id)
  );

  // The Context type's Source list keeps its chevron with the focus (its label gives the focus).
  await clickOn(browser, '.activity-bar [aria-label="Properties (⌘\\\\)"]');
  await clickOn(browser, `.djs-shape[data-element-id="${ids[0]}"] .djs-hit`);
  await waitFor(() => browser.execute(() => document.querySelector('.properties-panel')?.innerText.includes('SOURCE')), {
    what: 'the Context form'
  });
  await browser.execute(() =>
    [...document.querySelectorAll('.field-label')].find((l) => l.textContent.trim() === 'Source').setAttribute('data-e2e', 'source')
  );
  await clickOn(browser, '[data-e2e="source"]');
  await waitFor(() => browser.execute(() => document.activeElement?.tagName === 'SELECT'), { what: 'the focused drop-down' });
  const focusedSelect = await browser.execute(() => {
    const style = getComputedStyle(document.activeElement);
    return { image: style.backgroundImage, colour: style.backgroundColor };
  });
  assert.match(focusedSelect.image, /^url\(/);
  assert.equal(focusedSelect.colour, 'rgb(255, 255, 255)');

  // From the selected task's connect handle across the second task's label to empty canvas.
  const handle = await at(browser, '.djs-context-pad .entry[data-action="connect"]');
  const second = await rectOf(browser, `.djs-shape[data-element-id="${ids[1]}"] .djs-hit`);
  await dragTo(browser, handle, { x: Math.round(Math.min(second.right + 30, second.x + 80)), y: second.y });
  assert.equal(await selectedText(), '', 'the connect drag selected no text');

  // From a panel header across the panel and the canvas to the palette.
  const header = await at(browser, '.panel-header');
  await dragTo(browser, { x: header.right - 10, y: header.y }, { x: 5, y: 300 });
  assert.equal(await selectedText(), '', 'the header drag selected no text');

  // Select All with the focus outside any text box leaves the drawing's labels alone.
  await clickOn(browser, '.status-bar');
  await browser.keys(['Control', 'a']);
  await sleep(300);
  assert.equal(await selectedText(), '', 'Select All outside a text box selected no text');

  // A text box keeps its own selection.
  const name = await at(browser, '.properties-panel input[type="text"]');
  await dragTo(browser, { x: name.left + 6, y: name.y }, { x: name.right - 6, y: name.y });
  assert.ok(await browser.execute(() => document.activeElement.selectionEnd - document.activeElement.selectionStart > 3), 'text selected in the box');

  // Tooltips of the activity bar open inside the window, the one at its foot too.
  for (const label of ['Properties (⌘\\)', 'Getting started']) {
    await browser.execute((l) => {
      for (const b of document.querySelectorAll('.activity-bar button')) b.toggleAttribute('data-e2e-tip', b.getAttribute('aria-label') === l);
    }, label);
    const button = await rectOf(browser, '.activity-bar [data-e2e-tip]');
    await pointer(browser).move({ x: button.x, y: button.y, origin: 'viewport' }).perform();
    await sleep(800);
    const tip = await browser.execute(() => {
      const b = document.querySelector('.activity-bar [data-e2e-tip]');
      const box = b.getBoundingClientRect();
      const style = getComputedStyle(b, '::after');
      const width = parseFloat(style.width);
      const height = parseFloat(style.height);
      return {
        text: style.content,
        opacity: style.opacity,
        left: box.left - 8 - width,
        top: box.top + box.height / 2 - height / 2,
        bottom: box.top + box.height / 2 + height / 2,
        innerHeight
      };
    });
    assert.equal(tip.text, JSON.stringify(label));
    assert.equal(tip.opacity, '1');
    assert.ok(tip.left >= 0 && tip.top >= 0 && tip.bottom <= tip.innerHeight, `the tooltip of ${label} inside: ${JSON.stringify(tip)}`);
  }

  // The type editor's icon input is 16 px and centred, its step type input monospaced 11 px.
  await clickOn(browser, '.activity-bar [aria-label="Types"]');
  await clickOn(browser, '.types-panel .create');
  await at(browser, '.type-editor');
  const inputs = await browser.execute(() => {
    const look = (s) => {
      const style = getComputedStyle(document.querySelector(s));
      return [style.fontSize, style.textAlign, style.fontFamily];
    };
    return { icon: look('.type-editor input.icon'), stepType: look('.type-editor input.step-type') };
  });
  assert.deepEqual(inputs.icon.slice(0, 2), ['16px', 'center']);
  assert.equal(inputs.stepType[0], '11px');
  assert.match(inputs.stepType[2], /monospace/);
  mkdirSync(SHOTS, { recursive: true });
  await browser.saveScreenshot(join(SHOTS, 'small-window-type-editor.png'));
});
