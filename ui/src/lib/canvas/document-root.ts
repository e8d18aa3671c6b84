// The root that holds the document's metadata (its task-type entries among them): the process or
// the collaboration. While the canvas shows the plane of a collapsed sub-process, the root shown
// is that sub-process, where the metadata has no place.
import type { DiagramElement } from '$lib/document/model-types';

const HOLDERS = new Set(['bpmn:Process', 'bpmn:Collaboration']);

const holds = (root: DiagramElement | undefined): boolean => HOLDERS.has(root?.businessObject?.$type ?? '');

/** `shown` when it is a process or collaboration, else the first root that is; `shown` when none is. */
export function documentRootOf(roots: Iterable<DiagramElement>, shown: DiagramElement | undefined): DiagramElement | undefined {
  if (holds(shown)) return shown;
  for (const root of roots) if (holds(root)) return root;
  return shown;
}
