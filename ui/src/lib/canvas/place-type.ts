// Placing a type on the canvas from a mouse press: the shape the type describes goes to the
// toolkit's create interaction, which follows the pointer and adds it where the button is released.
import type { TypeDefinition } from '$lib/types/type-definition';

/* eslint-disable @typescript-eslint/no-explicit-any */

export type PlaceableType = Pick<TypeDefinition, 'bpmnType' | 'eventDefinitionType' | 'stepType' | 'isExpanded'>;

export interface PlaceOptions {
  /**
   * Switch auto-scrolling off at the canvas's top edge for this drag: the drag starts in a bar
   * that covers that edge. Switched on again when the drag ends, or at once if placing fails.
   */
  holdTopAutoScroll?: boolean;
}

/** With the toolkit's inner threshold of 20 px, an outer one of 46 px leaves no band that scrolls. */
export const HELD_TOP_THRESHOLD = 46;

/** A toolkit service by name, or undefined when the canvas does not have it; never throws. */
export type FindService = (name: string) => any;

function setTopThreshold(autoScroll: any, top: number): void {
  const [left, , right, bottom] = autoScroll._opts?.scrollThresholdOut ?? [0, 0, 0, 0];
  autoScroll.setOptions({ scrollThresholdOut: [left, top, right, bottom] });
}

/** Holds back auto-scrolling at the top edge until the drag ends; returns the early release. */
function holdTopAutoScroll(find: FindService): () => void {
  const autoScroll = find('autoScroll');
  const eventBus = find('eventBus');
  if (!autoScroll || !eventBus) return () => {};
  setTopThreshold(autoScroll, HELD_TOP_THRESHOLD);
  const release = () => {
    eventBus.off('drag.cleanup', release);
    setTopThreshold(autoScroll, 0);
  };
  eventBus.once('drag.cleanup', release);
  return release;
}

export function shapeAttrsOf(type: PlaceableType): Record<string, unknown> {
  return {
    type: type.bpmnType,
    ...(type.isExpanded ? { isExpanded: true } : {}),
    ...(type.eventDefinitionType ? { eventDefinitionType: type.eventDefinitionType } : {})
  };
}

/** Starts placing `type` from the press `event`, which is prevented. Returns whether the create interaction took over. */
export function startPlacing(find: FindService, type: PlaceableType, event: MouseEvent, options: PlaceOptions = {}): boolean {
  event.preventDefault();
  const create = find('create');
  const elementFactory = find('elementFactory');
  if (!create || !elementFactory) return false;

  const release = options.holdTopAutoScroll ? holdTopAutoScroll(find) : () => {};
  try {
    const shape = elementFactory.createShape(shapeAttrsOf(type));
    if (type.bpmnType === 'bpmn:Task' && type.stepType) shape.businessObject.set('stepType', type.stepType);
    create.start(event, shape);
    return true;
  } catch (error) {
    release();
    console.error('Failed to place the type:', error);
    return false;
  }
}
