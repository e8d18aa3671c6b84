import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { makeHome, stopWhenTestEnds, test, waitFor, windowNames } from './harness.mjs';
import { focusWindow, geometry, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { call } from './bridge.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { startProgram } from './scripted-program.mjs';
import { pageStarted, status } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const QEL_NS = 'https://qel.studio/schema/qel/1.0';

/** The diagram's flow elements as "type name", sorted, and its sequence flows as "from->to". */
function diagram(browser) {
  return browser.execute(() => {
    const registry = window.qelAutomation.editor.getService('elementRegistry');
    const shapes = registry
      .filter((e) => !e.labelTarget && e.businessObject?.$instanceOf('bpmn:FlowNode'))
      .map((e) => `${e.type} ${e.businessObject.name ?? ''}`.trim())
      .sort();
    const flows = registry
      .filter((e) => e.type === 'bpmn:SequenceFlow')
      .map((e) => `${e.source.type}->${e.target.type}`)
      .sort();
    return { shapes, flows };
  });
}

const titled = (title) => waitFor(() => windowNames().includes(title), { what: `the window title "${title}"` });

/** A mouse click on the middle of what `selector` finds, moved by (dx, dy). */
async function clickOn(browser, selector, dx = 0, dy = 0) {
  const { x, y } = await browser.execute((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  }, selector);
  await browser.action('pointer').move({ x: x + dx, y: y + dy, origin: 'viewport' }).down().up().perform();
}

const clickElement = (browser, id) => clickOn(browser, `.djs-element[data-element-id="${id}"]`);

/** A click on the open context pad's entry `action`, once the pad has come to rest beside its element. */
async function clickPadEntry(browser, action) {
  const selector = `.djs-context-pad.open [data-action="${action}"]`;
  const place = () =>
    browser.execute((s) => {
      const box = document.querySelector(s)?.getBoundingClientRect();
      return box ? `${box.x},${box.y}` : null;
    }, selector);
  let last = null;
  await waitFor(
    async () => {
      const now = await place();
      const still = now !== null && now === last;
      last = now;
      return still;
    },
    { what: `the context pad's ${action}` }
  );
  await clickOn(browser, selector);
}
const clickEmptyCanvas = (browser) => clickOn(browser, '.djs-container svg', -450, -250);
const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '30', text]);

/** Draws start event → task → end event as a user does, with the context pad's append entries. */
async function drawStartTaskEnd(browser, taskName) {
  // The palette bar is not there yet: the first element is placed through the toolkit's modeling.
  const startId = await browser.execute(() => {
    const editor = window.qelAutomation.editor;
    const root = editor.getService('canvas').getRootElement();
    return editor.getService('modeling').createShape({ type: 'bpmn:StartEvent' }, { x: 250, y: 300 }, root).id;
  });
  await clickElement(browser, startId);
  await clickPadEntry(browser, 'append.append-task');
  await waitFor(() => browser.execute(() => window.qelAutomation.editor.getService('directEditing').isActive()), {
    what: 'the label editor'
  });
  await focusWindow('main');
  typeText(taskName);
  await clickEmptyCanvas(browser);
  const taskId = await browser.execute(
    (name) => window.qelAutomation.editor.getService('elementRegistry').find((e) => e.businessObject?.name === name)?.id,
    taskName
  );
  assert.ok(taskId, `a task named "${taskName}"`);
  await clickElement(browser, taskId);
  await clickPadEntry(browser, 'append.end-event');
  await clickEmptyCanvas(browser);
}

test('draw, Save As, reopen, and the close question with each of its answers', async () => {
  const home = makeHome();
  const file = join(home.dir, 'documents', 'flow.qel');
  let { app, browser, script } = await startProgram({ home });
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });
  await titled('QEL Studio 0.5.3');

  await drawStartTaskEnd(browser, 'Summarise the brief');
  const drawn = await diagram(browser);
  assert.deepEqual(drawn, {
    shapes: ['bpmn:EndEvent', 'bpmn:StartEvent', 'bpmn:Task Summarise the brief'],
    flows: ['bpmn:StartEvent->bpmn:Task', 'bpmn:Task->bpmn:EndEvent']
  });
  assert.equal((await status(browser)).indicator, 'Unsaved changes');

  script.answer({ dialog: 'save', path: file });
  await focusWindow('main');
  pressKeys('ctrl+shift+s');
  await titled('QEL Studio 0.5.3 \u2014 flow.qel');
  const saved = readFileSync(file, 'utf8');
  assert.match(saved, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<bpmn:definitions /);
  assert.ok(saved.includes(`xmlns:qel="${QEL_NS}"`));
  assert.ok(saved.includes('xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL"'));
  assert.match(saved, /<qel:taskTypeEntry stepType="" description="[^"]*" \/>/);
  const [saveDialog] = script.shown();
  assert.equal(saveDialog.title, 'Save Diagram As');
  assert.equal(saveDialog.name, 'diagram.qel');
  assert.deepEqual(saveDialog.filters.map((f) => f.name), ['QEL Studio', 'BPMN']);
  assert.deepEqual(await status(browser), { path: file, indicator: 'Saved' });
  await app.stop();

  // Start again, open the file: the same diagram.
  ({ app, browser, script } = await startProgram({ home }));
  await openByKeys(script, file);
  await titled('QEL Studio 0.5.3 \u2014 flow.qel');
  assert.deepEqual(await diagram(browser), drawn);
  assert.deepEqual(await status(browser), { path: file, indicator: 'Saved' });
  assert.equal(await browser.execute(() => window.qelAutomation.editor.getXml()), saved);

  // Edit, Close Window, "Don't Save": the window goes and the file keeps what was saved.
  await browser.execute(() => {
    const editor = window.qelAutomation.editor;
    const task = editor.getService('elementRegistry').find((e) => e.type === 'bpmn:Task');
    editor.getService('modeling').updateLabel(task, 'Summarise the brief twice');
  });
  assert.equal((await status(browser)).indicator, 'Unsaved changes');
  script.answer({ dialog: 'ask', button: 1 });
  await focusWindow('main');
  pressKeys('ctrl+w');
  await waitFor(() => xWindow('main') === null, { what: 'the window to close' });
  const question = script.shown().at(-1);
  assert.equal(question.dialog, 'ask');
  assert.equal(question.message, '"flow.qel" has unsaved changes.');
  assert.equal(question.title, 'Unsaved Changes');
  assert.deepEqual(question.buttons, ['Save', "Don't Save"]);
  assert.equal(readFileSync(file, 'utf8'), saved);
  await app.stop();

  // Again, with "Save": the file gets the edit, then the window goes.
  ({ app, browser, script } = await startProgram({ home }));
  await openByKeys(script, file, { then: [{ dialog: 'ask', button: 0 }] });
  await titled('QEL Studio 0.5.3 \u2014 flow.qel');
  await browser.execute(() => {
    const editor = window.qelAutomation.editor;
    const task = editor.getService('elementRegistry').find((e) => e.type === 'bpmn:Task');
    editor.getService('modeling').updateLabel(task, 'Summarise the brief twice');
  });
  await focusWindow('main');
  pressKeys('ctrl+w');
  await waitFor(() => xWindow('main') === null, { what: 'the window to close after saving' });
  assert.match(readFileSync(file, 'utf8'), /name="Summarise the brief twice"/);
});

test('opening a second file from a window with a document opens a new window that shows it', async () => {
  const home = makeHome();
  const first = join(home.dir, 'documents', 'first.qel');
  const second = join(home.dir, 'documents', 'second.bpmn');
  const { browser, script } = await startProgram({ home });
  const withTask = (name) =>
    browser.execute((taskName) => {
      const editor = window.qelAutomation.editor;
      const root = editor.getService('canvas').getRootElement();
      const task = editor.getService('modeling').createShape({ type: 'bpmn:Task' }, { x: 300, y: 300 }, root);
      editor.getService('modeling').updateLabel(task, taskName);
      return editor.getXml();
    }, name);
  writeFileSync(second, await withTask('Second task'));
  await browser.execute(() => window.qelAutomation.editor.undo());
  script.answer({ dialog: 'save', path: first }, { dialog: 'open', path: second });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await titled('QEL Studio 0.5.3 \u2014 first.qel');
  const mainGeometry = geometry(xWindow('main'));

  await focusWindow('main');
  pressKeys('ctrl+o');
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await titled('QEL Studio 0.5.3 \u2014 second.bpmn');
  assert.deepEqual((await diagram(browser)).shapes, ['bpmn:Task Second task']);
  assert.deepEqual(await status(browser), { path: second, indicator: 'Saved' });
  const newGeometry = geometry(xWindow(SECOND));
  assert.ok(newGeometry.x > mainGeometry.x && newGeometry.y > mainGeometry.y, 'the new window cascades');

  await switchToWindow(browser, 'main');
  assert.deepEqual(await status(browser), { path: first, indicator: 'Saved' });
});

test('a DOCTYPE with entities opens without expanding or fetching them; a file that is not BPMN changes nothing', async () => {
  const home = makeHome();
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.end('<!ENTITY fetched "FETCHED">');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  stopWhenTestEnds(() => server.close());
  const { port } = server.address();
  const entities = join(home.dir, 'documents', 'entities.qel');
  const notBpmn = join(home.dir, 'documents', 'notes.qel');
  const { browser, script } = await startProgram({ home });
  const template = await browser.execute(() => window.qelAutomation.editor.getXml());

  writeFileSync(notBpmn, '<?xml version="1.0"?>\n<notes><note>not a diagram</note></notes>\n');
  await openByKeys(script, notBpmn, { then: [{ dialog: 'message' }] });
  await waitFor(() => script.shown().length === 2, { what: 'the open dialog and the message that the file holds no diagram' });
  assert.equal(script.shown()[1].title, 'Open Failed');
  await sleep(500);
  assert.equal(await browser.execute(() => window.qelAutomation.editor.getXml()), template);
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });
  await titled('QEL Studio 0.5.3');
  assert.equal(xWindow(SECOND), null);

  const document = template
    .replace(
      '<bpmn:definitions',
      `<!DOCTYPE bpmn:definitions [\n  <!ENTITY inner "EXPANDED">\n  <!ENTITY lots "&inner;&inner;&inner;&inner;&inner;&inner;&inner;&inner;">\n` +
        `  <!ENTITY remote SYSTEM "http://127.0.0.1:${port}/entity">\n  <!ENTITY % parameter SYSTEM "http://127.0.0.1:${port}/dtd">\n  %parameter;\n]>\n<bpmn:definitions`
    )
    .replace('name="Untitled Workflow"', 'name="&lots;&remote;"');
  writeFileSync(entities, document);
  await openByKeys(script, entities);
  await titled('QEL Studio 0.5.3 \u2014 entities.qel');
  const name = await browser.execute(
    () => window.qelAutomation.editor.getService('canvas').getRootElement().businessObject.name ?? ''
  );
  assert.ok(!name.includes('EXPANDED') && !name.includes('FETCHED'), `the name is not expanded: ${name}`);
  await sleep(300);
  assert.deepEqual(requests, []);
});

test('one key press acts once: Ctrl+Z with the canvas focused undoes one command', async () => {
  const { browser } = await startProgram();
  await browser.execute(() => {
    const editor = window.qelAutomation.editor;
    const root = editor.getService('canvas').getRootElement();
    const modeling = editor.getService('modeling');
    modeling.createShape({ type: 'bpmn:StartEvent' }, { x: 200, y: 200 }, root);
    modeling.createShape({ type: 'bpmn:EndEvent' }, { x: 400, y: 200 }, root);
  });
  const count = () =>
    browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type.endsWith('Event')).length);
  assert.equal(await count(), 2);
  await clickEmptyCanvas(browser);
  assert.equal(await browser.execute(() => !!document.activeElement?.closest('.djs-container')), true, 'the canvas has the focus');
  await focusWindow('main');
  pressKeys('ctrl+z');
  await waitFor(async () => (await count()) === 1, { what: 'one undo' });
  await sleep(300);
  assert.equal(await count(), 1);
});

test('an update announced to all windows asks to relaunch; "Later" leaves it', async () => {
  const { browser, script } = await startProgram();
  script.answer({ dialog: 'ask', button: 1 });
  assert.equal((await call(browser, 'test_emit', { event: 'update:ready', payload: '0.6.0', to: null })).status, 200);
  await waitFor(() => script.shown().length === 1, { what: 'the relaunch question' });
  const [question] = script.shown();
  assert.equal(question.title, 'Update Ready');
  assert.equal(question.message, 'QEL Studio 0.6.0 has been downloaded and is ready to install.\n\nRelaunch now to apply the update?');
  assert.deepEqual(question.buttons, ['Relaunch', 'Later']);
  assert.equal(question.level, 'info');
  await sleep(300);
  assert.equal(script.shown().length, 1);
});
