// The outline's tree: which diagram elements get a row, their names, symbols and order.
import type { DiagramCalls } from '$lib/canvas/diagram-calls';
import type { TypeDefinition } from '$lib/types/type-definition';

/* eslint-disable @typescript-eslint/no-explicit-any */

/** A diagram element as the toolkit's element registry holds it. */
export interface OutlineElement {
  id: string;
  type: string;
  businessObject?: any;
  parent?: OutlineElement | null;
}

export interface OutlineNode {
  id: string;
  el: OutlineElement;
  name: string;
  icon: string;
  isFolder: boolean;
  children: OutlineNode[];
}

export interface OutlineRow {
  node: OutlineNode;
  depth: number;
}

export type TypeIcons = Pick<TypeDefinition, 'icon' | 'bpmnType' | 'eventDefinitionType' | 'stepType'>;
export type CompareNames = (a: string, b: string) => number;

const SUB_PROCESS = 'bpmn:SubProcess';
export const FOLDER_ICON = '📁';
export const OPEN_FOLDER_ICON = '📂';

const NEVER_LISTED = new Set([
  'bpmn:SequenceFlow',
  'bpmn:MessageFlow',
  'bpmn:DataInputAssociation',
  'bpmn:DataOutputAssociation',
  'label'
]);

const FALLBACK_ICONS: Record<string, string> = {
  'bpmn:StartEvent': '○',
  'bpmn:EndEvent': '●',
  'bpmn:IntermediateThrowEvent': '◎',
  'bpmn:IntermediateCatchEvent': '◎',
  'bpmn:ExclusiveGateway': '◇',
  'bpmn:ParallelGateway': '◇',
  'bpmn:InclusiveGateway': '◇',
  'bpmn:EventBasedGateway': '◇',
  'bpmn:Task': '□',
  'bpmn:SubProcess': '⬡',
  'bpmn:TextAnnotation': '✎',
  'bpmn:DataStoreReference': '⊟',
  'bpmn:Group': '▭'
};
const DEFAULT_ICON = '□';

const nonEmptyText = (value: unknown): string => (typeof value === 'string' ? value : '');

export function outlineName(element: OutlineElement): string {
  const bo = element.businessObject;
  const name = nonEmptyText(bo?.name).trim();
  if (name) return name;
  const stepType = nonEmptyText(bo?.stepType);
  if (stepType) return stepType;
  return element.type.replace('bpmn:', '');
}

/** The symbol of an element; `types` are the registered types in registration order. */
export function outlineIcon(element: OutlineElement, types: readonly TypeIcons[]): string {
  if (element.type === SUB_PROCESS) return FOLDER_ICON;
  const bo = element.businessObject;
  const stepType = nonEmptyText(bo?.stepType);
  if (element.type === 'bpmn:Task' && stepType) {
    const icon = types.find((t) => t.stepType === stepType)?.icon;
    if (icon) return icon;
  }
  const definitions: any[] = Array.isArray(bo?.eventDefinitions) ? bo.eventDefinitions : [];
  const eventType: string | undefined = definitions.length > 0 ? definitions[0]?.$type : undefined;
  const byKind = types.find(
    (t) =>
      t.bpmnType === element.type &&
      (definitions.length > 0 ? t.eventDefinitionType === eventType : t.eventDefinitionType === undefined)
  );
  if (byKind?.icon) return byKind.icon;
  return FALLBACK_ICONS[element.type] ?? DEFAULT_ICON;
}

/**
 * The top-level nodes for the elements of a diagram. `roots` are the canvas's root elements,
 * `root` the one shown: elements whose parent is the shown root are the top level, those inside a
 * sub-process its folder's children, and those inside anything else (a pool) are left out. A
 * collapsed sub-process draws its content on a root of its own; that content is its folder's.
 */
export function buildOutlineTree(
  elements: readonly OutlineElement[],
  root: OutlineElement,
  roots: readonly OutlineElement[],
  types: readonly TypeIcons[],
  compare: CompareNames
): OutlineNode[] {
  const rootIds = new Set([root.id, ...roots.map((r) => r.id)]);
  const folderOf = collapsedFolders(elements, root, roots, rootIds);
  const byParent = new Map<string, OutlineElement[]>();
  for (const element of elements) {
    if (rootIds.has(element.id) || !element.businessObject || NEVER_LISTED.has(element.type)) continue;
    const parentId = element.parent ? (folderOf.get(element.parent.id) ?? element.parent.id) : root.id;
    const siblings = byParent.get(parentId);
    if (siblings) siblings.push(element);
    else byParent.set(parentId, [element]);
  }

  const nodesUnder = (parentId: string): OutlineNode[] =>
    sortNodes(
      (byParent.get(parentId) ?? []).map((el) => {
        const isFolder = el.type === SUB_PROCESS;
        return {
          id: el.id,
          el,
          name: outlineName(el),
          icon: outlineIcon(el, types),
          isFolder,
          children: isFolder ? nodesUnder(el.id) : []
        };
      }),
      compare
    );
  return nodesUnder(root.id);
}

/** The ids of the sub-process shapes, by the id of the root that draws their content. */
function collapsedFolders(
  elements: readonly OutlineElement[],
  root: OutlineElement,
  roots: readonly OutlineElement[],
  rootIds: ReadonlySet<string>
): Map<string, string> {
  const shapeOf = new Map<unknown, string>();
  for (const element of elements)
    if (element.type === SUB_PROCESS && element.businessObject && !rootIds.has(element.id))
      shapeOf.set(element.businessObject, element.id);
  const folders = new Map<string, string>();
  for (const plane of roots) {
    const shape = plane.id !== root.id && plane.businessObject ? shapeOf.get(plane.businessObject) : undefined;
    if (shape !== undefined) folders.set(plane.id, shape);
  }
  return folders;
}

function sortNodes(nodes: OutlineNode[], compare: CompareNames): OutlineNode[] {
  return nodes.sort((a, b) => Number(b.isFolder) - Number(a.isFolder) || compare(a.name, b.name));
}

/**
 * `next`, with every node that reads as it did in `previous` (the same element, name, symbol and
 * children) given back as that node, and `previous` itself when nothing changed: the rows of
 * unchanged elements are then left as they are, however large the diagram.
 */
export function keepUnchangedNodes(next: OutlineNode[], previous: readonly OutlineNode[]): OutlineNode[] {
  const before = new Map<string, OutlineNode>();
  const remember = (nodes: readonly OutlineNode[]): void =>
    nodes.forEach((node) => {
      before.set(node.id, node);
      remember(node.children);
    });
  remember(previous);
  const keep = (nodes: OutlineNode[]): OutlineNode[] =>
    nodes.map((node) => {
      const children = keep(node.children);
      const old = before.get(node.id);
      const same =
        old?.el === node.el && old.name === node.name && old.icon === node.icon && old.isFolder === node.isFolder;
      return same && sameItems(old.children, children) ? old : { ...node, children };
    });
  const kept = keep(next);
  return sameItems(kept, previous) ? (previous as OutlineNode[]) : kept;
}

const sameItems = <T>(a: readonly T[], b: readonly T[]): boolean => a.length === b.length && a.every((item, i) => item === b[i]);

/** The rows shown: each node at its depth, the children of open folders after them. */
export function outlineRows(tree: readonly OutlineNode[], openIds: ReadonlySet<string>, depth = 0): OutlineRow[] {
  return tree.flatMap((node) => [
    { node, depth },
    ...(node.isFolder && openIds.has(node.id) ? outlineRows(node.children, openIds, depth + 1) : [])
  ]);
}

/** What a rebuild reads of the canvas. */
export type OutlineSource = Pick<DiagramCalls, 'elements' | 'rootElement' | 'rootElements'>;

/** The tree of the diagram on the canvas, or null when the canvas cannot give one yet. */
export function outlineTreeOf(
  editor: OutlineSource | undefined,
  types: readonly TypeIcons[],
  compare: CompareNames
): OutlineNode[] | null {
  const root = editor?.rootElement();
  if (!editor || !root) return null;
  return buildOutlineTree(editor.elements(), root, editor.rootElements(), types, compare);
}
