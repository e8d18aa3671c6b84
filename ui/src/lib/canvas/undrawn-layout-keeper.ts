// Before each export the toolkit rebuilds every shown plane's list of shapes and edges from
// what it has drawn, so the layout of everything it did not draw is lost on Save: the shapes
// of a process that no participant names, of an element whose id another element holds too,
// of anything its importer passed over. This keeper puts those shapes and edges back after the
// rebuild, behind the drawn ones, as long as what they show is still part of the document.
import { getDi } from 'bpmn-js/lib/util/ModelUtil';

/* eslint-disable @typescript-eslint/no-explicit-any */
type ModdleElement = any;

// Around the toolkit's own rebuild, which listens at 2000.
const BEFORE_REBUILD = 2001;
const AFTER_REBUILD = 1999;

function inDocument(element: ModdleElement): boolean {
  for (let e = element; e; e = e.$parent) {
    if (e.$type === 'bpmn:Definitions') return true;
  }
  return false;
}

const stillShows = (di: ModdleElement) => !di.bpmnElement || inDocument(di.bpmnElement);

export default class UndrawnLayoutKeeper {
  static $inject = ['eventBus', 'canvas'];

  constructor(eventBus: any, canvas: any) {
    let before = new Map<ModdleElement, ModdleElement[]>();

    eventBus.on('saveXML.start', BEFORE_REBUILD, () => {
      before = new Map();
      for (const root of canvas.getRootElements()) {
        const plane = getDi(root);
        if (plane) before.set(plane, plane.get('planeElement'));
      }
    });

    eventBus.on('saveXML.start', AFTER_REBUILD, () => {
      const drawn = new Set<ModdleElement>();
      for (const plane of before.keys()) for (const di of plane.get('planeElement')) drawn.add(di);
      for (const [plane, old] of before) {
        const rebuilt: ModdleElement[] = plane.get('planeElement');
        for (const di of old) {
          if (!drawn.has(di) && di.$parent === plane && stillShows(di)) rebuilt.push(di);
        }
      }
      before = new Map();
    });
  }
}
