import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, startApp, test, waitFor } from './harness.mjs';
import { pressKeys } from './app-windows.mjs';
import { dialogScript } from './dialog-script.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { pageStarted } from './page-document.mjs';

const SCREENSHOTS = join(ROOT, 'build/e2e-screenshots');

const QEL_NS = 'https://qel.studio/schema/qel/1.0';
const shape = (id, x, y, w, h, extra = '') =>
  `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"${extra}><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}"/></bpmndi:BPMNShape>`;
const edge = (id, ...points) =>
  `<bpmndi:BPMNEdge id="${id}_di" bpmnElement="${id}">${points.map(([x, y]) => `<di:waypoint x="${x}" y="${y}"/>`).join('')}</bpmndi:BPMNEdge>`;

// A start, a context step, a research phase of two tasks, an annotation, and an end far to the right.
const DIAGRAM = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="${QEL_NS}" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" name="Market brief" isExecutable="false">
    <bpmn:startEvent id="Start" name="Begin"/>
    <bpmn:task id="Sources" name="Gather sources" qel:stepType="context" qel:source="url" qel:format="markdown"/>
    <bpmn:subProcess id="Phase" name="Research phase">
      <bpmn:task id="Read" name="Read"/>
      <bpmn:task id="Sum" name="Summarise" qel:stepType="prompt"/>
    </bpmn:subProcess>
    <bpmn:endEvent id="End" name="Wrap up"/>
    <bpmn:sequenceFlow id="F1" name="go" sourceRef="Start" targetRef="Sources"/>
    <bpmn:sequenceFlow id="F2" sourceRef="Sources" targetRef="Phase"/>
    <bpmn:sequenceFlow id="F3" sourceRef="Phase" targetRef="End"/>
    <bpmn:textAnnotation id="Note"><bpmn:text>Cite every source</bpmn:text></bpmn:textAnnotation>
    <bpmn:association id="A1" sourceRef="Sources" targetRef="Note"/>
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">
      ${shape('Start', 100, 232, 36, 36)}
      ${shape('Sources', 200, 210, 100, 80)}
      ${shape('Phase', 380, 150, 420, 200, ' isExpanded="true"')}
      ${shape('Read', 420, 210, 100, 80)}
      ${shape('Sum', 640, 210, 100, 80)}
      ${shape('End', 2400, 232, 36, 36)}
      ${shape('Note', 200, 60, 140, 40)}
      ${edge('F1', [136, 250], [200, 250])}
      ${edge('F2', [300, 250], [380, 250])}
      ${edge('F3', [800, 250], [2400, 250])}
      ${edge('A1', [250, 210], [250, 100])}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;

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
  const file = join(home.dir, 'documents', 'brief.qel');
  writeFileSync(file, DIAGRAM);
  mkdirSync(SCREENSHOTS, { recursive: true });
  let app;
  try {
    // The outline was the open panel when the program last ran.
    app = await startApp(home);
    await pageStarted(app.browser);
    await app.browser.execute(() =>
      localStorage.setItem('diagram-app-state', JSON.stringify({ recentFiles: [], activePanel: 'outline', zoom: 1 }))
    );
    await waitFor(() => storedOnDisk(home, '"activePanel":"outline"'), { what: 'the stored panel on disk' });
    await app.stop();
    app = undefined;

    const script = dialogScript(home);
    app = await startApp(home, { args: [script.argument] });
    const { browser } = app;
    await pageStarted(browser);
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
  } finally {
    await app?.stop();
    home.remove();
  }
});
