// Before each export the toolkit rebuilds every shown plane's list of shapes and edges from
// what it has drawn, so the layout of everything it did not draw is lost on Save: the shapes
// of a process that no participant names, of an element whose id another element holds too,
// of anything its importer passed over. Only an import leaves such shapes undrawn, so this
// keeper notes them once the import is done and puts them back after each rebuild, behind the
// drawn ones, as long as what they show is still part of the document. An export of a
// document without them costs nothing more.
import { getDi } from 'bpmn-js/lib/util/ModelUtil';

/* eslint-disable @typescript-eslint/no-explicit-any */
type ModdleElement = any;

// After the toolkit's own rebuild, which listens at 2000.
const AFTER_REBUILD = 1999;

function inDocument(element: ModdleElement): boolean {
  for (let e = element; e; e = e.$parent) {
    if (e.$type === 'bpmn:Definitions') return true;
  }
  return false;
}

const stillShows = (di: ModdleElement) => !di.bpmnElement || inDocument(di.bpmnElement);

export default class UndrawnLayoutKeeper {
  static $inject = ['eventBus', 'canvas', 'elementRegistry'];

  constructor(eventBus: any, canvas: any, elementRegistry: any) {
    let undrawn: Array<{ plane: ModdleElement; di: ModdleElement }> = [];

    // A refused import leaves the document shown before, and with it what was noted for it.
    eventBus.on('import.done', ({ error }: any) => {
      if (error) return;
      undrawn = [];
      const isDrawn = (di: ModdleElement) => {
        const shown = di.bpmnElement && elementRegistry.get(di.bpmnElement.id);
        return shown && getDi(shown) === di;
      };
      for (const root of canvas.getRootElements()) {
        const plane = getDi(root);
        for (const di of plane?.get('planeElement') ?? []) {
          if (!isDrawn(di)) undrawn.push({ plane, di });
        }
      }
    });

    eventBus.on('saveXML.start', AFTER_REBUILD, () => {
      for (const { plane, di } of undrawn) {
        if (di.$parent === plane && stillShows(di)) plane.get('planeElement').push(di);
      }
    });
  }
}
