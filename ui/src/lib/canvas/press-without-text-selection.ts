// A press on the diagram starts no text selection, and costs no more than on a page that
// selects text. In a drawing that selects no text the engine, at every press, looks for where a
// selection would begin and walks past every shape to find none: tens of milliseconds at each
// click on a diagram of thousands. So the drawing's text is selectable as far as the engine is
// concerned (`.editor-container svg` in the page's style), and a selection that would start in it
// is called off here. The label editor and other boxes over the drawing keep theirs.

/* eslint-disable @typescript-eslint/no-explicit-any */

const elementOf = (target: EventTarget | null): Element | null =>
  target instanceof Element ? target : target instanceof Node ? target.parentElement : null;

export default class PressWithoutTextSelection {
  static $inject = ['canvas', 'eventBus'];

  constructor(canvas: any, eventBus: any) {
    const container: HTMLElement = canvas.getContainer();
    container.addEventListener('selectstart', (event) => {
      if (elementOf(event.target)?.closest('svg')) event.preventDefault();
    });
    // A selection begun elsewhere (a drag from a panel, Select All outside a text box) would
    // take in the drawing's text as it passes: one that reaches into the drawing is called off.
    const page = container.ownerDocument;
    const reachesDrawing = () => {
      const selection = page.getSelection();
      if (!selection || selection.isCollapsed || selection.rangeCount === 0) return;
      const drawing: SVGElement | undefined = canvas._svg;
      if (drawing && selection.getRangeAt(0).intersectsNode(drawing)) selection.removeAllRanges();
    };
    page.addEventListener('selectionchange', reachesDrawing);
    eventBus.on('diagram.destroy', () => page.removeEventListener('selectionchange', reachesDrawing));
  }
}
