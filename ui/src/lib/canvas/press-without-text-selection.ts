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
  static $inject = ['canvas'];

  constructor(canvas: any) {
    const container: HTMLElement = canvas.getContainer();
    container.addEventListener('selectstart', (event) => {
      if (elementOf(event.target)?.closest('svg')) event.preventDefault();
    });
  }
}
