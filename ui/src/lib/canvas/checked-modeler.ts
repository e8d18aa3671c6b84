import Modeler from 'bpmn-js/lib/Modeler';
import { whyNotDrawable } from './drawable-check';

/* eslint-disable @typescript-eslint/no-explicit-any */
type Definitions = any;

// Above the modeler's own listener, which replaces its record of the ids in use.
const CHECK_PRIORITY = 1500;

/**
 * The toolkit's modeler, importing only what it can draw. A refused document leaves the
 * diagram shown, its selection, its command stack and the ids in use as they were. The
 * toolkit clears the canvas before it knows whether drawing will work; should it still fail
 * after that, the document shown before is drawn again (its command stack cannot come back).
 *
 * The drawing is out of the page's layout while the toolkit renders an import: every label it
 * measures makes the engine lay out the page, which would otherwise take in all that is drawn
 * so far. Rendering runs without a break, so nothing is painted meanwhile.
 */
export default class CheckedModeler extends Modeler {
  #refusals = new WeakMap<Definitions, string>();
  #outOfSight: { element: HTMLElement; display: string } | null = null;

  constructor(options: any) {
    super(options);
    this.on('import.parse.complete', CHECK_PRIORITY, (event: any) => {
      const refusal = event.error ? null : whyNotDrawable(event.definitions);
      if (!refusal) return;
      this.#refusals.set(event.definitions, refusal);
      event.stopPropagation();
    });
    this.on('import.render.start', () => this.#takeOutOfSight());
    this.on('import.render.complete', CHECK_PRIORITY, () => this.#bringBack());
  }

  async importXML(xml: string, diagram?: any): Promise<any> {
    const previous = this.getDefinitions();
    try {
      return await super.importXML(xml, diagram);
    } catch (error) {
      if (previous && this.getDefinitions() !== previous) await this.#drawAgain(previous);
      throw error;
    }
  }

  async importDefinitions(definitions: Definitions, diagram?: any): Promise<any> {
    const refusal = this.#refusals.get(definitions);
    if (refusal) throw new Error(refusal);
    try {
      return await super.importDefinitions(definitions, diagram);
    } finally {
      // Rendering that fails ends without its completion event.
      this.#bringBack();
    }
  }

  #takeOutOfSight(): void {
    if (this.#outOfSight) return;
    const element: HTMLElement = this.get<any>('canvas').getContainer();
    this.#outOfSight = { element, display: element.style.display };
    element.style.display = 'none';
  }

  #bringBack(): void {
    if (!this.#outOfSight) return;
    const { element, display } = this.#outOfSight;
    this.#outOfSight = null;
    element.style.display = display;
    // What was reckoned with the hidden canvas's size of 0 (the view box, read when the root is set) is stale.
    this.get<any>('canvas').resized();
  }

  async #drawAgain(definitions: Definitions): Promise<void> {
    try {
      // Through the text, so that the modeler knows the ids in use again.
      const { xml } = await this.get<any>('moddle').toXML(definitions);
      await super.importXML(xml);
    } catch (error) {
      console.error('Failed to draw the previous diagram again:', error);
    }
  }
}
