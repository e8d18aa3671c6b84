import { afterEach, describe, expect, test, vi } from 'vitest';
import { BPMN_NS } from '../../../tests/canvas/canvas-fixture';
import { openCanvasEditor } from '../../../tests/canvas/editor-fixture';
import type { MountedCanvasEditor } from './canvas-editor';

/* eslint-disable @typescript-eslint/no-explicit-any */

const NS = `xmlns:bpmn="${BPMN_NS}" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI"`;

/** A pool holding two tasks joined by a flow, with a labelled start event; `edit` rewrites its text. */
function poolXml(edit: (xml: string) => string = (xml) => xml): string {
  return edit(`<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="Defs" targetNamespace="https://qel.studio/workflow">
  <bpmn:collaboration id="Collab"><bpmn:participant id="Pool" name="Team" processRef="Proc" /></bpmn:collaboration>
  <bpmn:process id="Proc">
    <bpmn:startEvent id="Start" name="Begin" />
    <bpmn:task id="T1" name="One" />
    <bpmn:task id="T2" name="Two" />
    <bpmn:sequenceFlow id="F1" sourceRef="T1" targetRef="T2" />
  </bpmn:process>
  <bpmndi:BPMNDiagram id="Diagram">
    <bpmndi:BPMNPlane id="Plane" bpmnElement="Collab">
      <bpmndi:BPMNShape id="Pool_di" bpmnElement="Pool" isHorizontal="true"><dc:Bounds x="0" y="0" width="600" height="250" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="Start_di" bpmnElement="Start"><dc:Bounds x="60" y="100" width="36" height="36" />
        <bpmndi:BPMNLabel><dc:Bounds x="55" y="140" width="46" height="14" /></bpmndi:BPMNLabel></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="T1_di" bpmnElement="T1"><dc:Bounds x="150" y="80" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="T2_di" bpmnElement="T2"><dc:Bounds x="350" y="80" width="100" height="80" /></bpmndi:BPMNShape>
      <bpmndi:BPMNEdge id="F1_di" bpmnElement="F1"><di:waypoint x="250" y="120" /><di:waypoint x="350" y="120" /></bpmndi:BPMNEdge>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>`);
}

const shownBefore = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions ${NS} id="Shown" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1"><bpmn:task id="A" name="first" /></bpmn:process>
  <bpmndi:BPMNDiagram id="D"><bpmndi:BPMNPlane id="P" bpmnElement="Process_1">
    <bpmndi:BPMNShape id="A_di" bpmnElement="A"><dc:Bounds x="100" y="100" width="100" height="80" /></bpmndi:BPMNShape>
  </bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;

const attr = (id: string, name: string, value: string | null) => (xml: string) => {
  const pattern = new RegExp(`(id="${id}"[^]*?<dc:Bounds[^>]*?) ${name}="[^"]*"`);
  if (!pattern.test(xml)) throw new Error(`no ${name} on ${id}`);
  return xml.replace(pattern, value === null ? '$1' : `$1 ${name}="${value}"`);
};
const replaced = (from: string | RegExp, to: string) => (xml: string) => {
  const next = xml.replace(from, to);
  if (next === xml) throw new Error(`nothing to replace: ${from}`);
  return next;
};

let editor: MountedCanvasEditor | undefined;
afterEach(() => {
  editor?.destroy();
  editor = undefined;
  vi.restoreAllMocks();
});

/** A window showing a drawn document, one edit on its command stack and its task selected. */
async function windowWithEdit() {
  editor = openCanvasEditor();
  expect((await editor.importXml(shownBefore)).imported).toBe(true);
  const registry = editor.getService('elementRegistry');
  const task = registry.get('A');
  editor.getService('modeling').updateLabel(task, 'edited');
  editor.getService('selection').select(task);
  const xml = await editor.getXml();
  return { editor, task, xml };
}

async function expectAsBefore(shown: Awaited<ReturnType<typeof windowWithEdit>>) {
  const { editor, task, xml } = shown;
  expect(editor.getService('elementRegistry').get('A')).toBe(task);
  expect(editor.getService('canvas').getRootElement().id).toBe('Process_1');
  expect(editor.getService('selection').get()).toEqual([task]);
  expect(await editor.getXml()).toBe(xml);
  // The ids in use stay known, so that new elements never take one of them.
  expect(editor.getService('moddle').ids.assigned('A')).toBeTruthy();
  editor.undo();
  expect(task.businessObject.name).toBe('first');
}

// Each case imports twice into a fresh modeler: slow on a busy machine.
describe('a document the canvas cannot draw is refused and the window stays as it was', { timeout: 20_000 }, () => {
  test.each([
    ['no diagram', replaced(/<bpmndi:BPMNDiagram[^]*<\/bpmndi:BPMNDiagram>/, '')],
    ['a diagram without a plane', replaced(/<bpmndi:BPMNPlane[^]*<\/bpmndi:BPMNPlane>/, '')],
    ['a plane that shows a task', replaced('bpmnElement="Collab"', 'bpmnElement="T1"')],
    [
      'a plane that names nothing, with no process or collaboration',
      (xml: string) =>
        replaced(' bpmnElement="Collab"', '')(xml)
          .replace(/<bpmn:collaboration[^]*<\/bpmn:process>/, '<bpmn:message id="M" />')
          .replace(/<bpmndi:BPMN(Shape|Edge)[^]*?<\/bpmndi:BPMN(Shape|Edge)>/g, '')
    ],
    [
      'a plane that names nothing while its process has a shape of its own',
      (xml: string) => replaced(' bpmnElement="Collab"', '')(xml).replace('bpmnElement="Pool"', 'bpmnElement="Collab"')
    ],
    ['a process without an id, shown by a plane that names nothing', (xml: string) => replaced(' bpmnElement="Collab"', '')(xml).replace('<bpmn:collaboration id="Collab">', '<bpmn:collaboration>')],
    [
      'a second diagram whose plane shows a task',
      replaced('</bpmn:definitions>', '<bpmndi:BPMNDiagram id="D2"><bpmndi:BPMNPlane id="P2" bpmnElement="T2" /></bpmndi:BPMNDiagram></bpmn:definitions>')
    ],
    ['a shape without bounds', replaced(/<dc:Bounds x="150"[^>]*\/>/, '')],
    ['a pool whose height is "NaN"', attr('Pool_di', 'height', 'NaN')],
    ['a pool whose height is empty', attr('Pool_di', 'height', '')],
    ['a pool whose height is "abc"', attr('Pool_di', 'height', 'abc')],
    ['a pool without its height', attr('Pool_di', 'height', null)],
    ['a task without its width', attr('T1_di', 'width', null)],
    ['a task at x "Infinity"', attr('T1_di', 'x', 'Infinity')],
    ['a waypoint at y "NaN"', replaced('<di:waypoint x="250" y="120" />', '<di:waypoint x="250" y="NaN" />')],
    ['a first diagram that shows the definitions and no other', replaced('bpmnElement="Collab"', 'bpmnElement="Defs"')],
    [
      'a second diagram, of a collapsed sub-process drawn with the first, with a task of height "NaN"',
      (xml: string) =>
        replaced('<bpmn:task id="T2" name="Two" />', '<bpmn:subProcess id="T2" name="Two"><bpmn:task id="T3" /></bpmn:subProcess>')(xml).replace(
          '</bpmn:definitions>',
          `<bpmndi:BPMNDiagram id="D2"><bpmndi:BPMNPlane id="P2" bpmnElement="T2">
            <bpmndi:BPMNShape id="T3_di" bpmnElement="T3"><dc:Bounds x="0" y="0" width="100" height="NaN" /></bpmndi:BPMNShape>
          </bpmndi:BPMNPlane></bpmndi:BPMNDiagram></bpmn:definitions>`
        )
    ]
  ])('%s', async (_case, edit) => {
    const shown = await windowWithEdit();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await shown.editor.importXml(poolXml(edit))).toEqual({ imported: false, migrated: false, problem: expect.stringMatching(/^It holds no diagram that can be shown: .+\.$/) });
    expect(errors).toHaveBeenCalledWith('Failed to import XML:', expect.any(Error));
    await expectAsBefore(shown);
  });

  test.each([
    ['the document as it is', (xml: string) => xml],
    ['a shape without x and y, which default to 0', (xml: string) => attr('T1_di', 'y', null)(attr('T1_di', 'x', null)(xml))],
    ['a shape of negative width', attr('T2_di', 'width', '-5')],
    ['an edge without waypoints', replaced(/<di:waypoint[^]*?(?=<\/bpmndi:BPMNEdge>)/, '')]
  ])('what the canvas can draw still imports: %s', async (_case, edit) => {
    const shown = await windowWithEdit();
    expect((await shown.editor.importXml(poolXml(edit))).imported).toBe(true);
    expect(shown.editor.getService('elementRegistry').get('T1')).toBeTruthy();
    expect(shown.editor.getService('commandStack').canUndo()).toBe(false);
  });

  test('a failure after the toolkit cleared the canvas draws the document shown before again', async () => {
    const shown = await windowWithEdit();
    const eventBus = shown.editor.getService('eventBus');
    const breakDrawing = () => {
      throw new Error('drawing broke');
    };
    eventBus.once('import.render.start', breakDrawing);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await shown.editor.importXml(poolXml())).toEqual({ imported: false, migrated: false, problem: 'It holds no diagram that can be shown: drawing broke.' });
    expect(errors).toHaveBeenCalledWith('Failed to import XML:', expect.any(Error));
    const registry = shown.editor.getService('elementRegistry');
    expect(registry.get('T1')).toBeUndefined();
    expect(registry.get('A').businessObject.name).toBe('edited');
    expect(await shown.editor.getXml()).toBe(shown.xml);
    // The modeler knows the ids in use again, so that new elements never take one of them.
    expect(shown.editor.getService('moddle').ids.assigned('A')).toBeTruthy();
  });
});

const secondDiagram = (plane: string, shapes = '') =>
  replaced('</bpmn:definitions>', `<bpmndi:BPMNDiagram id="D2"><bpmndi:BPMNPlane id="P2" ${plane}>${shapes}</bpmndi:BPMNPlane></bpmndi:BPMNDiagram></bpmn:definitions>`);
const SECOND_POOL = '<bpmndi:BPMNShape id="Pool2_di" bpmnElement="Pool" isHorizontal="true"><dc:Bounds x="0" y="0" width="400" height="200" /></bpmndi:BPMNShape>';

// Files that the toolkit alone opens and draws: the canvas draws them too.
describe('what the toolkit draws by itself is not refused', { timeout: 20_000 }, () => {
  const labelOf = (editor: MountedCanvasEditor, id: string) => editor.getService('elementRegistry').get(id).label;
  const finite = (box: any) => [box.x, box.y, box.width, box.height].every(Number.isFinite);

  test.each([
    ['label bounds without a height', replaced('width="46" height="14"', 'width="46"')],
    ['label bounds of width "abc"', replaced('width="46"', 'width="abc"')],
    ['label bounds at y "NaN"', replaced('y="140"', 'y="NaN"')]
  ])('%s count as absent: the label is placed as one without bounds, and saved so', async (_case, edit) => {
    const shown = await windowWithEdit();
    expect((await shown.editor.importXml(poolXml(edit))).imported).toBe(true);
    const label = labelOf(shown.editor, 'Start');
    expect(finite(label)).toBe(true);
    const withoutBounds = replaced(/<bpmndi:BPMNLabel>[^]*?<\/bpmndi:BPMNLabel>/, '<bpmndi:BPMNLabel />');
    await shown.editor.importXml(poolXml(withoutBounds));
    const placed = labelOf(shown.editor, 'Start');
    expect([label.x, label.y, label.width, label.height]).toEqual([placed.x, placed.y, placed.width, placed.height]);
    await shown.editor.importXml(poolXml(edit));
    expect(await shown.editor.getXml()).toMatch(/<bpmndi:BPMNLabel \/>/);
  });

  test.each([
    ['a second diagram whose plane shows the definitions', secondDiagram('bpmnElement="Defs"'), 'Collab'],
    ['a second diagram showing the definitions, with a shape of height "NaN"', secondDiagram('bpmnElement="Defs"', SECOND_POOL.replace('"200"', '"NaN"')), 'Collab'],
    [
      'a first diagram whose plane shows the definitions, then one that can be drawn',
      (xml: string) => secondDiagram('bpmnElement="Collab"', SECOND_POOL)(replaced('bpmnElement="Collab"', 'bpmnElement="Defs"')(xml)),
      'Collab'
    ],
    [
      'a first diagram with a pool of height "NaN", then one that can be drawn',
      (xml: string) => secondDiagram('bpmnElement="Collab"', SECOND_POOL)(attr('Pool_di', 'height', 'NaN')(xml)),
      'Collab'
    ]
  ])('%s: the first diagram that can be drawn is shown', async (_case, edit, root) => {
    const shown = await windowWithEdit();
    expect((await shown.editor.importXml(poolXml(edit))).imported).toBe(true);
    const editor = shown.editor;
    expect(editor.getService('canvas').getRootElement().id).toBe(root);
    const pool = editor.getService('elementRegistry').get('Pool');
    expect(finite(pool)).toBe(true);
    // The whole document is kept: every diagram is saved again.
    expect((await editor.getXml())!.match(/<bpmndi:BPMNDiagram /g)).toHaveLength(2);
  });
});
