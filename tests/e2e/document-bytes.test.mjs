// What a document's bytes hold survives Open, editing and Save: a UTF-8 file with a stray byte
// opens as UTF-8 and the user is told what was replaced; its names are saved byte for byte; a
// name with a line break typed in the label editor is saved and read back with it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, shoot, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { startScripted, startWithDocument } from './open-by-keys.mjs';
import { status } from './page-document.mjs';

const NAMES = { Check: 'Prüfung für Größe – 1€ 日本語', Flow: 'weiter → 次' };

const diagram = (comment, names) => `<?xml version="1.0" encoding="UTF-8"?>
${comment}
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" name="Bytes" isExecutable="false">
    <bpmn:task id="Check" name="${names.Check}" />
    <bpmn:task id="Done" name="Done" />
    <bpmn:sequenceFlow id="Flow" name="${names.Flow}" sourceRef="Check" targetRef="Done" />
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">
      <bpmndi:BPMNShape id="Check_di" bpmnElement="Check"><dc:Bounds x="150" y="200" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Done_di" bpmnElement="Done"><dc:Bounds x="550" y="200" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNEdge id="Flow_di" bpmnElement="Flow"><di:waypoint x="250" y="240" /><di:waypoint x="550" y="240" /></bpmndi:BPMNEdge>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;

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
  const home = makeHome();
  const file = join(home.dir, 'documents', 'stray-byte.bpmn');
  writeFileSync(file, withStrayByte(diagram('<!-- exported 2024 STRAY by hand -->', NAMES)));
  const { app, script } = await startWithDocument(home, file, { shown: 'Check', then: [{ dialog: 'message' }] });
  const { browser } = app;
  try {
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
  } finally {
    await app.stop();
    home.remove();
  }
});

test('a UTF-8 document with a stray byte opened by its address reads as written and says what was replaced', async () => {
  const bytes = withStrayByte(diagram('<!-- exported 2024 STRAY by hand -->', NAMES));
  const server = createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/xml', 'Access-Control-Allow-Origin': '*' });
    response.end(bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const home = makeHome();
  const { app, browser, script } = await startScripted(home);
  try {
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
  } finally {
    await app.stop();
    home.remove();
    await new Promise((resolve) => server.close(resolve));
  }
});

test('a name with a line break typed in the label editor with Shift+Enter is saved and read back with it', async () => {
  const home = makeHome();
  const file = join(home.dir, 'documents', 'line-break.qel');
  writeFileSync(file, diagram('', { Check: 'Check', Flow: 'go' }));
  let { app } = await startWithDocument(home, file, { shown: 'Check' });
  try {
    const { browser } = app;
    // A double-click on the task opens its label editor.
    const point = await browser.execute(() => {
      const box = document.querySelector('.djs-element[data-element-id="Check"]').getBoundingClientRect();
      return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    });
    const editing = () => browser.execute(() => document.querySelector('.djs-direct-editing-parent')?.style.display !== 'none' && !!document.querySelector('.djs-direct-editing-content'));
    for (let tries = 0; tries < 3 && !(await editing()); tries++) {
      await browser.action('pointer').move({ x: point.x, y: point.y, origin: 'viewport' }).down().up().pause(60).down().up().perform();
      await waitFor(editing, { what: 'the label editor', timeout: 3000 }).catch(() => {});
    }
    await waitFor(editing, { what: 'the label editor' });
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

    ({ app } = await startWithDocument(home, file, { shown: 'Check' }));
    assert.equal((await names(app.browser)).Check, 'Gateway\n(Split Flow)');
  } finally {
    await app.stop();
    home.remove();
  }
});

test('a task on a collaboration whose participant has no shape, moved with the arrow keys, is saved and reopened in its process with its flows', async () => {
  const home = makeHome();
  const file = join(home.dir, 'documents', 'pool-without-shape.bpmn');
  writeFileSync(file, readFileSync(join(ROOT, 'ui/tests/fixtures/foreign/participant-without-shape.bpmn')));
  let { app, script } = await startWithDocument(home, file, { shown: 'Task_1' });
  try {
    const { browser } = app;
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

    ({ app } = await startWithDocument(home, file, { shown: 'Task_1' }));
    const reopened = await app.browser.execute(() => {
      const registry = window.qelAutomation.editor.getService('elementRegistry');
      const task = registry.get('Task_1');
      return [task.businessObject.$parent.id, task.incoming.map((f) => f.id), task.outgoing.map((f) => f.id), task.x, task.y];
    });
    assert.deepEqual(reopened, ['Process_1', ['Flow_1'], ['Flow_2'], movedX, movedY]);
  } finally {
    await app.stop();
    home.remove();
  }
});
