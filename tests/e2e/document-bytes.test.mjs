// What a document's bytes hold survives Open, editing and Save: a UTF-8 file with a stray byte
// opens as UTF-8 and the user is told what was replaced; its names are saved byte for byte; a
// name with a line break typed in the label editor is saved and read back with it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, shoot, stopWhenTestEnds, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { tasksDiagram } from './documents.mjs';
import { startProgram } from './scripted-program.mjs';
import { status } from './page-document.mjs';
import { openLabelEditor } from './typing-matrix.mjs';

const NAMES = { Check: 'Prüfung für Größe – 1€ 日本語', Flow: 'weiter → 次' };

const diagram = (comment, names) =>
  tasksDiagram({
    head: comment,
    qel: false,
    processName: 'Bytes',
    tasks: [
      { id: 'Check', name: names.Check, bounds: [150, 200] },
      { id: 'Done', name: 'Done', bounds: [550, 200] }
    ],
    flows: [{ id: 'Flow', name: names.Flow, from: 'Check', to: 'Done' }]
  });

/** The bytes of the text, with one byte that is not UTF-8 (0x96, an en dash in windows-1252) in the comment. */
function withStrayByte(text) {
  const [before, after] = text.split('STRAY');
  return Buffer.concat([Buffer.from(before, 'utf8'), Buffer.from([0x96]), Buffer.from(after, 'utf8')]);
}

const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '25', text]);
const names = (browser) =>
  browser.execute(() => {
    const registry = window.qelAutomation.editor.getService('elementRegistry');
    return { Check: registry.get('Check')?.businessObject.name, Flow: registry.get('Flow')?.businessObject.name };
  });

test('a UTF-8 file with a stray byte in a comment opens as written, says what was replaced, and saves its names byte for byte', async () => {
  const { browser, script, file } = await startProgram({
    name: 'stray-byte.bpmn',
    document: withStrayByte(diagram('<!-- exported 2024 STRAY by hand -->', NAMES)),
    shown: 'Check',
    then: [{ dialog: 'message' }]
  });
  assert.deepEqual(await names(browser), NAMES);
  await waitFor(() => script.shown().length === 2, { what: 'the open dialog and the message' });
  const told = script.shown()[1];
  assert.equal(told.title, 'Characters Replaced');
  assert.match(told.message, /^"stray-byte\.bpmn": 1 byte sequence that is not valid text was replaced with "\uFFFD" \(the first in line 2\)/);
  await shoot(browser, 'stray-byte-opened.png');

  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(async () => (await status(browser)).indicator === 'Saved' && !readFileSync(file).includes(Buffer.from([0x96])), {
    what: 'the save'
  });
  const saved = readFileSync(file);
  for (const [id, name] of Object.entries(NAMES)) {
    assert.ok(saved.includes(Buffer.from(`id="${id}" name="${name}"`, 'utf8')), `${id} is saved as "${name}" in UTF-8`);
  }
});

test('a UTF-8 document with a stray byte opened by its address reads as written and says what was replaced', async () => {
  const bytes = withStrayByte(diagram('<!-- exported 2024 STRAY by hand -->', NAMES));
  const server = createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/xml', 'Access-Control-Allow-Origin': '*' });
    response.end(bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  stopWhenTestEnds(() => new Promise((resolve) => server.close(resolve)));
  const { browser, script } = await startProgram();
  script.answer({ dialog: 'message' });
  // File › Open by URL… in the native menu bar, with the keyboard.
  await focusWindow('main');
  pressKeys('F10');
  await sleep(300);
  pressKeys('Right');
  await sleep(200);
  pressKeys('Down', 'Down', 'Down', 'Return');
  await waitFor(() => browser.execute(() => document.activeElement?.id === 'url-input'), { what: 'the Open by URL field' });
  typeText(`http://127.0.0.1:${server.address().port}/flows/fetched.bpmn`);
  pressKeys('Return');
  await waitFor(() => browser.execute(() => !!window.qelAutomation.editor.getService('elementRegistry').get('Check')), { what: 'the document' });
  assert.deepEqual(await names(browser), NAMES);
  await waitFor(() => script.shown().length === 1, { what: 'the message' });
  assert.match(script.shown()[0].message, /^"fetched\.bpmn": 1 byte sequence that is not valid text was replaced with "\uFFFD" \(the first in line 2\)/);
});

test('a name with a line break typed in the label editor with Shift+Enter is saved and read back with it', async () => {
  const { home, app, browser, file } = await startProgram({
    name: 'line-break.qel',
    document: diagram('', { Check: 'Check', Flow: 'go' }),
    shown: 'Check'
  });
  // A double-click on the task opens its label editor.
  const point = await browser.execute(() => {
    const box = document.querySelector('.djs-element[data-element-id="Check"]').getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  });
  await openLabelEditor(browser, () =>
    browser.action('pointer').move({ x: point.x, y: point.y, origin: 'viewport' }).down().up().pause(60).down().up().perform()
  );
  await focusWindow('main');
  pressKeys('ctrl+a');
  typeText('Gateway');
  pressKeys('shift+Return');
  typeText('(Split Flow)');
  await shoot(browser, 'line-break-typed.png');
  pressKeys('Return');
  await waitFor(async () => (await names(browser)).Check === 'Gateway\n(Split Flow)', { what: 'the name with its line break' }).catch(async (error) => {
    throw new Error(`${error.message}; the name is ${JSON.stringify((await names(browser)).Check)}`);
  });

  pressKeys('ctrl+s');
  await waitFor(() => readFileSync(file, 'utf8').includes('name="Gateway&#10;(Split Flow)"'), { what: 'the line break saved as a reference' }).catch(
    (error) => {
      throw new Error(`${error.message}; the file holds:\n${readFileSync(file, 'utf8')}`);
    }
  );
  await app.stop();

  const again = await startProgram({ home, file, shown: 'Check' });
  assert.equal((await names(again.browser)).Check, 'Gateway\n(Split Flow)');
});

test('a task on a collaboration whose participant has no shape, moved with the arrow keys, is saved and reopened in its process with its flows', async () => {
  const { home, app, browser, script, file } = await startProgram({
    name: 'pool-without-shape.bpmn',
    document: readFileSync(join(ROOT, 'ui/tests/fixtures/foreign/participant-without-shape.bpmn')),
    shown: 'Task_1'
  });
  const point = await browser.execute(() => {
    const box = document.querySelector('.djs-element[data-element-id="Task_1"]').getBoundingClientRect();
    return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height * 0.8) };
  });
  await browser.action('pointer').move({ x: point.x, y: point.y, origin: 'viewport' }).down().up().perform();
  await waitFor(() => browser.execute(() => window.qelAutomation.editor.getService('selection').get()[0]?.id === 'Task_1'), { what: 'Task 1 selected' });
  const at = () => browser.execute(() => {
    const task = window.qelAutomation.editor.getService('elementRegistry').get('Task_1');
    return [task.x, task.y];
  });
  const [x, y] = await at();
  await focusWindow('main');
  pressKeys('Right', 'Right', 'Down');
  await waitFor(async () => (await at())[1] !== y, { what: 'the moves' });
  const [movedX, movedY] = await at();
  assert.ok(movedX > x && movedY > y, 'moved right and down');
  assert.equal(script.shown().length, 1, 'no message but the open dialog');

  pressKeys('ctrl+s');
  await waitFor(async () => (await status(browser)).indicator === 'Saved', { what: 'the save' });
  const saved = readFileSync(file, 'utf8');
  assert.match(saved, /<bpmn:process id="Process_1"[^]*<bpmn:task id="Task_1" name="Task 1">[^]*<\/bpmn:process>/);
  assert.match(saved, /<bpmn:sequenceFlow id="Flow_1" sourceRef="Start" targetRef="Task_1" \/>/);
  assert.match(saved, /<bpmn:sequenceFlow id="Flow_2" sourceRef="Task_1" targetRef="End" \/>/);
  assert.match(saved, new RegExp(`bpmnElement="Task_1">\\s*<dc:Bounds x="${movedX}" y="${movedY}"`));
  await app.stop();

  const again = await startProgram({ home, file, shown: 'Task_1' });
  const reopened = await again.browser.execute(() => {
    const registry = window.qelAutomation.editor.getService('elementRegistry');
    const task = registry.get('Task_1');
    return [task.businessObject.$parent.id, task.incoming.map((f) => f.id), task.outgoing.map((f) => f.id), task.x, task.y];
  });
  assert.deepEqual(reopened, ['Process_1', ['Flow_1'], ['Flow_2'], movedX, movedY]);
});
