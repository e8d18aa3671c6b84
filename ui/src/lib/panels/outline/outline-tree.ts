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
export const isFolderKind = (element: OutlineElement): boolean => element.type === SUB_PROCESS;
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
  if (isFolderKind(element)) return FOLDER_ICON;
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

/** The node of `element`; `children` are a folder's. */
export function outlineNode(element: OutlineElement, types: readonly TypeIcons[], children: OutlineNode[] = []): OutlineNode {
  const isFolder = isFolderKind(element);
  const [name, icon] = [outlineName(element), outlineIcon(element, types)];
  return { id: element.id, el: element, name, icon, isFolder, children: isFolder ? children : [] };
}

/** Whether `element` is of a kind that has a row: `rootIds` are the ids of the canvas's roots. */
export function listedKind(element: OutlineElement, rootIds: ReadonlySet<string>): boolean {
  return !rootIds.has(element.id) && Boolean(element.businessObject) && !NEVER_LISTED.has(element.type);
}

/**
 * The id under which `element` is grouped: its parent's, that of the sub-process whose content a
 * collapsed plane draws (`folderOf`), or the shown root's for an element without a parent.
 */
export function groupOf(element: OutlineElement, rootId: string, folderOf: ReadonlyMap<string, string>): string {
  return element.parent ? (folderOf.get(element.parent.id) ?? element.parent.id) : rootId;
}

export const rootIdsOf = (root: OutlineElement, roots: readonly OutlineElement[]): Set<string> =>
  new Set([root.id, ...roots.map((r) => r.id)]);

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
  compare: CompareNames,
  folderOf: ReadonlyMap<string, string> = collapsedFolders(elements, root, roots)
): OutlineNode[] {
  const rootIds = rootIdsOf(root, roots);
  const byParent = new Map<string, OutlineElement[]>();
  for (const element of elements) {
    if (!listedKind(element, rootIds)) continue;
    const parentId = groupOf(element, root.id, folderOf);
    const siblings = byParent.get(parentId);
    if (siblings) siblings.push(element);
    else byParent.set(parentId, [element]);
  }

  const order = nodeOrder(compare);
  const nodesUnder = (parentId: string): OutlineNode[] =>
    (byParent.get(parentId) ?? []).map((el) => outlineNode(el, types, isFolderKind(el) ? nodesUnder(el.id) : [])).sort(order);
  return nodesUnder(root.id);
}

/** The ids of the sub-process shapes, by the id of the root that draws their content. */
export function collapsedFolders(
  elements: readonly OutlineElement[],
  root: OutlineElement,
  roots: readonly OutlineElement[]
): Map<string, string> {
  const rootIds = rootIdsOf(root, roots);
  const shapeOf = new Map<unknown, string>();
  for (const element of elements)
    if (isFolderKind(element) && element.businessObject && !rootIds.has(element.id))
      shapeOf.set(element.businessObject, element.id);
  const folders = new Map<string, string>();
  for (const plane of roots) {
    const shape = plane.id !== root.id && plane.businessObject ? shapeOf.get(plane.businessObject) : undefined;
    if (shape !== undefined) folders.set(plane.id, shape);
  }
  return folders;
}

/**
 * Display order: folders first, then by name; nodes of the same name by id, so that every
 * diagram has one order however its elements were added.
 */
export function nodeOrder(compare: CompareNames): (a: OutlineNode, b: OutlineNode) => number {
  return (a, b) => Number(b.isFolder) - Number(a.isFolder) || compare(a.name, b.name) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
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
      return old && readsAlike(old, node) && sameItems(old.children, children) ? old : { ...node, children };
    });
  const kept = keep(next);
  return sameItems(kept, previous) ? (previous as OutlineNode[]) : kept;
}

/** Whether two nodes show the same element the same way, their children aside. */
export const readsAlike = (a: OutlineNode, b: OutlineNode): boolean =>
  a.el === b.el && a.name === b.name && a.icon === b.icon && a.isFolder === b.isFolder;

const sameItems = <T>(a: readonly T[], b: readonly T[]): boolean => a.length === b.length && a.every((item, i) => item === b[i]);

/**
 * The rows shown: each node at its depth, the children of open folders after them. A row made
 * before for the same node at the same depth is given back from `made`, so that only the rows of
 * changed nodes are new.
 */
export function outlineRows(
  tree: readonly OutlineNode[],
  openIds: ReadonlySet<string>,
  made: WeakMap<OutlineNode, OutlineRow> = new WeakMap()
): OutlineRow[] {
  const rows: OutlineRow[] = [];
  const add = (nodes: readonly OutlineNode[], depth: number): void => {
    for (const node of nodes) {
      let row = made.get(node);
      if (row?.depth !== depth) made.set(node, (row = { node, depth }));
      rows.push(row);
      if (node.isFolder && openIds.has(node.id)) add(node.children, depth + 1);
    }
  };
  add(tree, 0);
  return rows;
}

/** What a rebuild reads of the canvas. */
export type OutlineSource = Pick<DiagramCalls, 'elements' | 'rootElement' | 'rootElements'>;
