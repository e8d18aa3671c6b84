// Every document that opens can be saved, and what cannot be kept or drawn is said at Open: a
// vendor's elements in no namespace saved as they are, characters XML cannot hold and elements
// that could not be drawn named, raw whitespace in attributes read as other XML tools read it,
// deep documents saved at once, ids that plain objects know drawn, a file cut short refused in
// words and without a window of its own, and a save that a killed program left unfinished told
// of at the next start.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, test, waitFor, windowNames } from './harness.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { documentShows, openByKeys } from './open-by-keys.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { namespaces } from './documents.mjs';
import { changeDocument, status } from './page-document.mjs';
import { clickOn } from './pointer-input.mjs';

const NS = namespaces('bpmn', 'bpmndi', 'dc');

/** A document of tasks, each drawn in a row; `extra` goes into the process. */
function tasksDocument(tasks, { extra = '', rootAttributes = '' } = {}) {
  const elements = tasks.map(({ id, name = id, inner = '' }) => `<bpmn:task id="${id}" name="${name}">${inner}</bpmn:task>`).join('\n    ');
  const shapes = tasks
    .map(({ id }, i) => `<bpmndi:BPMNShape id="S${i}" bpmnElement="${id}"><dc:Bounds x="${100 + 150 * i}" y="100" width="100" height="80" /></bpmndi:BPMNShape>`)
    .join('\n      ');
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} ${rootAttributes} id="Defs" targetNamespace="urn:example:whole">
  <bpmn:process id="Process_1" isExecutable="false">
    ${elements}${extra}
  </bpmn:process>
  <bpmndi:BPMNDiagram id="Diagram_1">
    <bpmndi:BPMNPlane id="Plane_1" bpmnElement="Process_1">
      ${shapes}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;
}

// What xmllint reads at the path, without the line end it adds.
const xpath = (file, expression) => execFileSync('xmllint', ['--huge', '--xpath', expression, file], { encoding: 'utf8' }).replace(/\n$/, '');
const saidWith = (script, title) => waitFor(() => script.shown().find((d) => d.title === title), { what: `the message "${title}"` });

/** Ctrl+S in the main window; resolves once the file's bytes have changed from `before` and the page says "Saved". */
async function saveAndWait(browser, file, before, timeout = 15000) {
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(async () => (await status(browser)).indicator === 'Saved' && !readFileSync(file).equals(before), { what: 'the save', timeout });
}

test('a vendor document whose extension elements are in no namespace opens and saves, the elements still in no namespace', async () => {
  const { home, browser, script } = await startProgram({
    name: 'vendor.bpmn',
    document: readFileSync(join(ROOT, 'ui/tests/fixtures/no-namespace-elements.bpmn')),
    shown: 'sid-task'
  });
  const copy = join(home.dir, 'documents', 'vendor-copy.bpmn');
  script.answer({ dialog: 'save', path: copy });
  await focusWindow('main');
  pressKeys('ctrl+shift+s');
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 vendor-copy.bpmn'), { what: 'Save As to write the copy' });
  assert.deepEqual(await status(browser), { path: copy, indicator: 'Saved' });
  const saved = readFileSync(copy, 'utf8');
  assert.match(saved, /<Grid xmlns="" spacing="10" snap="true">\s*<Line kind="minor" every="5" \/>\s*<\/Grid>/);
  assert.equal(xpath(copy, "count(//*[local-name()='Grid' and namespace-uri()=''])"), '1');
  assert.equal(xpath(copy, "count(//*[local-name()='Line' and namespace-uri()=''])"), '1');
  assert.equal(xpath(copy, "string(//*[local-name()='Grid']/parent::*/@metaValue)"), '#ffffcc');
});

test('characters XML cannot hold are said at Open; ids that every object knows are drawn; a second element with a taken id is named', async () => {
  const ids = ['constructor', 'hasOwnProperty', 'toString', '__proto__'];
  const tasks = [...ids.map((id) => ({ id })), { id: 'Twin', name: 'First twin' }];
  const extra = '\n    <bpmn:task id="Twin" name="Second twin" />\n    <bpmn:task id="Bell" name="ring&#7;here&#0;" />';
  const { browser, script } = await startProgram({
    name: 'odd-ids.bpmn',
    document: tasksDocument(tasks, { extra }).replace('</bpmn:process>', '<bpmn:documentation>raw \u0001</bpmn:documentation></bpmn:process>'),
    shown: 'Twin',
    then: [{ dialog: 'message' }, { dialog: 'message' }]
  });
  const replaced = await saidWith(script, 'Characters Replaced');
  assert.match(replaced.message, /^"odd-ids\.bpmn": 3 characters that XML cannot hold .* \(the first in line \d+\)/);
  const undrawn = await saidWith(script, 'Not Everything Drawn');
  assert.match(undrawn.message, /1 element is in the file but could not be drawn:\n• Task "Twin" \("Second twin"\): its id is the id of another element/);
  const drawn = await browser.execute(
    (ids) => ids.map((id) => !!document.querySelector(`.djs-element[data-element-id="${id}"] .djs-visual > rect`)),
    ids
  );
  assert.deepEqual(drawn, ids.map(() => true));
  const names = await browser.execute(
    (ids) => ids.map((id) => window.qelAutomation.editor.getService('elementRegistry').get(id)?.businessObject.name),
    ids
  );
  assert.deepEqual(names, ids);

  // Each can be moved and deleted as the user does: clicked, moved with the arrow keys, Delete.
  const place = (id) => browser.execute((id) => {
    const shape = window.qelAutomation.editor.getService('elementRegistry').get(id);
    return shape ? [shape.x, shape.y] : null;
  }, id);
  for (const id of ids) {
    const [x, y] = await place(id);
    await clickOn(browser, `.djs-element[data-element-id="${id}"] .djs-visual > rect`);
    await waitFor(() => browser.execute((id) => window.qelAutomation.editor.getService('selection').get()[0]?.id === id, id), { what: `${id} selected` });
    await focusWindow('main');
    pressKeys('Down', 'Down');
    await waitFor(async () => (await place(id))[1] > y, { what: `${id} moved down` });
    assert.equal((await place(id))[0], x);
    pressKeys('Delete');
    await waitFor(async () => (await place(id)) === null, { what: `${id} deleted` });
    pressKeys('ctrl+z');
    await waitFor(async () => (await place(id)) !== null, { what: `${id} back` });
  }
});

test('a raw TAB, CR and LF in an attribute read as blanks, as xmllint reads them, before and after Save', async () => {
  const home = makeHome();
  const file = documentFile(home, 'tabs.bpmn', tasksDocument([{ id: 'Tabbed', name: 'one\ttwo\r\nthree\nfour&#9;five' }]));
  const name = () => xpath(file, "string(//*[local-name()='task']/@name)");
  const before = name();
  assert.equal(before, 'one two three four\tfive');
  const { browser } = await startProgram({ home, file, shown: 'Tabbed' });
  const shown = await browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Tabbed').businessObject.name);
  assert.equal(shown, before);
  await saveAndWait(browser, file, readFileSync(file));
  assert.equal(name(), before);
});

/** A document of `size`-ish bytes: a task whose extension elements are nested `depth` deep. */
const nested = (depth) =>
  tasksDocument([{ id: 'Deep', inner: `<bpmn:extensionElements>${'<x:n>'.repeat(depth)}${'</x:n>'.repeat(depth)}</bpmn:extensionElements>` }], {
    rootAttributes: 'xmlns:x="urn:example:nested"'
  });

for (const depth of [5000, 20000, 200000]) {
  test(`a document nested ${depth.toLocaleString('en')} deep opens and Ctrl+S saves it within 10 s, in a size that grows with the document`, async () => {
    const text = nested(depth);
    const { browser, file } = await startProgram({ name: 'deep.qel', document: text, shown: 'Deep' });
    await changeDocument(browser);
    const started = Date.now();
    await saveAndWait(browser, file, Buffer.from(text), 10000);
    const took = Date.now() - started;
    assert.ok(took < 10000, `saved in ${took} ms`);
    const size = statSync(file).size;
    assert.ok(size < text.length + depth * 150, `${size} bytes saved of ${text.length}`);
    assert.equal(xpath(file, "count(//*[local-name()='n'])"), String(depth));
  });
}

test('a .qel cut short, opened from a window with a document, says what is wrong and leaves no window', async () => {
  const home = makeHome();
  const whole = documentFile(home, 'whole.qel', tasksDocument([{ id: 'Kept' }]));
  const cut = documentFile(home, 'cut.qel', tasksDocument([{ id: 'Lost' }]).slice(0, 600));
  const { browser, script } = await startProgram({ home, file: whole, shown: 'Kept' });
  const before = script.shown().length;
  await openByKeys(script, cut, { then: [{ dialog: 'message' }] });
  await waitFor(() => script.shown().length === before + 2, { what: 'the message about the cut file' });
  const said = script.shown().at(-1);
  assert.equal(said.title, 'Open Failed');
  assert.match(said.message, /^"cut\.qel" could not be opened\.\n\nIt ends before the document does .*: the file may have been cut short\.$/);
  assert.doesNotMatch(said.message, /Choose a \.qel or \.bpmn file/);
  // No window was made for it, now or a moment later.
  await sleep(1500);
  assert.deepEqual(windowNames(), ['QEL Studio 0.5.3 \u2014 whole.qel']);
  await documentShows(browser, 'Kept');
});

test('a save that a killed program left unfinished is told of at the next start, naming the complete copy', async () => {
  const home = makeHome();
  const file = documentFile(home, 'plan.qel', 'half of the new document, then the old');
  // As a save into another user's file leaves them when the program is killed mid-write.
  const copies = join(home.env.XDG_DATA_HOME, 'studio.qel.qel-studio', 'unfinished-saves');
  mkdirSync(copies, { recursive: true });
  writeFileSync(join(copies, '00c0ffee00c0ffee.record'), file);
  const copy = join(copies, '00c0ffee00c0ffee-plan.qel');
  writeFileSync(copy, tasksDocument([{ id: 'Whole' }]));
  const { script } = await startProgram({ home });
  const told = await saidWith(script, 'Unfinished Save');
  assert.match(told.message, new RegExp(`^The last save of "${file}" did not finish`));
  assert.ok(told.message.includes(`\n${copy}\n`), told.message);
  // Told once: the copy stays until the file is saved again.
  assert.ok(statSync(copy).isFile());
});
