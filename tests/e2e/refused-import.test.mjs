// Files the canvas cannot draw: the window that asked for them keeps what it showed.
import assert from 'node:assert/strict';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, test, waitFor, windowNames } from './harness.mjs';
import { focusWindow, pressKeys, switchToWindow, xWindow } from './app-windows.mjs';
import { openByKeys, startScripted } from './open-by-keys.mjs';
import { changeDocument, pageStarted, status } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const NS =
  'xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC"';

// As process engines write them: the process, no diagram.
const WITHOUT_DIAGRAM = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="Engine" targetNamespace="http://example.com/engine">
  <bpmn:process id="Ordering" isExecutable="true">
    <bpmn:startEvent id="Start" />
    <bpmn:task id="Check" name="Check the order" />
    <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="Check" />
  </bpmn:process>
</bpmn:definitions>
`;

const NAN_POOL = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="Pooled" targetNamespace="http://example.com/pool">
  <bpmn:collaboration id="Collab"><bpmn:participant id="Pool" name="Team" processRef="Proc" /></bpmn:collaboration>
  <bpmn:process id="Proc" />
  <bpmndi:BPMNDiagram id="Diagram">
    <bpmndi:BPMNPlane id="Plane" bpmnElement="Collab">
      <bpmndi:BPMNShape id="Pool_di" bpmnElement="Pool" isHorizontal="true"><dc:Bounds x="0" y="0" width="600" height="NaN" /></bpmndi:BPMNShape>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;

const titled = (title) => waitFor(() => windowNames().includes(title), { what: `the window title "${title}"` });

/** Counts the canvas's refusals in the current page from now on. */
const countRefusals = (browser) =>
  browser.execute(() => {
    window.__refusals = 0;
    const error = console.error;
    console.error = (...args) => {
      if (args[0] === 'Failed to import XML:') window.__refusals += 1;
      error(...args);
    };
  });
const refusals = (browser) => browser.execute(() => window.__refusals);
const shownXml = (browser) => browser.execute(() => window.qelAutomation.editor.getXml());

/** Ctrl+O in window `label`, the dialog answered with `path`; waits for the refusal in `page`. */
async function openRefused(browser, script, label, path, page = label) {
  // The refusal is said in a message box, which the script dismisses.
  const said = script.shown().length + 2;
  await openByKeys(script, path, { label, then: [{ dialog: 'message' }] });
  await waitFor(() => script.shown().length === said, { what: `the message about ${path}` });
  assert.match(script.shown().at(-1).message, /could not be opened\.\n\nIt holds no diagram that can be shown\./);
  if (page !== label) {
    await switchToWindow(browser, page);
    await pageStarted(browser);
    return;
  }
  await waitFor(async () => (await refusals(browser)) === 1, { what: `the refusal of ${path}` });
}

test('a file without a diagram is refused: a fresh window and a window with a saved drawing keep what they show', async () => {
  const home = makeHome();
  const docs = join(home.dir, 'documents');
  const engineFile = join(docs, 'engine.bpmn');
  const drawn = join(docs, 'drawn.qel');
  const fresh = join(docs, 'fresh.qel');
  writeFileSync(engineFile, WITHOUT_DIAGRAM);
  try {
    const { app, browser, script } = await startScripted(home);
    await countRefusals(browser);
    const template = await shownXml(browser);

    // A fresh window: the file would go into it, and is refused.
    await openRefused(browser, script, 'main', engineFile);
    assert.equal(await shownXml(browser), template);
    assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });

    // A drawn, saved window: the file goes to a new window, whose start-up refuses it.
    await changeDocument(browser);
    script.answer({ dialog: 'save', path: drawn });
    await focusWindow('main');
    pressKeys('ctrl+s');
    await titled('QEL Studio 0.5.3 \u2014 drawn.qel');
    const saved = readFileSync(drawn, 'utf8');
    await openRefused(browser, script, 'main', engineFile, SECOND);
    assert.equal(await shownXml(browser), template, 'the new window keeps the template');
    assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });
    script.answer({ dialog: 'save', path: fresh });
    await focusWindow(SECOND);
    pressKeys('ctrl+s');
    await waitFor(() => {
      try {
        return readFileSync(fresh, 'utf8') === template;
      } catch {
        return false;
      }
    }, { what: 'Save in the new window to write the template' });

    await switchToWindow(browser, 'main');
    assert.equal(await shownXml(browser), saved);
    rmSync(drawn);
    await focusWindow('main');
    pressKeys('ctrl+s');
    await waitFor(() => {
      try {
        return readFileSync(drawn, 'utf8') === saved;
      } catch {
        return false;
      }
    }, { what: 'Save to write the drawing again' });
    const startEvents = () =>
      browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type === 'bpmn:StartEvent').length);
    const before = await startEvents();
    await focusWindow('main');
    pressKeys('ctrl+z');
    await waitFor(async () => (await startEvents()) === before - 1, { what: 'Ctrl+Z to undo the edit made before' });
    assert.deepEqual(await status(browser), { path: drawn, indicator: 'Unsaved changes' });
    await app.stop();
  } finally {
    home.remove();
  }
});

test('a pool whose height is "NaN" is refused and the window keeps answering', async () => {
  const home = makeHome();
  const file = join(home.dir, 'documents', 'pool.bpmn');
  writeFileSync(file, NAN_POOL);
  try {
    const { app, browser, script } = await startScripted(home);
    await countRefusals(browser);
    const template = await shownXml(browser);
    await openRefused(browser, script, 'main', file);
    assert.equal(await shownXml(browser), template);
    await titled('QEL Studio 0.5.3');
    // The window still answers its close request: Ctrl+W on a clean document closes it.
    await focusWindow('main');
    pressKeys('ctrl+w');
    await waitFor(() => xWindow('main') === null, { timeout: 5000, what: 'the window to close' });
    await app.stop();
  } finally {
    home.remove();
  }
});
