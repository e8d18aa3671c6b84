import RuleProvider from 'diagram-js/lib/features/rules/RuleProvider';
import { is } from 'bpmn-js/lib/util/ModelUtil';

const PRIORITY = 1500;
export const MIN_TASK_SIZE = 20;

/* eslint-disable @typescript-eslint/no-explicit-any */

/** Tasks of every kind may be resized, down to 20 by 20; everything else is the toolkit's to decide. */
export default class TaskResizeRule extends RuleProvider {
  // For the toolkit's rule provider: its constructor hooks the rules that `init` adds into the event bus.
  static $inject = ['eventBus'];

  init(): void {
    this.addRule('shape.resize', PRIORITY, ({ shape, newBounds }: any) => {
      if (!is(shape, 'bpmn:Task')) return undefined;
      if (!newBounds) return true;
      return newBounds.width >= MIN_TASK_SIZE && newBounds.height >= MIN_TASK_SIZE;
    });
  }
}
