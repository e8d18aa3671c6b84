import { afterEach, describe, expect, test, vi } from 'vitest';
import { BpmnModdle } from 'bpmn-moddle';
import { diagramXml, lookupsOver, mountContainer, plainTaskType, qelTestPackage } from '../../../tests/canvas/canvas-fixture';
import { createCanvasEditor, type MountedCanvasEditor } from './canvas-editor';
import { diagramArea, fittedViewbox, nearlySameView, type Viewbox } from './import-fit';

/* eslint-disable @typescript-eslint/no-explicit-any */

const DI = `xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI"`;
const definitionsWith = (plane: string, diagram = `<bpmndi:BPMNDiagram id="D"><bpmndi:BPMNPlane id="P" bpmnElement="Process_1">${plane}</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>`) =>
  `<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" ${DI} id="Defs"><bpmn:process id="Process_1"/>${diagram}</bpmn:definitions>`;
let ids = 0;
const shape = (x: number | string, y: number | string, w: number | string, h: number | string, label = '') =>
  `<bpmndi:BPMNShape id="S${++ids}"><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}"/>${label}</bpmndi:BPMNShape>`;
const label = (x: number, y: number, w: number, h: number) => `<bpmndi:BPMNLabel><dc:Bounds x="${x}" y="${y}" width="${w}" height="${h}"/></bpmndi:BPMNLabel>`;
const edge = (...points: [number, number][]) =>
  `<bpmndi:BPMNEdge id="E${++ids}">${points.map(([x, y]) => `<di:waypoint x="${x}" y="${y}"/>`).join('')}</bpmndi:BPMNEdge>`;

async function parsed(xml: string) {
  const { rootElement } = await new BpmnModdle().fromXML(xml);
  return rootElement;
}

describe('the area the diagram interchange gives', () => {
  test.each([
    ['one shape', shape(100, 50, 100, 80), { x: 100, y: 50, width: 100, height: 80 }],
    ['shapes and a label below them', shape(0, 0, 36, 36) + shape(300, 10, 100, 80, '') + shape(0, 0, 36, 36, label(-20, 40, 80, 14)), { x: -20, y: 0, width: 420, height: 90 }],
    ['a flow reaching past the shapes', shape(0, 0, 100, 80) + edge([100, 40], [500, 40], [500, -60]), { x: 0, y: -60, width: 500, height: 140 }],
    ['a shape with a number that is not one is left out', shape(0, 0, 100, 80) + shape('x', 0, 100, 80), { x: 0, y: 0, width: 100, height: 80 }]
  ])('%s', async (_case, plane, area) => {
    expect(diagramArea(await parsed(definitionsWith(plane)))).toEqual(area);
  });

  test.each([
    ['an empty plane', definitionsWith('')],
    ['no diagram', definitionsWith('', '')]
  ])('%s: none', async (_case, xml) => {
    expect(diagramArea(await parsed(xml))).toBeNull();
  });
});

describe('the fitted view', () => {
  test.each([
    ['smaller than the canvas: shown at 100%, centred', { x: 100, y: 100, width: 400, height: 200 }, { x: -200, y: -100, width: 1000, height: 600, scale: 1 }],
    ['wider: shrunk to the width', { x: 0, y: 0, width: 2000, height: 300 }, { x: 0, y: -450, width: 2000, height: 1200, scale: 0.5 }],
    ['taller: shrunk to the height', { x: 0, y: 0, width: 100, height: 1200 }, { x: -950, y: 0, width: 2000, height: 1200, scale: 0.5 }]
  ])('%s', (_case, inner, view) => {
    expect(fittedViewbox(inner, { width: 1000, height: 600 })).toEqual(view);
  });

  const exact: Viewbox = { x: 1000, y: 500, width: 10000, height: 6000, scale: 0.1 };
  test.each([
    ['the same view', {}, true],
    ['a scale off by under a hundredth, places by a pixel on the screen', { scale: 0.1009, x: 1010, y: 490 }, true],
    ['a scale off by more', { scale: 0.102 }, false],
    ['three pixels to the side', { x: 1030 }, false],
    ['three pixels up', { y: 470 }, false]
  ])('%s counts as fitted: %s', (_case, change, same) => {
    expect(nearlySameView({ ...exact, ...change }, exact)).toBe(same);
  });
});

describe('an import', () => {
  let editor: MountedCanvasEditor | undefined;
  afterEach(() => {
    editor?.destroy();
    editor = undefined;
    vi.restoreAllMocks();
  });

  function mount() {
    editor = createCanvasEditor(mountContainer(1000, 600), {
      moddleExtensions: { qel: qelTestPackage },
      lookups: lookupsOver([plainTaskType]),
      entries: { syncTaskTypeEntries: () => false, addTaskTypeEntry: () => false, removeTaskTypeEntry: () => false },
      selection: { setElement() {}, setStepType() {} },
      document: { markDirty() {} }
    });
    return editor;
  }

  // Twenty tasks side by side: x from 100 to 100 + 19 * 150 + 100, y from 100 to 180.
  const wide = diagramXml(Array.from({ length: 20 }, (_, i) => ({ id: `T${i}` })));
  const drawnArea = { x: 100, y: 100, width: 2950, height: 80 };

  test('draws every shape under the fitted view and fits no second time', async () => {
    const editor = mount();
    const canvas = editor.getService('canvas');
    vi.spyOn(SVGElement.prototype as SVGGraphicsElement, 'getBBox').mockReturnValue(drawnArea as DOMRect);
    const scales: number[] = [];
    editor.getService('eventBus').on('shape.added', () => scales.push(canvas.viewbox().scale));
    const zoom = vi.spyOn(canvas, 'zoom');

    await editor.importXml(wide);

    const fitted = fittedViewbox(drawnArea, { width: 1000, height: 600 });
    expect(new Set(scales)).toEqual(new Set([Math.round(fitted.scale * 1000) / 1000]));
    expect(zoom).not.toHaveBeenCalled();
    expect(nearlySameView(canvas.viewbox(false), fitted)).toBe(true);
  });

  test('fits again when the drawing reaches past what the interchange gave', async () => {
    const editor = mount();
    const canvas = editor.getService('canvas');
    const drawnWider = { ...drawnArea, width: 4000 };
    vi.spyOn(SVGElement.prototype as SVGGraphicsElement, 'getBBox').mockReturnValue(drawnWider as DOMRect);

    await editor.importXml(wide);

    expect(nearlySameView(canvas.viewbox(false), fittedViewbox(drawnWider, { width: 1000, height: 600 }))).toBe(true);
  });
});
