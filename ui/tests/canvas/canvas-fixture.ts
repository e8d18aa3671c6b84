// A modeler in jsdom: SVG geometry shims, a sized container, the canvas's modeler over the
// document package, small diagrams and type lookups.
import Modeler from 'bpmn-js/lib/Modeler';
import { installSvgShims } from '../setup/jsdom-svg';
import { canvasModule } from '$lib/canvas/canvas-module';
import { QEL_NAMESPACE_URI, qelModdleExtensions } from '$lib/document/qel-package';
import type { TypeDefinition } from '$lib/types/type-definition';
import type { TypeLookups } from '$lib/types/type-registry';

installSvgShims();

// The toolkit measures its own inner container, which fills ours: sizes come from the nearest
// element that a test gave a size.
for (const [property, attribute] of [['clientWidth', 'data-test-width'], ['clientHeight', 'data-test-height']]) {
  Object.defineProperty(HTMLElement.prototype, property, {
    configurable: true,
    get(this: HTMLElement) {
      return Number(this.closest(`[${attribute}]`)?.getAttribute(attribute) ?? 0);
    }
  });
}

export interface CaptionShown {
  icon: [string | null, string | null, string | null, string | null];
  name: [string | null, string | null, string | null, string | null];
  fill: string | null;
  /** Whether the caption's runs are in the toolkit's label text, marked as holding a caption. */
  inLabel: boolean;
}

/** What a task's caption shows: icon and name with their place and size. */
export function captionShown(group: Element): CaptionShown | null {
  const first = group.querySelector('[data-qel-caption]');
  if (!first) return null;
  const text = first.parentElement!;
  const run = (mark: string) => {
    const node = text.querySelector(`:scope > [data-qel-caption][${mark}]`);
    return [node?.textContent ?? null, node?.getAttribute('x') ?? null, node?.getAttribute('y') ?? null, node?.getAttribute('font-size') ?? null] as CaptionShown['icon'];
  };
  const fills = new Set([...text.querySelectorAll('[data-qel-caption]')].map((node) => node.getAttribute('fill')));
  if (fills.size !== 1) throw new Error('the runs of the caption differ in colour');
  return {
    icon: run('data-qel-icon'),
    name: run('data-qel-label'),
    fill: [...fills][0],
    inLabel: text.matches('text.djs-label[data-qel-captioned]')
  };
}

export const BPMN_NS = 'http://www.omg.org/spec/BPMN/20100524/MODEL';
export function mountContainer(width = 1000, height = 600): HTMLElement {
  const container = document.createElement('div');
  container.setAttribute('data-test-width', String(width));
  container.setAttribute('data-test-height', String(height));
  document.body.appendChild(container);
  return container;
}

/** The toolkit's modeler with the canvas's own module over `lookups` and the page's document package. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export function canvasModeler(lookups: TypeLookups, container = mountContainer()): any {
  return new Modeler({ container, additionalModules: [canvasModule(lookups)], moddleExtensions: qelModdleExtensions() });
}

const look = (name: string, icon: string, fill: string, stroke: string, stepType?: string): TypeDefinition => ({
  id: `test-${name.toLowerCase()}`,
  version: '1.0.0',
  name,
  description: '',
  category: 'test',
  icon,
  colors: { fill, stroke },
  bpmnType: 'bpmn:Task',
  license: 'free',
  form: [],
  signature: '',
  ...(stepType === undefined ? {} : { stepType })
});

export const plainTaskType = look('Task', '\u25A1', '#f8fafc', '#64748b');
export const contextType = look('Context', '\u{1F4C4}', '#eff6ff', '#3b82f6', 'context');
export const imageType = look('Image', '\u{1F5BC}', '#fdf4ff', '#a21caf', 'image');

export function lookupsOver(types: TypeDefinition[]): TypeLookups {
  return {
    getByStepType: (stepType) => types.find((t) => t.stepType === stepType),
    getByBpmnTypeAndEvent: (bpmnType, eventType) =>
      bpmnType === 'bpmn:Task' && eventType === undefined ? types.find((t) => t.stepType === undefined) : undefined
  };
}

export interface ShapeSpec {
  id: string;
  type?: string;
  stepType?: string;
  attrs?: string;
  x?: number;
  y?: number;
  width?: number;
  height?: number;
}

/** A process with the given shapes side by side, joined by sequence flows in list order when `flows`. */
export function diagramXml(shapes: ShapeSpec[], { flows = false, meta = '' } = {}): string {
  const element = (s: ShapeSpec) => {
    const type = s.type ?? 'task';
    const stepType = s.stepType === undefined ? '' : ` qel:stepType="${s.stepType}"`;
    return `<bpmn:${type} id="${s.id}"${stepType}${s.attrs ? ` ${s.attrs}` : ''}/>`;
  };
  const links = flows ? shapes.slice(1).map((s, i) => ({ id: `Flow_${i}`, from: shapes[i].id, to: s.id })) : [];
  const bounds = (s: ShapeSpec, i: number) => ({ x: s.x ?? 100 + i * 150, y: s.y ?? 100, w: s.width ?? 100, h: s.height ?? 80 });
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="${BPMN_NS}" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="${QEL_NAMESPACE_URI}" id="Definitions_1" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" isExecutable="false">${meta ? `<bpmn:extensionElements>${meta}</bpmn:extensionElements>` : ''}
    ${shapes.map(element).join('\n    ')}
    ${links.map((l) => `<bpmn:sequenceFlow id="${l.id}" sourceRef="${l.from}" targetRef="${l.to}"/>`).join('\n    ')}
  </bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1">
    <bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">
      ${shapes
        .map((s, i) => {
          const b = bounds(s, i);
          return `<bpmndi:BPMNShape id="${s.id}_di" bpmnElement="${s.id}"><dc:Bounds x="${b.x}" y="${b.y}" width="${b.w}" height="${b.h}"/></bpmndi:BPMNShape>`;
        })
        .join('\n      ')}
      ${links
        .map((l, i) => {
          const a = bounds(shapes[i], i);
          const b = bounds(shapes[i + 1], i + 1);
          return `<bpmndi:BPMNEdge id="${l.id}_di" bpmnElement="${l.id}"><di:waypoint x="${a.x + a.w}" y="${a.y + a.h / 2}"/><di:waypoint x="${b.x}" y="${b.y + b.h / 2}"/></bpmndi:BPMNEdge>`;
        })
        .join('\n      ')}
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</bpmn:definitions>`;
}
