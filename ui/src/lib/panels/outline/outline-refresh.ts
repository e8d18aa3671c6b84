// When the outline rebuilds its tree: at once when it is shown, its canvas changes or the types
// change; 50 ms after the last of a burst of commands; after every import into the canvas and
// every change of the canvas's root (drilling into a collapsed sub-process and back up).
import { debounce } from '$lib/fields/debounce';
import type { OutlineSource } from './outline-tree';

export const COMMAND_REBUILD_DELAY_MS = 50;

export interface OutlineRefresh {
  /** Tells the visibility and the canvas, whenever either may have changed. */
  update(visible: boolean, editor: OutlineSource | undefined): void;
  /** The type registry changed. */
  registryChanged(): void;
  /** Removes the canvas listeners. */
  dispose(): void;
}

interface EventBus {
  on(event: string, listener: () => void): void;
  off(event: string, listener: () => void): void;
}

export function createOutlineRefresh(
  rebuild: (editor: OutlineSource) => void,
  delayMs = COMMAND_REBUILD_DELAY_MS
): OutlineRefresh {
  let visible = false;
  let editor: OutlineSource | undefined;
  // Takes the listeners off; a rebuild still waiting runs only when `keepWaiting`.
  let detach = (keepWaiting: boolean) => void keepWaiting;

  function attach(to: OutlineSource): (keepWaiting: boolean) => void {
    const eventBus: EventBus | undefined = to.getService('eventBus');
    if (!eventBus) return () => {};
    const afterCommands = debounce(() => rebuild(to), delayMs);
    let importing = false;
    // Returns nothing: what a listener of this event returns replaces the text to import.
    const beforeImport = () => {
      importing = true;
    };
    const afterImport = () => {
      importing = false;
      rebuild(to);
    };
    // An import sets the root on its way; its end rebuilds once.
    const afterRootChange = () => {
      if (!importing) rebuild(to);
    };
    eventBus.on('commandStack.changed', afterCommands);
    eventBus.on('import.parse.start', beforeImport);
    eventBus.on('import.done', afterImport);
    eventBus.on('root.set', afterRootChange);
    return (keepWaiting) => {
      if (!keepWaiting) afterCommands.cancel();
      eventBus.off('commandStack.changed', afterCommands);
      eventBus.off('import.parse.start', beforeImport);
      eventBus.off('import.done', afterImport);
      eventBus.off('root.set', afterRootChange);
    };
  }

  return {
    update(nextVisible, nextEditor) {
      const shownNow = nextVisible && nextEditor !== undefined;
      const shownBefore = visible && editor !== undefined;
      const changed = nextEditor !== editor;
      visible = nextVisible;
      editor = nextEditor;
      if (shownBefore && (!shownNow || changed)) {
        // A rebuild that waits when the panel is hidden still runs; one for a canvas no longer
        // shown would put that canvas's tree back.
        detach(!changed);
        detach = () => {};
      }
      if (shownNow && (!shownBefore || changed)) {
        rebuild(nextEditor);
        detach = attach(nextEditor);
      }
    },
    registryChanged() {
      if (visible && editor) rebuild(editor);
    },
    dispose() {
      detach(false);
      detach = () => {};
    }
  };
}
