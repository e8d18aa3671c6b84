// The page's overlays (guide, dialogs) and which of them owns the keyboard: the one on the
// highest layer, the latest opened among equals. It alone is told of key presses, the focus
// moves into it when it comes on top, Tab and Shift+Tab go round inside it, and when it closes
// the focus goes back to the overlay below or to where it was before.

export interface OverlayOptions {
  /** The stacking level the overlay is drawn at. */
  layer: number;
  /** Told of every key press on the window while this overlay is on top. */
  onkey?: (event: KeyboardEvent) => void;
  /** What inside `overlay` takes the focus when it comes on top; the overlay itself by default. */
  initialFocus?: (overlay: HTMLElement) => HTMLElement | null | undefined;
}

interface Entry extends OverlayOptions {
  element: HTMLElement;
  order: number;
  returnFocus: Element | null;
  lastFocus: HTMLElement | null;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

/** The elements inside `root` that Tab visits, in order. */
export function tabStops(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.tabIndex >= 0 && !element.closest('[inert], [hidden]'));
}

export function createOverlayStack(target: Window = window) {
  const entries: Entry[] = [];
  let opened = 0;

  const top = (): Entry | undefined =>
    entries.reduce<Entry | undefined>((best, e) => (!best || e.layer > best.layer || (e.layer === best.layer && e.order > best.order) ? e : best), undefined);

  function focusInto(entry: Entry): void {
    const wanted = entry.lastFocus?.isConnected ? entry.lastFocus : (entry.initialFocus?.(entry.element) ?? entry.element);
    wanted.focus();
  }

  function cycle(entry: Entry, event: KeyboardEvent): void {
    const stops = tabStops(entry.element);
    event.preventDefault();
    if (stops.length === 0) {
      entry.element.focus();
      return;
    }
    const at = stops.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : at === -1 || at === stops.length - 1 ? 0 : at + 1;
    stops[next].focus();
  }

  function onKeyDown(event: KeyboardEvent): void {
    const entry = top();
    if (!entry) return;
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) cycle(entry, event);
    else entry.onkey?.(event);
  }

  function onFocusIn(event: FocusEvent): void {
    const node = event.target instanceof HTMLElement ? event.target : null;
    const entry = node && entries.find((e) => e.element.contains(node));
    if (entry) entry.lastFocus = node;
  }

  return {
    /** Shows `element` as an overlay; returns its removal. */
    open(element: HTMLElement, options: OverlayOptions): () => void {
      if (entries.length === 0) {
        target.addEventListener('keydown', onKeyDown);
        target.addEventListener('focusin', onFocusIn);
      }
      // Focus that sits in another overlay goes back to where that one would send it.
      const focused = document.activeElement;
      const returnFocus = entries.find((e) => focused && e.element.contains(focused))?.returnFocus ?? focused;
      const entry: Entry = { ...options, element, order: ++opened, returnFocus, lastFocus: null };
      entries.push(entry);
      if (top() === entry) focusInto(entry);
      return () => {
        const index = entries.indexOf(entry);
        if (index === -1) return;
        const wasTop = top() === entry;
        entries.splice(index, 1);
        if (entries.length === 0) {
          target.removeEventListener('keydown', onKeyDown);
          target.removeEventListener('focusin', onFocusIn);
        }
        if (!wasTop) return;
        const below = top();
        if (below) focusInto(below);
        else if (entry.returnFocus instanceof HTMLElement && entry.returnFocus.isConnected) entry.returnFocus.focus();
      };
    },
    /** Whether `element` is the overlay that owns the keyboard. */
    ownsKeys(element: HTMLElement): boolean {
      return top()?.element === element;
    }
  };
}

export const overlays = createOverlayStack();

/** A Svelte action: the element is an overlay of the page while it exists. */
export function overlay(element: HTMLElement, options: OverlayOptions) {
  let current = options;
  const close = overlays.open(element, {
    layer: options.layer,
    onkey: (event) => current.onkey?.(event),
    initialFocus: (element) => current.initialFocus?.(element)
  });
  return {
    update(next: OverlayOptions) {
      current = next;
    },
    destroy: close
  };
}

/**
 * Handlers for a backdrop that closes on a click of its own: a press that begins inside the
 * dialog and ends on the backdrop (selecting text, say) does not close it.
 */
export function backdropClose(close: () => void) {
  let pressedInside = false;
  return {
    onmousedown(event: MouseEvent) {
      pressedInside = event.target !== event.currentTarget;
    },
    onclick(event: MouseEvent) {
      const inside = pressedInside;
      pressedInside = false;
      if (event.target === event.currentTarget && !inside) close();
    }
  };
}
