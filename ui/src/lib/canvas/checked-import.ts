import { whyNotDrawable } from './drawable-check';

/* eslint-disable @typescript-eslint/no-explicit-any */
type Modeler = any;

/**
 * Imports `xml` into the modeler only when the toolkit can draw it; otherwise fails with the
 * reason and leaves the diagram shown, its selection and its command stack as they were.
 * The toolkit's own import clears the canvas before it can tell; should it still fail after
 * that, the document shown before is drawn again (its command stack cannot come back).
 */
export async function importChecked(modeler: Modeler, xml: string): Promise<void> {
  const { rootElement } = await modeler.get('moddle').fromXML(xml, 'bpmn:Definitions');
  const refusal = whyNotDrawable(rootElement);
  if (refusal) throw new Error(refusal);

  const previous = modeler.getDefinitions();
  try {
    await modeler.importXML(xml);
  } catch (error) {
    if (previous && modeler.getDefinitions() !== previous) await redraw(modeler, previous);
    throw error;
  }
}

async function redraw(modeler: Modeler, definitions: any): Promise<void> {
  try {
    // Through the text, so that the modeler knows the ids in use again.
    const { xml } = await modeler.get('moddle').toXML(definitions);
    await modeler.importXML(xml);
  } catch (error) {
    console.error('Failed to draw the previous diagram again:', error);
  }
}
