// Files from other modelling tools that the diagram toolkit draws by itself open and draw here
// too: a label whose bounds have no height, and a second diagram whose plane shows the
// definitions. Small documents of our own that carry the same defects.
import assert from 'node:assert/strict';
import { makeHome, shoot, test, waitFor, windowNames } from './harness.mjs';
import { switchToWindow } from './app-windows.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { fixture } from './documents.mjs';
import { pageStarted } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const STEPS = ['Receive', 'Check', 'Price', 'Approve', 'Ship', 'Bill'];

// A chain of labelled steps (STEPS, between a start and an end event); the start event's label
// has bounds without a height.
const LABEL_WITHOUT_HEIGHT = fixture('label-without-height.bpmn');

// The first diagram is fine; a second one, as some tools write for an overview, shows the definitions.
const OVERVIEW_DIAGRAM = fixture('overview-diagram.bpmn');

/** What the canvas drew: per element id, its drawn box (or null), and the labels' boxes. */
const drawing = (browser) =>
  browser.execute(() => {
    const registry = window.qelAutomation.editor.getService('elementRegistry');
    const box = (e) => {
      const gfx = registry.getGraphics(e);
      if (!gfx) return null;
      const b = gfx.getBBox();
      return [b.x, b.y, b.width, b.height].every(Number.isFinite) && b.width > 0 ? 'drawn' : 'not drawn';
    };
    return {
      root: window.qelAutomation.editor.getService('canvas').getRootElement().id,
      elements: Object.fromEntries(registry.filter((e) => e.type !== 'label' && !e.isRoot && e.parent).map((e) => [e.id, box(e)])),
      labels: Object.fromEntries(
        registry.filter((e) => e.type === 'label').map((e) => [e.labelTarget.id, [e.x, e.y, e.width, e.height].every(Number.isFinite) ? box(e) : 'not finite'])
      )
    };
  });

test('files the diagram toolkit draws open and draw: a label without a height, an overview diagram of the definitions', async () => {
  const home = makeHome();
  const orders = documentFile(home, 'orders.bpmn', LABEL_WITHOUT_HEIGHT);
  const claims = documentFile(home, 'claims.bpmn', OVERVIEW_DIAGRAM);
  const { browser, script } = await startProgram({ home });

  // Into the free window.
  await openByKeys(script, orders);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 orders.bpmn'), { what: 'orders.bpmn in the window' });
  const ordersDrawn = await drawing(browser);
  const ids = ['Start', ...STEPS.map((_, i) => `T${i}`), 'End', ...['Start', ...STEPS].map((_, i) => `F${i}`)];
  assert.deepEqual(ordersDrawn.elements, Object.fromEntries(ids.map((id) => [id, 'drawn'])));
  assert.deepEqual(ordersDrawn.labels, { Start: 'drawn', End: 'drawn' });
  await shoot(browser, 'drawn-label-without-height.png');

  // Into a new window, which loads it at its start.
  await openByKeys(script, claims);
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 claims.bpmn'), { what: 'claims.bpmn in a new window' });
  const claimsDrawn = await drawing(browser);
  assert.equal(claimsDrawn.root, 'Claiming');
  assert.deepEqual(claimsDrawn.elements, { Filed: 'drawn', Assess: 'drawn', Settled: 'drawn', C1: 'drawn', C2: 'drawn' });
  assert.deepEqual(claimsDrawn.labels, { Filed: 'drawn', Settled: 'drawn' });
  // The overview diagram is kept in the document.
  assert.match(await browser.execute(() => window.qelAutomation.editor.getXml()), /<bpmndi:BPMNDiagram id="Overview"/);
  await shoot(browser, 'drawn-overview-diagram.png');
});
