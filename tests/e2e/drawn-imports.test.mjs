// Files from other modelling tools that the diagram toolkit draws by itself open and draw here
// too: a label whose bounds have no height, and a second diagram whose plane shows the
// definitions. Small documents of our own that carry the same defects.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, shoot, test, waitFor, windowNames } from './harness.mjs';
import { switchToWindow } from './app-windows.mjs';
import { openByKeys, startScripted } from './open-by-keys.mjs';
import { pageStarted } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const NS =
  'xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI"';
const shape = (id, x, y, w, h, label = '') =>
  `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}" />${label}</bpmndi:BPMNShape>`;
const edge = (id, [x1, y1], [x2, y2], label = '') =>
  `<bpmndi:BPMNEdge id="${id}_di" bpmnElement="${id}"><di:waypoint x="${x1}" y="${y1}" /><di:waypoint x="${x2}" y="${y2}" />${label}</bpmndi:BPMNEdge>`;
const label = (bounds) => `<bpmndi:BPMNLabel><dc:Bounds ${bounds} /></bpmndi:BPMNLabel>`;

const STEPS = ['Receive', 'Check', 'Price', 'Approve', 'Ship', 'Bill'];
const stepX = (i) => 180 + i * 150;

// A chain of labelled steps; the start event's label has bounds without a height.
const LABEL_WITHOUT_HEIGHT = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="Orders" targetNamespace="http://example.com/orders" exporter="Another Modeler">
  <bpmn:process id="Ordering" isExecutable="false">
    <bpmn:startEvent id="Start" name="Order in" />
    ${STEPS.map((name, i) => `<bpmn:task id="T${i}" name="${name}" />`).join('\n    ')}
    <bpmn:endEvent id="End" name="Done" />
    ${['Start', ...STEPS.map((_, i) => `T${i}`)]
      .map((from, i, all) => `<bpmn:sequenceFlow id="F${i}" sourceRef="${from}" targetRef="${all[i + 1] ?? 'End'}" />`)
      .join('\n    ')}
  </bpmn:process>
  <bpmndi:BPMNDiagram id="OrdersDiagram">
    <bpmndi:BPMNPlane id="OrdersPlane" bpmnElement="Ordering">
      ${shape('Start', 100, 222, 36, 36, label('x="90" y="262" width="56"'))}
      ${STEPS.map((_, i) => shape(`T${i}`, stepX(i), 200, 100, 80)).join('\n      ')}
      ${shape('End', stepX(STEPS.length), 222, 36, 36, label(`x="${stepX(STEPS.length) - 4}" y="262" width="44" height="14"`))}
      ${[136, ...STEPS.map((_, i) => stepX(i) + 100)]
        .map((x, i) => edge(`F${i}`, [x, 240], [stepX(i), 240]))
        .join('\n      ')}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;

// The first diagram is fine; a second one, as some tools write for an overview, shows the definitions.
const OVERVIEW_DIAGRAM = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="Claims" targetNamespace="http://example.com/claims">
  <bpmn:process id="Claiming" isExecutable="false">
    <bpmn:startEvent id="Filed" name="Claim filed" />
    <bpmn:task id="Assess" name="Assess the claim" />
    <bpmn:endEvent id="Settled" name="Settled" />
    <bpmn:sequenceFlow id="C1" sourceRef="Filed" targetRef="Assess" />
    <bpmn:sequenceFlow id="C2" sourceRef="Assess" targetRef="Settled" />
  </bpmn:process>
  <bpmndi:BPMNDiagram id="ClaimsDiagram">
    <bpmndi:BPMNPlane id="ClaimsPlane" bpmnElement="Claiming">
      ${shape('Filed', 100, 222, 36, 36, label('x="85" y="262" width="66" height="14"'))}
      ${shape('Assess', 200, 200, 100, 80)}
      ${shape('Settled', 380, 222, 36, 36, label('x="376" y="262" width="44" height="14"'))}
      ${edge('C1', [136, 240], [200, 240])}
      ${edge('C2', [300, 240], [380, 240])}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
  <bpmndi:BPMNDiagram id="Overview" name="Overview">
    <bpmndi:BPMNPlane id="OverviewPlane" bpmnElement="Claims">
      ${shape('Assess', 50, 50, 100, 80).replace('Assess_di', 'Assess_overview')}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>
`;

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
  const docs = join(home.dir, 'documents');
  const orders = join(docs, 'orders.bpmn');
  const claims = join(docs, 'claims.bpmn');
  writeFileSync(orders, LABEL_WITHOUT_HEIGHT);
  writeFileSync(claims, OVERVIEW_DIAGRAM);
  const { app, browser, script } = await startScripted(home);
  try {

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
  } finally {
    await app.stop();
    home.remove();
  }
});
