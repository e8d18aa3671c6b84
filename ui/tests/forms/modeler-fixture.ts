// A real modeler in jsdom with the document package, small diagrams, and the built-in types in a
// registry that accepts every definition.
import Modeler from 'bpmn-js/lib/Modeler';
import { flushSync, mount, unmount, type Component } from 'svelte';
import { definitionsNameModule } from '$lib/canvas/definitions-name';
import { diagramCalls, type DiagramCalls } from '$lib/canvas/diagram-calls';
import { QEL_NAMESPACE_URI, qelModdleExtensions } from '$lib/document/qel-package';
import { builtinTypes } from '$lib/types/builtin-types';
import { createTypeRegistry, type TypeRegistry } from '$lib/types/type-registry';
import { mountContainer } from '../canvas/canvas-fixture';

/* eslint-disable @typescript-eslint/no-explicit-any */

export const QEL_NS = QEL_NAMESPACE_URI;

/** A process holding `body` (BPMN elements in the qel namespace's company), shapes laid out in a row. */
export function diagram(body: string, shapeIds: string[] = [], edges: [string, string, string][] = []): string {
  const shapes = shapeIds
    .map((id, i) => `<bpmndi:BPMNShape id="${id}_di" bpmnElement="${id}"><dc:Bounds x="${100 + i * 150}" y="100" width="100" height="80"/></bpmndi:BPMNShape>`)
    .join('');
  const lines = edges
    .map(
      ([id, from, to]) =>
        `<bpmndi:BPMNEdge id="${id}_di" bpmnElement="${id}"><di:waypoint x="${200 + shapeIds.indexOf(from) * 150}" y="140"/><di:waypoint x="${100 + shapeIds.indexOf(to) * 150}" y="140"/></bpmndi:BPMNEdge>`
    )
    .join('');
  return `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" xmlns:qel="${QEL_NS}" id="Definitions_1" name="Old" targetNamespace="https://qel.studio/workflow">
  <bpmn:process id="Process_1" name="Old" isExecutable="false">${body}</bpmn:process>
  <bpmndi:BPMNDiagram id="BPMNDiagram_1"><bpmndi:BPMNPlane id="BPMNPlane_1" bpmnElement="Process_1">${shapes}${lines}</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>
</bpmn:definitions>`;
}

export interface TestModeler {
  modeler: any;
  /** The typed calls the forms make, over this modeler. */
  editor: DiagramCalls;
  get(name: string): any;
  element(id: string): any;
  bo(id: string): any;
  undo(): void;
  xml(): Promise<string>;
  destroy(): void;
}

export async function openModeler(xml: string): Promise<TestModeler> {
  const container = mountContainer(1000, 600);
  const modeler: any = new Modeler({ container, additionalModules: [definitionsNameModule], moddleExtensions: qelModdleExtensions() });
  await modeler.importXML(xml);
  const get = (name: string) => modeler.get(name);
  return {
    modeler,
    editor: diagramCalls(get),
    get,
    element: (id) => get('elementRegistry').get(id),
    bo: (id) => get('elementRegistry').get(id).businessObject,
    undo: () => get('commandStack').undo(),
    xml: async () => (await modeler.saveXML({ format: false })).xml,
    destroy() {
      modeler.destroy();
      container.remove();
    }
  };
}

export async function builtinRegistry(): Promise<TypeRegistry> {
  const registry = createTypeRegistry({ storage: null, verify: async () => true, log: { error() {} } });
  await registry.registerAll(builtinTypes);
  return registry;
}

export const builtin = (name: string, bpmnType = 'bpmn:Task') => {
  const found = builtinTypes.find((t) => t.name === name && t.bpmnType === bpmnType);
  if (!found) throw new Error(`no built-in type ${name}`);
  return found;
};

/** Mounts a component into a fresh element of the page; `unmount` removes both. */
export function render<P extends Record<string, any>>(component: Component<P>, props: P) {
  const target = document.createElement('div');
  document.body.append(target);
  const instance = mount(component, { target, props });
  flushSync();
  return {
    target,
    query: <E extends Element = HTMLElement>(selector: string) => target.querySelector<E & HTMLElement>(selector),
    queryAll: (selector: string) => [...target.querySelectorAll<HTMLElement>(selector)],
    unmount() {
      unmount(instance);
      target.remove();
    }
  };
}

/** Types `text` into a box the way the browser reports it: the new content, then an input event. */
export function typeInto(box: HTMLInputElement | HTMLTextAreaElement, text: string): void {
  box.value = text;
  box.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}

export function choose(list: HTMLSelectElement, value: string): void {
  list.value = value;
  list.dispatchEvent(new Event('change', { bubbles: true }));
  flushSync();
}

/** The first modeler of a test file is slow to make (modules load, fonts measure): made once, before the tests' clocks run. */
export async function warmUpModeler(): Promise<void> {
  (await openModeler(diagram('<bpmn:task id="W"/>', ['W']))).destroy();
}
export const WARM_UP_TIMEOUT = 60_000;
