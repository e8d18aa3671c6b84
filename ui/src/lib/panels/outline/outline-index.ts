// The outline's tree between rebuilds. It is built whole when the panel is shown, after an import,
// a change of the shown root or of the types; after commands it is brought up to date from the
// elements they changed, so that an edit costs the rows it touches, not a walk of the diagram.
import type { DiagramCalls } from '$lib/canvas/diagram-calls';
import {
  buildOutlineTree,
  collapsedFolders,
  groupOf,
  isFolderKind,
  keepUnchangedNodes,
  listedKind,
  nodeOrder,
  outlineNode,
  readsAlike,
  rootIdsOf,
  type CompareNames,
  type OutlineElement,
  type OutlineNode,
  type OutlineSource,
  type TypeIcons
} from './outline-tree';

/** What the outline reads of the canvas: also an element by its id. */
export type IndexedSource = OutlineSource & Pick<DiagramCalls, 'element'>;

export interface OutlineIndex {
  /** The whole tree anew, unchanged nodes kept; null when the canvas cannot give one yet. */
  rebuild(source: IndexedSource, types: readonly TypeIcons[]): OutlineNode[] | null;
  /** The tree after the elements with `changedIds` changed (added, removed or edited). */
  follow(source: IndexedSource, changedIds: Iterable<string>, types: readonly TypeIcons[]): OutlineNode[] | null;
}

/** Where the tree stands: each listed node by id, the group it is in, and each group's nodes in order. */
interface Built {
  source: IndexedSource;
  root: OutlineElement;
  roots: readonly OutlineElement[];
  rootIds: ReadonlySet<string>;
  folderOf: ReadonlyMap<string, string>;
  nodes: Map<string, OutlineNode>;
  placeOf: Map<string, string>;
  groups: Map<string, OutlineNode[]>;
}

export function createOutlineIndex(compare: CompareNames): OutlineIndex {
  const order = nodeOrder(compare);
  let built: Built | undefined;

  function rebuild(source: IndexedSource, types: readonly TypeIcons[]): OutlineNode[] | null {
    const root = source.rootElement();
    if (!root) return null;
    const roots = source.rootElements();
    const elements = source.elements();
    const previous = built?.groups.get(built.root.id) ?? [];
    const folderOf = collapsedFolders(elements, root, roots);
    const tree = keepUnchangedNodes(buildOutlineTree(elements, root, roots, types, compare, folderOf), previous);
    built = { source, root, roots, rootIds: rootIdsOf(root, roots), folderOf, nodes: new Map(), placeOf: new Map(), groups: new Map() };
    const enter = (nodes: OutlineNode[], group: string): void => {
      built!.groups.set(group, nodes);
      for (const node of nodes) {
        built!.nodes.set(node.id, node);
        built!.placeOf.set(node.id, group);
        if (node.isFolder) enter(node.children, node.id);
      }
    };
    enter(tree, root.id);
    return tree;
  }

  function follow(source: IndexedSource, changedIds: Iterable<string>, types: readonly TypeIcons[]): OutlineNode[] | null {
    const root = source.rootElement();
    if (!root) return null;
    const now = built;
    const sameRoots = (roots: readonly OutlineElement[]) =>
      roots.length === now!.roots.length && roots.every((r, i) => r === now!.roots[i]);
    if (!now || now.source !== source || now.root !== root || !sameRoots(source.rootElements())) return rebuild(source, types);
    for (const id of new Set(changedIds)) if (!followOne(now, id, types)) return rebuild(source, types);
    return now.groups.get(root.id)!;
  }

  /** Brings the node of `id` up to date; false when only a whole rebuild can (a folder came, went or moved). */
  function followOne(now: Built, id: string, types: readonly TypeIcons[]): boolean {
    const element = now.source.element(id);
    const old = now.nodes.get(id);
    const group = element && listedKind(element, now.rootIds) ? groupOf(element, now.root.id, now.folderOf) : undefined;
    const shownIn = group !== undefined && (group === now.root.id || now.nodes.get(group)?.isFolder) ? group : undefined;
    const place = now.placeOf.get(id);
    if (old?.isFolder || (element && isFolderKind(element))) {
      const sameFolder = old?.isFolder && old.el === element && shownIn !== undefined && place === shownIn;
      if (!sameFolder) return false;
    }
    const next = shownIn === undefined ? undefined : outlineNode(element!, types, old?.children);
    if (old && next && place === shownIn && readsAlike(old, next)) return true;
    if (old) {
      setGroup(now, place!, now.groups.get(place!)!.filter((node) => node !== old));
      now.nodes.delete(id);
      now.placeOf.delete(id);
    }
    if (next) {
      now.nodes.set(id, next);
      now.placeOf.set(id, shownIn!);
      const siblings = now.groups.get(shownIn!)!;
      const at = insertionPoint(siblings, next);
      setGroup(now, shownIn!, [...siblings.slice(0, at), next, ...siblings.slice(at)]);
    }
    return true;
  }

  /** The first place in `nodes` that comes after `node` in display order. */
  function insertionPoint(nodes: readonly OutlineNode[], node: OutlineNode): number {
    let low = 0;
    let high = nodes.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (order(nodes[mid], node) < 0) low = mid + 1;
      else high = mid;
    }
    return low;
  }

  /** Gives `group` its new nodes, and each folder above it a new node holding them. */
  function setGroup(now: Built, group: string, nodes: OutlineNode[]): void {
    now.groups.set(group, nodes);
    if (group === now.root.id) return;
    const folder = now.nodes.get(group)!;
    const renewed = { ...folder, children: nodes };
    now.nodes.set(group, renewed);
    const above = now.placeOf.get(group)!;
    setGroup(now, above, now.groups.get(above)!.map((node) => (node === folder ? renewed : node)));
  }

  return { rebuild, follow };
}
