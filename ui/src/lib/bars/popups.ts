// Placing the bars' popups in window coordinates, closing them on a press elsewhere, and the
// timed "Copied!" feedback.

export interface PopupPlace {
  top: number;
  left: number;
}

const GAP = 6;
const ADD_MENU_GAP = 8;

/** Below `anchor`, centred on it: the popup is drawn shifted left by half its width. */
export function belowCentred(anchor: DOMRect): PopupPlace {
  return { top: anchor.bottom + GAP, left: anchor.left + anchor.width / 2 };
}

/** Level with the top of `area`, just right of it. */
export function rightOf(area: DOMRect): PopupPlace {
  return { top: area.top, left: area.right + ADD_MENU_GAP };
}

/**
 * Calls `close` on a mouse press outside every element `inside` yields. The press is seen in the
 * capture phase, before anything else, and then goes on as usual. Returns the removal.
 */
export function onPressOutside(
  inside: () => readonly (Element | null | undefined)[],
  close: () => void,
  target: EventTarget = window
): () => void {
  const listener = (event: Event) => {
    const node = event.target instanceof Node ? event.target : null;
    if (!inside().some((element) => element && node && element.contains(node))) close();
  };
  target.addEventListener('mousedown', listener, true);
  return () => target.removeEventListener('mousedown', listener, true);
}

/** A feedback that lasts `duration` ms after its latest start. */
export function timedFeedback(duration: number, end: () => void) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    restart() {
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = undefined;
        end();
      }, duration);
    },
    cancel() {
      clearTimeout(timer);
      timer = undefined;
    }
  };
}

export const COPY_FEEDBACK_MS = 1500;
