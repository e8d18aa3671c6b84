// What the toolkit needs of a parsed document before it clears the canvas to draw it: a
// diagram with a plane that shows a process or a collaboration, and finite numbers wherever
// the diagrams it draws along with it place or size a shape or an edge. The toolkit fails on
// the first half only after the canvas is gone, and on a size that is not a number its text
// layout never ends. A diagram it cannot draw is passed over when another one can be drawn.

/* eslint-disable @typescript-eslint/no-explicit-any */
type ModdleElement = any;

const is = (element: ModdleElement, type: string): boolean => !!element?.$instanceOf?.(type);
const SHOWABLE = ['bpmn:Process', 'bpmn:SubProcess', 'bpmn:Collaboration'];
const isShowable = (element: ModdleElement) => SHOWABLE.some((type) => is(element, type));

function describe(element: ModdleElement): string {
  return element.id ? `${element.$type} "${element.id}"` : element.$type;
}

function rootOf(definitions: ModdleElement, plane: ModdleElement): ModdleElement | undefined {
  if (plane.bpmnElement) return plane.bpmnElement;
  // The toolkit falls back to the first process or collaboration.
  return (definitions.rootElements ?? []).find((e: ModdleElement) => is(e, 'bpmn:Process') || is(e, 'bpmn:Collaboration'));
}

/** Why the diagram cannot be the one shown, or null. */
function shownPlaneFault(definitions: ModdleElement, diagram: ModdleElement): string | null {
  const plane = diagram.plane;
  if (!plane) return `${describe(diagram)} has no plane`;
  const root = rootOf(definitions, plane);
  if (!root) return 'no process or collaboration to display';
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

function elementFault(element: ModdleElement): string | null {
  if (is(element, 'bpmndi:BPMNShape')) {
    if (!element.bounds) return `${describe(element)} has no bounds`;
    return numbersFault(element, 'bounds', element.bounds, BOUNDS);
  }
  if (is(element, 'bpmndi:BPMNEdge')) {
    for (const point of element.waypoint ?? []) {
      const fault = numbersFault(element, 'waypoint', point, ['x', 'y']);
      if (fault) return fault;
    }
  }
  return null;
}

function withFlowElements(elements: ModdleElement[]): ModdleElement[] {
  return elements.filter(Boolean).flatMap((element) => [element, ...withFlowElements(element.flowElements ?? [])]);
}

function processAbove(element: ModdleElement): ModdleElement | undefined {
  for (let parent = element; parent; parent = parent.$parent) if (is(parent, 'bpmn:Process')) return parent;
  return undefined;
}

/**
 * The diagrams the toolkit draws when it shows `shown`: that one, then every further diagram
 * of an element of the same processes (a collapsed sub-process's own plane), the first per element.
 */
function drawnWith(definitions: ModdleElement, shown: ModdleElement): ModdleElement[] {
  const shownElement = shown.plane.bpmnElement;
  const root = is(shownElement, 'bpmn:Process') || is(shownElement, 'bpmn:Collaboration') ? shownElement : processAbove(shownElement);
  const collaboration = is(root, 'bpmn:Collaboration')
    ? root
    : (definitions.rootElements ?? []).find(
        (e: ModdleElement) => is(e, 'bpmn:Collaboration') && (e.participants ?? []).some((p: ModdleElement) => p.processRef === root)
      );
  const roots = collaboration ? [...(collaboration.participants ?? []).map((p: ModdleElement) => p.processRef), collaboration] : [root];
  const inSameProcesses = new Set(withFlowElements(roots));
  const handled = new Set([shownElement]);
  const drawn = [shown];
  for (const diagram of definitions.diagrams) {
    const element = diagram.plane?.bpmnElement;
    if (!diagram.plane || !inSameProcesses.has(element) || handled.has(element)) continue;
    handled.add(element);
    drawn.push(diagram);
  }
  return drawn;
}

/** Why the toolkit cannot show `shown` with what it draws along with it, or null. */
function drawingFault(definitions: ModdleElement, shown: ModdleElement): string | null {
  const fault = shownPlaneFault(definitions, shown);
  if (fault) return fault;
  for (const [index, diagram] of drawnWith(definitions, shown).entries()) {
    const root = diagram.plane.bpmnElement;
    if (index > 0 && !isShowable(root)) return `${describe(diagram.plane)} shows ${describe(root)}, not a process, sub-process or collaboration`;
    for (const element of diagram.plane.planeElement ?? []) {
      const elementDrawingFault = elementFault(element);
      if (elementDrawingFault) return elementDrawingFault;
    }
  }
  return null;
}

export type DiagramChoice = { diagram: ModdleElement; refusal?: undefined } | { diagram?: undefined; refusal: string };

/** The first diagram that the toolkit can draw, or why none can be (what is wrong with the first). */
export function chooseDiagram(definitions: ModdleElement): DiagramChoice {
  const diagrams: ModdleElement[] = definitions?.diagrams ?? [];
  if (!diagrams.length) return { refusal: 'no diagram to display' };
  let refusal: string | null = null;
  for (const diagram of diagrams) {
    const fault = drawingFault(definitions, diagram);
    if (!fault) return { diagram };
    refusal ??= fault;
  }
  return { refusal: refusal! };
}

/**
 * Label bounds without finite numbers count as absent: the toolkit then places the label
 * where it places any label without bounds.
 */
export function forgetUnusableLabelBounds(definitions: ModdleElement): void {
  for (const diagram of definitions?.diagrams ?? []) {
    for (const element of diagram.plane?.planeElement ?? []) {
      const label = element.label;
      if (label?.bounds && numbersFault(element, 'label bounds', label.bounds, BOUNDS)) label.bounds = undefined;
    }
  }
}
