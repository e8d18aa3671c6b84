// Tasks follow their types at once: when the registered types change (a user type deleted or
// edited), every task whose look that changes is drawn again, the others are left alone.
import type TaskRenderer from './task-renderer';

/* eslint-disable @typescript-eslint/no-explicit-any */

/** Type lookups that can tell of their changes, as the page's registry does. */
interface WatchedLookups {
  subscribe?(listener: () => void): () => void;
}

export default class TaskLookRefresh {
  static $inject = ['eventBus', 'elementRegistry', 'graphicsFactory', 'customRenderer', 'typeLookups'];

  constructor(eventBus: any, elementRegistry: any, graphicsFactory: any, renderer: TaskRenderer, lookups: WatchedLookups) {
    if (typeof lookups.subscribe !== 'function') return;
    let queued = false;
    // A burst of changes (a whole category switched) is one pass, once the burst is over.
    const redrawStale = () => {
      queued = false;
      for (const shape of elementRegistry.filter((element: any) => renderer.canRender(element) && renderer.isStale(element)))
        graphicsFactory.update('shape', shape, elementRegistry.getGraphics(shape));
    };
    const stop = lookups.subscribe(() => {
      if (queued) return;
      queued = true;
      queueMicrotask(redrawStale);
    });
    eventBus.on('diagram.destroy', stop);
  }
}
