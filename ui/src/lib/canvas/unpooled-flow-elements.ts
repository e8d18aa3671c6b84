// A document may draw a process's elements straight on the collaboration, when the participant
// that holds the process has no shape. The toolkit takes a shape's parent for its element's
// place in the model, so each move or append of such an element put it into the collaboration,
// which holds no flow elements: the command threw halfway, with the element already taken out
// of its process; a flow added there had no place in the drawing order. Here such an element
// stays in its process, one added beside it joins the process of its source or of the first
// participant without a shape, and a flow on the collaboration is drawn on it.
import { is } from 'bpmn-js/lib/util/ModelUtil';

/* eslint-disable @typescript-eslint/no-explicit-any */
type ModdleElement = any;

const PROCESSES = ['bpmn:Process', 'bpmn:SubProcess'];
const isProcess = (element: ModdleElement) => PROCESSES.some((type) => is(element, type));

export default class UnpooledFlowElements {
  static $inject = ['bpmnUpdater', 'bpmnOrderingProvider', 'elementRegistry'];

  constructor(bpmnUpdater: any, orderingProvider: any, elementRegistry: any) {
    const updateSemanticParent = bpmnUpdater.updateSemanticParent;
    const getOrdering = orderingProvider.getOrdering;

    /** The process an element drawn on the collaboration belongs to, or none. */
    function processOn(collaboration: ModdleElement, element: ModdleElement): ModdleElement | undefined {
      if (isProcess(element.$parent)) return element.$parent;
      if (isProcess(element.sourceRef?.$parent)) return element.sourceRef.$parent;
      const unshown = (collaboration.participants ?? []).find((p: ModdleElement) => p.processRef && !elementRegistry.get(p.id));
      return unshown?.processRef;
    }

    bpmnUpdater.updateSemanticParent = function (businessObject: ModdleElement, newParent: ModdleElement, ...rest: unknown[]) {
      const place = is(newParent, 'bpmn:Collaboration') && is(businessObject, 'bpmn:FlowElement') ? processOn(newParent, businessObject) : undefined;
      return updateSemanticParent.call(this, businessObject, place ?? newParent, ...rest);
    };

    orderingProvider.getOrdering = function (element: any, newParent: any) {
      if (is(newParent, 'bpmn:Collaboration') && is(element, 'bpmn:SequenceFlow')) return { parent: newParent, index: -1 };
      return getOrdering.call(this, element, newParent);
    };
  }
}
