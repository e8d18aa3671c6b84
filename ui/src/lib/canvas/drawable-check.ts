// What the toolkit needs of a parsed document before it clears the canvas to draw it: a
// diagram with a plane that shows a process or a collaboration, and finite numbers wherever
// the diagram places or sizes something. The toolkit fails on the first half only after the
// canvas is gone, and on a size that is not a number its text layout never ends.

/* eslint-disable @typescript-eslint/no-explicit-any */
type ModdleElement = any;

const SHOWABLE = ['bpmn:Process', 'bpmn:SubProcess', 'bpmn:Collaboration'];
const isShowable = (element: ModdleElement) => SHOWABLE.some((type) => element.$instanceOf(type));

function describe(element: ModdleElement): string {
  return element.id ? `${element.$type} "${element.id}"` : element.$type;
}

function rootOf(definitions: ModdleElement, plane: ModdleElement): ModdleElement | undefined {
  if (plane.bpmnElement) return plane.bpmnElement;
  // The toolkit falls back to the first process or collaboration.
  return (definitions.rootElements ?? []).find((e: ModdleElement) => e.$instanceOf('bpmn:Process') || e.$instanceOf('bpmn:Collaboration'));
}

function planeFault(definitions: ModdleElement, diagram: ModdleElement, first: boolean): string | null {
  const plane = diagram.plane;
  if (!plane) return first ? `${describe(diagram)} has no plane` : null;
  const root = first ? rootOf(definitions, plane) : plane.bpmnElement;
  if (!root) return first ? 'no process or collaboration to display' : null;
  if (!isShowable(root)) return `${describe(plane)} shows ${describe(root)}, not a process, sub-process or collaboration`;
  if (!root.id) return `the ${root.$type} that ${describe(plane)} shows has no id`;
  // A plane that names nothing takes the first process or collaboration; the toolkit cannot
  // draw that as the root when a shape of the plane claims it as well.
  if (!plane.bpmnElement && (plane.planeElement ?? []).some((e: ModdleElement) => e.bpmnElement === root)) {
    return `${describe(plane)} names no element, and ${describe(root)} has a shape of its own`;
  }
  return null;
}

function numbersFault(owner: ModdleElement, what: string, value: ModdleElement, names: string[]): string | null {
  // The format gives x and y a default of "0"; width and height have none.
  const bad = names.find((name) => !Number.isFinite(Number(value[name])));
  return bad ? `${describe(owner)}: the ${what} has no finite ${bad}` : null;
}

const BOUNDS = ['x', 'y', 'width', 'height'];

function labelFault(element: ModdleElement): string | null {
  const bounds = element.label?.bounds;
  return bounds ? numbersFault(element, 'label bounds', bounds, BOUNDS) : null;
}

function elementFault(element: ModdleElement): string | null {
  if (element.$instanceOf('bpmndi:BPMNShape')) {
    if (!element.bounds) return `${describe(element)} has no bounds`;
    return numbersFault(element, 'bounds', element.bounds, BOUNDS) ?? labelFault(element);
  }
  if (element.$instanceOf('bpmndi:BPMNEdge')) {
    for (const point of element.waypoint ?? []) {
      const fault = numbersFault(element, 'waypoint', point, ['x', 'y']);
      if (fault) return fault;
    }
    return labelFault(element);
  }
  return null;
}

/** Why the toolkit cannot draw the parsed document, or null when it can. */
export function whyNotDrawable(definitions: ModdleElement): string | null {
  const diagrams: ModdleElement[] = definitions?.diagrams ?? [];
  if (!diagrams.length) return 'no diagram to display';
  for (const [index, diagram] of diagrams.entries()) {
    const fault = planeFault(definitions, diagram, index === 0);
    if (fault) return fault;
    for (const element of diagram.plane?.planeElement ?? []) {
      const drawingFault = elementFault(element);
      if (drawingFault) return drawingFault;
    }
  }
  return null;
}
