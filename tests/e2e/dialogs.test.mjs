import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeHome, startApp, stopWhenTestEnds, test } from './harness.mjs';
import { call } from './bridge.mjs';

test('the test build answers dialogs from the script and records what each showed', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'qel-dialogs-'));
  stopWhenTestEnds(() => rmSync(dir, { recursive: true, force: true }));
  const script = join(dir, 'script.json');
  const record = join(dir, 'shown.json');
  const saved = join(dir, 'picked.qel');
  writeFileSync(
    script,
    JSON.stringify({
      record,
      answers: [
        { dialog: 'ask', button: 0, after_ms: 1500 },
        { dialog: 'ask', button: 1 },
        { dialog: 'message' },
        { dialog: 'save', path: saved },
        { dialog: 'open', path: null }
      ]
    })
  );
  const { browser } = await startApp(makeHome(), { args: [`--dialog-script=${script}`] });
  // Two questions are open at once; the one shown first is answered last.
  const asked = await browser.executeAsync((done) => {
    const settled = [];
    const ask = (message, kind) =>
      fetch('/ipc/' + encodeURIComponent('plugin:dialog|ask'), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ message, title: 'Unsaved Changes', kind, yesButtonLabel: 'Save', noButtonLabel: "Don't Save" })
      })
        .then((r) => r.json())
        .then((answer) => settled.push({ message, answer }));
    Promise.all([ask('"Untitled" has unsaved changes.'), ask('"b.qel" has unsaved changes.', 'warning')]).then(() =>
      done(settled)
    );
  });
  const message = await call(browser, 'plugin:dialog|message', {
    message: 'QEL Studio is up to date.',
    title: 'No Updates Available',
    kind: 'info'
  });
  assert.deepEqual(message, { status: 200, body: null });
  const filters = [
    { name: 'QEL Studio', extensions: ['qel'] },
    { name: 'BPMN', extensions: ['bpmn'] }
  ];
  const save = await call(browser, 'plugin:dialog|save', {
    options: { title: 'Save Diagram As', defaultPath: 'diagram.qel', filters }
  });
  assert.deepEqual(save, { status: 200, body: saved });
  // The path picked in the save dialog may now be written, though it lies outside the scope.
  const written = await call(browser, 'plugin:fs|write_text_file', {}, { raw: [60, 97, 47, 62], headers: { path: encodeURIComponent(saved) } });
  assert.deepEqual(written, { status: 200, body: null });
  assert.equal(readFileSync(saved, 'utf8'), '<a/>');
  const open = await call(browser, 'plugin:dialog|open', {
    options: { title: 'Open Diagram', multiple: false, filters: [...filters, { name: 'All Files', extensions: ['*'] }] }
  });
  assert.deepEqual(open, { status: 200, body: null });

  const shown = JSON.parse(readFileSync(record, 'utf8'));
  assert.deepEqual(asked, [
    { message: shown[1].message, answer: false },
    { message: shown[0].message, answer: true }
  ]);
  assert.deepEqual(
    shown.map((d) => d.dialog),
    ['ask', 'ask', 'message', 'save', 'open']
  );
  const untitled = shown.find((d) => d.message === '"Untitled" has unsaved changes.');
  assert.deepEqual(untitled, {
    dialog: 'ask',
    window: 'main',
    title: 'Unsaved Changes',
    message: '"Untitled" has unsaved changes.',
    level: null,
    buttons: ['Save', "Don't Save"],
    modal: true,
    closeButton: false,
    dismissable: false
  });
  assert.equal(shown.find((d) => d.message === '"b.qel" has unsaved changes.').level, 'warning');
  assert.deepEqual(
    [shown[2].title, shown[2].message, shown[2].level, shown[2].buttons, shown[2].dismissable],
    ['No Updates Available', 'QEL Studio is up to date.', 'info', ['OK'], true]
  );
  assert.deepEqual(shown[3].filters, [
    { name: 'QEL Studio', patterns: ['*.qel'] },
    { name: 'BPMN', patterns: ['*.bpmn'] }
  ]);
  assert.equal(shown[3].name, 'diagram.qel');
  assert.equal(shown[3].confirmsOverwrite, true);
  assert.equal(shown[3].title, 'Save Diagram As');
  assert.equal(shown[3].modal, true);
  assert.deepEqual(shown[4].filters.at(-1), { name: 'All Files', patterns: ['*'] });
  assert.equal(shown[4].multiple, false);
});
