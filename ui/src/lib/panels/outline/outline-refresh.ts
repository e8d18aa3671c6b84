// When the outline rebuilds its tree: at once when it is shown, its canvas changes or the types
// change; 50 ms after the last of a burst of commands, told which elements the burst changed;
// after every import into the canvas and every change of the canvas's root (drilling into a
// collapsed sub-process and back up).
import type { DiagramCalls } from '$lib/canvas/diagram-calls';
import { debounce } from '$lib/fields/debounce';
import type { IndexedSource } from './outline-index';

/** The canvas a panel lists: what it reads, and the changes it follows. */
export type ListedCanvas = IndexedSource & Pick<DiagramCalls, 'followDocument'>;

export const COMMAND_REBUILD_DELAY_MS = 50;

export interface OutlineRefresh {
  /** Tells the visibility and the canvas, whenever either may have changed. */
  update(visible: boolean, editor: ListedCanvas | undefined): void;
  /** The type registry changed. */
  registryChanged(): void;
  /** Removes the canvas listeners. */
  dispose(): void;
}

/** `changedIds` are given for a rebuild after commands: the ids of the elements they changed. */
export function createOutlineRefresh(
  rebuild: (editor: ListedCanvas, changedIds?: readonly string[]) => void,
  delayMs = COMMAND_REBUILD_DELAY_MS
): OutlineRefresh {
  let visible = false;
  let editor: ListedCanvas | undefined;
  // Takes the listeners off; a rebuild still waiting runs only when `keepWaiting`.
  let detach: (keepWaiting: boolean) => void = () => {};

  function attach(to: ListedCanvas): (keepWaiting: boolean) => void {
    let changed = new Set<string>();
    const afterCommands = debounce(() => {
      const ids = [...changed];
      changed = new Set();
      rebuild(to, ids);
    }, delayMs);
    const stop = to.followDocument((change, elements) => {
      if (change !== 'command') return rebuild(to);
      elements.forEach((element) => changed.add(element.id));
      afterCommands();
    });
    return (keepWaiting) => {
      if (!keepWaiting) afterCommands.cancel();
      stop();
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
