import Modeler from 'bpmn-js/lib/Modeler';
import { chooseDiagram, forgetUnusableLabelBounds, type DiagramChoice } from './drawable-check';
import { readLeniently } from './lenient-reader';

/* eslint-disable @typescript-eslint/no-explicit-any */
type Definitions = any;

// Above the modeler's own listener, which replaces its record of the ids in use.
const CHECK_PRIORITY = 1500;

/**
 * The toolkit's modeler, importing only what it can draw: of a document's diagrams, the first
 * one it can draw. A refused document leaves the diagram shown, its selection, its command
 * stack and the ids in use as they were. The toolkit clears the canvas before it knows whether
 * drawing will work; should it still fail after that, the document shown before is drawn
 * again (its command stack cannot come back).
 */
export default class CheckedModeler extends Modeler {
  #choices = new WeakMap<Definitions, DiagramChoice>();

  constructor(options: any) {
    super(options);
    this.on('import.parse.complete', CHECK_PRIORITY, (event: any) => {
      if (event.error) return;
      const definitions = event.definitions;
      forgetUnusableLabelBounds(definitions);
      const choice = chooseDiagram(definitions);
      this.#choices.set(definitions, choice);
      if (choice.refusal) event.stopPropagation();
    });
  }

  // Called by the toolkit's constructor: the model reader keeps what the toolkit's would drop.
  _createModdle(options: any): any {
    return readLeniently((Modeler.prototype as any)._createModdle.call(this, options));
  }

  /** Shows the document's first diagram that can be drawn. */
  async importXML(xml: string): Promise<any> {
    const previous = this.getDefinitions();
    try {
      return await super.importXML(xml);
    } catch (error) {
      if (previous && this.getDefinitions() !== previous) await this.#drawAgain(previous);
      throw error;
    }
  }

  importDefinitions(definitions: Definitions, diagram?: any): Promise<any> {
    const choice = this.#choices.get(definitions);
    if (!choice) return super.importDefinitions(definitions, diagram);
    if (choice.refusal) return Promise.reject(new Error(choice.refusal));
    return super.importDefinitions(definitions, choice.diagram);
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
