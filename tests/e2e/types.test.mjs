// User-made types end to end: the type editor signs through the real signing service on
// 127.0.0.1, the type is placed by a real pointer drag, survives a restart, is edited and deleted;
// its field keys are checked in the dialog, and two fields may share one key.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, shoot, stopWhenTestEnds, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys } from './app-windows.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { startProgram } from './scripted-program.mjs';
import { loadSigningKey } from '../../tools/type-signing.mjs';
import { createSigningService } from '../../tools/signing-service/signing-service.mjs';

const SERVICE_PORT = 8787;

async function startService() {
  const { key } = loadSigningKey({ QEL_TYPE_KEY_DIR: join(ROOT, 'build', 'type-signing') });
  const server = createSigningService({ key });
  await new Promise((done, fail) => server.once('error', fail).listen(SERVICE_PORT, '127.0.0.1', done));
  stopWhenTestEnds(() => new Promise((done) => server.close(done)));
}

const pointer = (browser) => browser.action('pointer', { parameters: { pointerType: 'mouse' } });

function centreOf(browser, selector) {
  return browser.execute((s) => {
    const element = [...document.querySelectorAll(s)].find((e) => e.getClientRects().length > 0);
    if (!element) return null;
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }, selector);
}

async function clickOn(browser, selector) {
  const { x, y } = await waitFor(() => centreOf(browser, selector), { what: selector });
  await pointer(browser).move({ x, y, origin: 'viewport' }).down().pause(30).up().perform();
}

/** Clicks the button whose text is `text`. */
async function clickButton(browser, text) {
  const { x, y } = await waitFor(
    () =>
      browser.execute((t) => {
        const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === t && b.getClientRects().length);
        if (!button) return null;
        const box = button.getBoundingClientRect();
        return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
      }, text),
    { what: `the button "${text}"` }
  );
  await pointer(browser).move({ x, y, origin: 'viewport' }).down().pause(30).up().perform();
}

async function typeInto(browser, selector, text) {
  await clickOn(browser, selector);
  await browser.keys(text.split(''));
}

async function dragTo(browser, from, to) {
  const start = await waitFor(() => centreOf(browser, from), { what: from });
  let chain = pointer(browser).move({ ...start, origin: 'viewport' }).down().pause(50);
  for (let i = 1; i <= 8; i++) {
    chain = chain.move({ x: Math.round(start.x + ((to.x - start.x) * i) / 8), y: Math.round(start.y + ((to.y - start.y) * i) / 8), origin: 'viewport', duration: 20 });
  }
  await chain.pause(50).up().perform();
}

const canvasCentre = (browser) =>
  browser.execute(() => {
    const box = document.querySelector('.canvas-area').getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  });

const myRows = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('.types-panel .category')]
      .filter((c) => c.querySelector('.category-label')?.textContent === 'My Types')
      .flatMap((c) => [...c.querySelectorAll('.type-row .name')].map((n) => n.textContent))
  );

const tasks = (browser) =>
  browser.execute(() =>
    window.qelAutomation.editor
      .getService('elementRegistry')
      .filter((e) => e.type === 'bpmn:Task')
      .map((e) => ({ id: e.id, stepType: e.businessObject.stepType ?? null, text: document.querySelector(`[data-element-id="${e.id}"]`)?.textContent ?? '' }))
  );

// The open panel is kept over a restart: the button is pressed only while the panel is closed.
async function openTypesPanel(browser) {
  if (await browser.execute(() => document.querySelector('.types-panel') !== null)) return;
  await clickOn(browser, '.activity-bar [aria-label="Types"]');
  await waitFor(() => browser.execute(() => document.querySelector('.types-panel') !== null), { what: 'the Types panel' });
}

async function openMyTypes(browser) {
  await waitFor(async () => (await browser.execute(() => [...document.querySelectorAll('.types-panel .category-label')].some((l) => l.textContent === 'My Types'))), { what: 'My Types' });
  const open = await browser.execute(() =>
    [...document.querySelectorAll('.types-panel .collapse')].find((b) => b.textContent.includes('My Types'))?.getAttribute('aria-expanded')
  );
  if (open !== 'true') {
    await browser.execute(() => [...document.querySelectorAll('.types-panel .collapse')].forEach((b, i) => b.setAttribute('data-i', String(i))));
    const index = await browser.execute(() => [...document.querySelectorAll('.types-panel .collapse')].findIndex((b) => b.textContent.includes('My Types')));
    await clickOn(browser, `.types-panel .collapse[data-i="${index}"]`);
  }
}

/** The version chip of the one type listed, its details opened with the caret if they are closed. */
async function versionShownFor(browser, name) {
  const chip = () => browser.execute(() => document.querySelector('.types-panel .details .chip')?.textContent ?? null);
  if ((await chip()) === null) await clickOn(browser, `.types-panel .caret[aria-label="Toggle details for ${name}"]`);
  return waitFor(chip, { what: `the details of ${name}` });
}

test('a type made in the editor is signed, placed, kept over a restart, edited and deleted', { timeout: 240_000 }, async () => {
  await startService();
  const home = makeHome();
  const file = join(home.dir, 'documents', 'typed.qel');
  let { app, browser, script } = await startProgram({ home });
  await openTypesPanel(browser);
  await clickButton(browser, '+ Create type');
  await typeInto(browser, '.type-editor input[placeholder="My Custom Type"]', 'Web Scraper');
  assert.equal(await browser.execute(() => document.querySelector('.type-editor .step-type').placeholder), 'web-scraper');
  await clickButton(browser, 'Create type');
  await waitFor(() => browser.execute(() => document.querySelector('.type-editor') === null), { what: 'the dialog to close' });

  await openMyTypes(browser);
  assert.deepEqual(await myRows(browser), ['Web Scraper']);
  assert.equal(await browser.execute(() => document.querySelector('.quick-bar [data-category="my"]') !== null), true);

  await dragTo(browser, '.types-panel .icon-box[title="Drag to place Web Scraper"]', await canvasCentre(browser));
  await waitFor(async () => (await tasks(browser)).length === 1, { what: 'the placed task' });
  const [placed] = await tasks(browser);
  assert.equal(placed.stepType, 'web-scraper');

  script.answer({ dialog: 'save', path: file });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(() => browser.execute(() => document.querySelector('.status-indicator').textContent.trim() === 'Saved'), { what: 'the save' });
  assert.match(readFileSync(file, 'utf8'), /stepType="web-scraper"/);
  // A definition planted without a valid signature must be refused at the next start.
  await browser.execute(() => {
    const list = JSON.parse(localStorage.getItem('qel-user-types-v1'));
    list.push({ ...list[0], id: '11111111-2222-4333-8444-555555555555', name: 'Forged', stepType: 'forged' });
    localStorage.setItem('qel-user-types-v1', JSON.stringify(list));
  });
  await app.stop();

  ({ app, browser, script } = await startProgram({ home }));
  await openByKeys(script, file);
  await waitFor(async () => (await tasks(browser)).length === 1, { what: 'the reopened task' });
  assert.equal((await tasks(browser))[0].stepType, 'web-scraper');
  await openTypesPanel(browser);
  await openMyTypes(browser);
  assert.deepEqual(await myRows(browser), ['Web Scraper'], 'the forged type is not listed');

  // Edit: the name changes and the version goes up.
  assert.equal(await versionShownFor(browser, 'Web Scraper'), 'v1.0.0');
  await clickButton(browser, 'Edit');
  await typeInto(browser, '.type-editor input[placeholder="My Custom Type"]', ' Pro');
  await clickButton(browser, 'Save changes');
  await waitFor(() => browser.execute(() => document.querySelector('.type-editor') === null), { what: 'the dialog to close' });
  await openMyTypes(browser);
  assert.deepEqual(await myRows(browser), ['Web Scraper Pro']);
  assert.equal(await versionShownFor(browser, 'Web Scraper Pro'), 'v1.0.1');

  // Delete after the question; the task keeps its step type.
  script.answer({ dialog: 'ask', button: 0 });
  await clickButton(browser, 'Delete');
  await waitFor(async () => (await myRows(browser)).length === 0, { what: 'the type to go' });
  const question = script.shown().at(-1);
  assert.equal(question.message, 'Delete "Web Scraper Pro"? This cannot be undone.\n\n1 element in the current diagram use this type and will revert to plain task rendering.');
  assert.equal((await tasks(browser))[0].stepType, 'web-scraper');
  assert.equal(await browser.execute(() => JSON.parse(localStorage.getItem('qel-user-types-v1')).some((t) => t.name.startsWith('Web'))), false);
});

const typeKeys = (text) => execFileSync('xdotool', ['type', '--delay', '25', text]);

/** Clicks the input that `selector` finds (the n-th when there are several) and types `text` with real keys. */
async function typeKeysInto(browser, selector, text, n = 0) {
  const { x, y } = await waitFor(
    () =>
      browser.execute(
        (s, n) => {
          const input = document.querySelectorAll(s)[n];
          if (!input) return null;
          const box = input.getBoundingClientRect();
          return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
        },
        selector,
        n
      ),
    { what: `${selector} #${n}` }
  );
  await pointer(browser).move({ x, y, origin: 'viewport' }).down().pause(30).up().perform();
  await waitFor(() => browser.execute((s, n) => document.activeElement === document.querySelectorAll(s)[n], selector, n), { what: `the focus in ${selector}` });
  await focusWindow('main');
  typeKeys(text);
  await waitFor(() => browser.execute((s, n, t) => document.querySelectorAll(s)[n].value.endsWith(t), selector, n, text), { what: `"${text}" typed` });
}

const errorShown = (browser) => browser.execute(() => document.querySelector('.type-editor .error-box .message')?.textContent ?? null);

test('a field key that is not an XML name, or that names a property of the element, is refused in the dialog', { timeout: 180_000 }, async () => {
  await startService();
  const { browser } = await startProgram({ script: false });
  await openTypesPanel(browser);
  await clickButton(browser, '+ Create type');
  await typeKeysInto(browser, '.type-editor input[placeholder="My Custom Type"]', 'Keyed');
  await clickButton(browser, '+ Add field');
  await typeKeysInto(browser, '.type-editor input[placeholder="key"]', '1st');
  await typeKeysInto(browser, '.type-editor input[placeholder="Label"]', 'First');
  await clickButton(browser, 'Create type');
  await waitFor(async () => (await errorShown(browser)) === 'Field 1 key must not begin with a digit.', { what: 'the key message' });
  await shoot(browser, 'type-key-refused.png');

  // Replace the key by one the task already has as a property.
  await clickOn(browser, '.type-editor input[placeholder="key"]');
  pressKeys('ctrl+a');
  typeKeys('incoming');
  await clickButton(browser, 'Retry');
  await waitFor(async () => (await errorShown(browser)) === 'Field 1 key "incoming" names a property the element already has.', { what: 'the property message' });
  assert.equal(await browser.execute(() => localStorage.getItem('qel-user-types-v1')), null, 'nothing stored');

  await clickOn(browser, '.type-editor input[placeholder="key"]');
  pressKeys('ctrl+a');
  typeKeys('first');
  await clickButton(browser, 'Retry');
  await waitFor(() => browser.execute(() => document.querySelector('.type-editor') === null), { what: 'the dialog to close' });
  assert.deepEqual(await browser.execute(() => JSON.parse(localStorage.getItem('qel-user-types-v1')).map((t) => t.form.map((f) => f.key))), [['first']]);
});

test('a type with two fields keyed "notes" is placed, edited through Properties, saved and reopened', { timeout: 240_000 }, async () => {
  await startService();
  const home = makeHome();
  const file = join(home.dir, 'documents', 'notes.qel');
  let { app, browser, script } = await startProgram({ home });
  const notesBox = (label) => `.properties-panel [id="${label}"]`;
  const shown = (browser) => browser.execute(() => ['Notes', 'More notes'].map((l) => document.querySelector(`.properties-panel [id="${l}"]`)?.value ?? null));
  const openProperties = async (browser) => {
    if (!(await browser.execute(() => document.querySelector('.properties-panel') !== null))) pressKeys('ctrl+backslash');
    await waitFor(() => browser.execute(() => document.querySelector('.properties-panel') !== null), { what: 'the Properties panel' });
  };
  await openTypesPanel(browser);
  await clickButton(browser, '+ Create type');
  await typeKeysInto(browser, '.type-editor input[placeholder="My Custom Type"]', 'Two Notes');
  await clickButton(browser, '+ Add field');
  await clickButton(browser, '+ Add field');
  await typeKeysInto(browser, '.type-editor input[placeholder="key"]', 'notes', 0);
  await typeKeysInto(browser, '.type-editor input[placeholder="Label"]', 'Notes', 0);
  await typeKeysInto(browser, '.type-editor input[placeholder="key"]', 'notes', 1);
  await typeKeysInto(browser, '.type-editor input[placeholder="Label"]', 'More notes', 1);
  await clickButton(browser, 'Create type');
  await waitFor(() => browser.execute(() => document.querySelector('.type-editor') === null), { what: 'the dialog to close' });

  await openMyTypes(browser);
  await dragTo(browser, '.types-panel .icon-box[title="Drag to place Two Notes"]', await canvasCentre(browser));
  await waitFor(async () => (await tasks(browser)).length === 1, { what: 'the placed task' });
  const [{ id }] = await tasks(browser);

  await focusWindow('main');
  // The panel toggle completes the new task's label edit and leaves the task selected; a click
  // on a selected task would deselect it.
  await openProperties(browser);
  const formShown = () => browser.execute(() => document.querySelector('.properties-panel .panel-type-name')?.textContent === 'Two Notes');
  if (!(await waitFor(formShown, { timeout: 2000, what: 'the form' }).catch(() => false))) await clickOn(browser, `.djs-element[data-element-id="${id}"]`);
  await waitFor(formShown, { what: 'the form of Two Notes' });
  await typeKeysInto(browser, notesBox('Notes'), 'alpha');
  await waitFor(async () => (await shown(browser)).join('|') === 'alpha|alpha', { what: 'both fields showing alpha' });
  await typeKeysInto(browser, notesBox('More notes'), ' beta');
  await waitFor(async () => (await shown(browser)).join('|') === 'alpha beta|alpha beta', { what: 'both fields showing alpha beta' });
  await shoot(browser, 'type-two-notes.png');

  script.answer({ dialog: 'save', path: file });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(() => browser.execute(() => document.querySelector('.status-indicator').textContent.trim() === 'Saved'), { what: 'the save' });
  const xml = readFileSync(file, 'utf8');
  assert.match(xml, /qel:notes="alpha beta"/);
  assert.match(xml, /qel:stepType="two-notes"/);
  await app.stop();

  ({ app, browser, script } = await startProgram({ home }));
  await openByKeys(script, file);
  await waitFor(async () => (await tasks(browser)).length === 1, { what: 'the reopened task' });
  await openProperties(browser);
  await clickOn(browser, `.djs-element[data-element-id="${id}"]`);
  await waitFor(async () => (await shown(browser)).join('|') === 'alpha beta|alpha beta', { what: 'the values after reopening' });
});
