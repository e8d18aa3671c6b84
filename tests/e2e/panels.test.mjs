import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, test, waitFor } from './harness.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { fixture } from './documents.mjs';
import { pressKeys } from './app-windows.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { doubleClickOn, labelEditorFocused, openLabelEditor, shapeOf, typeText } from './typing-matrix.mjs';

const SCREENSHOTS = join(ROOT, 'build/e2e-screenshots');

// A start, a context step, a research phase of two tasks, an annotation, and an end far to the right.
const DIAGRAM = fixture('market-brief.bpmn');

/** Whether the web view's local storage on disk holds `text` (it writes back a while after a change). */
function storedOnDisk(home, text) {
  const dir = join(home.env.XDG_DATA_HOME, 'studio.qel.qel-studio', 'localstorage');
  const needle = Buffer.from(text, 'utf16le');
  try {
    return readdirSync(dir).some((file) => readFileSync(join(dir, file)).includes(needle));
  } catch {
    return false;
  }
}

/** A mouse click on what `selector` finds: its middle, or near its top left corner. */
async function clickOn(browser, selector, { corner = false } = {}) {
  const { x, y } = await browser.execute(
    (s, atCorner) => {
      const box = document.querySelector(s).getBoundingClientRect();
      return atCorner
        ? { x: Math.round(box.x + 15), y: Math.round(box.y + 15) }
        : { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    },
    selector,
    corner
  );
  await browser.action('pointer').move({ x, y, origin: 'viewport' }).down().up().perform();
}

/** The outline's rows as the user reads them: chevron, symbol and name, and the indent. */
const outlineRows = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('.outline-panel .row')].map((row) => ({
      text: [...row.children].map((part) => part.textContent).join(' ').trim(),
      indent: row.style.paddingLeft,
      selected: row.classList.contains('selected')
    }))
  );

const selectedIds = (browser) =>
  browser.execute(() => window.qelAutomation.editor.getService('selection').get().map((e) => e.id));

/** Whether the element's drawing lies wholly inside the canvas's visible area. */
const onScreen = (browser, id) =>
  browser.execute((elementId) => {
    const view = document.querySelector('.djs-container').getBoundingClientRect();
    const box = document.querySelector(`.djs-element[data-element-id="${elementId}"]`).getBoundingClientRect();
    return box.left >= view.left && box.right <= view.right && box.top >= view.top && box.bottom <= view.bottom;
  }, id);

const helpShown = (browser) =>
  browser.execute(() => {
    const panel = document.querySelector('.help-panel');
    if (!panel) return null;
    return {
      title: panel.querySelector('.entry-title')?.textContent ?? null,
      icon: panel.querySelector('.entry-icon')?.textContent ?? null,
      labels: [...panel.querySelectorAll('.field-label')].map((l) => l.textContent),
      empty: panel.querySelector('.empty-title')?.textContent ?? null
    };
  });

test('the outline selects and reveals elements, and the help panel documents the selection', async () => {
  const home = makeHome();
  const file = documentFile(home, 'brief.qel', DIAGRAM);
  mkdirSync(SCREENSHOTS, { recursive: true });
  // The outline was the open panel when the program last ran.
  const first = await startProgram({ home, script: false });
  await first.browser.execute(() =>
    localStorage.setItem('diagram-app-state', JSON.stringify({ recentFiles: [], activePanel: 'outline', zoom: 1 }))
  );
  await waitFor(() => storedOnDisk(home, '"activePanel":"outline"'), { what: 'the stored panel on disk' });
  await first.app.stop();

  const { browser, script } = await startProgram({ home });
  await waitFor(() => browser.execute(() => document.querySelector('.outline-panel .empty-state') !== null), {
    what: 'the empty outline of the new document'
  });

  await openByKeys(script, file);
  await waitFor(async () => (await outlineRows(browser)).length > 0, { what: 'the rows of the opened document' });
  assert.deepEqual(
    (await outlineRows(browser)).map((r) => [r.text, r.indent]),
    [
      ['▶ 📁 Research phase', '12px'],
      ['□ Association', '12px'],
      ['○ Begin', '12px'],
      ['◎ Gather sources', '12px'],
      ['✎ TextAnnotation', '12px'],
      ['● Wrap up', '12px']
    ]
  );

  // Zoomed in, the end lies off screen; its row selects it and brings it into view.
  for (let i = 0; i < 3; i++) pressKeys('ctrl+equal');
  await waitFor(async () => !(await onScreen(browser, 'End')), { what: 'the end event off screen' });
  await clickOn(browser, '.outline-panel .row[data-element-id="End"]');
  await waitFor(async () => (await selectedIds(browser)).join() === 'End', { what: 'the end event selected' });
  assert.ok(await onScreen(browser, 'End'), 'the end event scrolled into view');
  assert.deepEqual(
    (await outlineRows(browser)).filter((r) => r.selected).map((r) => r.text),
    ['● Wrap up']
  );

  // The folder opens on a click; Tab and Enter select the task inside it.
  await clickOn(browser, '.outline-panel .row[data-element-id="Phase"]');
  await waitFor(async () => (await outlineRows(browser)).length === 8, { what: 'the open folder' });
  assert.deepEqual(
    (await outlineRows(browser)).slice(0, 3).map((r) => [r.text, r.indent]),
    [
      ['▼ 📂 Research phase', '12px'],
      ['□ Read', '28px'],
      ['» Summarise', '28px']
    ]
  );
  assert.deepEqual(await selectedIds(browser), ['Phase']);
  pressKeys('Tab');
  pressKeys('Return');
  await waitFor(async () => (await selectedIds(browser)).join() === 'Read', { what: 'Enter on the Read row' });

  // A selection on the canvas moves the highlight.
  pressKeys('ctrl+0');
  await clickOn(browser, '.djs-element[data-element-id="Start"]');
  await waitFor(
    async () => (await outlineRows(browser)).filter((r) => r.selected).map((r) => r.text).join() === '○ Begin',
    { what: 'the highlight on Begin' }
  );
  await browser.saveScreenshot(join(SCREENSHOTS, 'outline-panel.png'));

  // A label typed on the canvas renames its row and moves it into its place; Undo moves it back.
  // The task is selected from its row first: the tools beside the last selection would be in the way.
  await clickOn(browser, '.outline-panel .row[data-element-id="Sources"]');
  await waitFor(async () => (await selectedIds(browser)).join() === 'Sources', { what: 'the task selected' });
  const topRows = async () => (await outlineRows(browser)).filter((r) => r.indent === '12px').map((r) => r.text);
  await openLabelEditor(browser, () => doubleClickOn(browser, shapeOf('Sources')));
  await labelEditorFocused(browser);
  pressKeys('ctrl+a');
  typeText('Answers');
  pressKeys('Return');
  const renamed = ['▼ 📂 Research phase', '◎ Answers', '□ Association', '○ Begin', '✎ TextAnnotation', '● Wrap up'];
  await waitFor(async () => (await topRows()).join() === renamed.join(), { what: 'the renamed row in its place' });
  pressKeys('ctrl+z');
  const before = ['▼ 📂 Research phase', '□ Association', '○ Begin', '◎ Gather sources', '✎ TextAnnotation', '● Wrap up'];
  await waitFor(async () => (await topRows()).join() === before.join(), { what: 'the row back after Undo' });

  // Space on the focused folder row closes it again, and selects the sub-process.
  await browser.execute(() => document.querySelector('.outline-panel .row[data-element-id="Phase"]').focus());
  pressKeys('space');
  await waitFor(async () => (await outlineRows(browser)).length === 6, { what: 'the closed folder' });

  // The help panel: the selected task's entry, then the diagram's when nothing is selected.
  pressKeys('ctrl+shift+l');
  await waitFor(async () => (await helpShown(browser))?.title === 'Group', { what: 'the help of the sub-process' });
  assert.equal(await browser.execute(() => document.querySelector('.outline-panel')), null);
  await clickOn(browser, '.djs-element[data-element-id="Sources"]');
  await waitFor(async () => (await helpShown(browser))?.title === 'Context', { what: 'the help of the context step' });
  assert.deepEqual(await helpShown(browser), {
    title: 'Context',
    icon: '◎',
    labels: ['Name', 'Source', 'Format', 'Scope', 'Content', 'Notes'],
    empty: null
  });
  await browser.saveScreenshot(join(SCREENSHOTS, 'help-panel.png'));

  await clickOn(browser, '.djs-container', { corner: true });
  await waitFor(async () => (await helpShown(browser))?.title === 'Diagram', { what: 'the help of the diagram' });
});
