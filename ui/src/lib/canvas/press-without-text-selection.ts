// A press on the diagram starts no text selection, and costs no more than on a page that
// selects text. In a drawing that selects no text the engine, at every press, looks for where a
// selection would begin and walks past every shape to find none: tens of milliseconds at each
// click on a diagram of thousands. So the drawing's text is selectable as far as the engine is
// concerned (`.editor-container svg` in the page's style), and a selection that would start in it
// is called off here.

/* eslint-disable @typescript-eslint/no-explicit-any */

export default class PressWithoutTextSelection {
  static $inject = ['eventBus'];

  constructor(eventBus: any) {
    eventBus.on('canvas.init', ({ svg }: { svg: SVGSVGElement }) => {
      svg.addEventListener('selectstart', (event) => event.preventDefault());
    });
  }
}
