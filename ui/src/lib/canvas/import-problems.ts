// What went wrong with a document the canvas was given, in words for the user: why nothing was
// imported, and which elements the document keeps that could not be drawn.

/* eslint-disable @typescript-eslint/no-explicit-any */

const NOT_A_DOCUMENT = 'Choose a .qel or .bpmn file.';
// The reader's text for what it could not parse: what, where (counted from 0) and why.
const UNPARSABLE = /^unparsable content [\s\S]*?\n\tline: (\d+)\n\tcolumn: (\d+)\n\tnested error: ([^\n]+)/;

/** Why the text could not be imported, from the reader's or the canvas's error. */
export function importProblem(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error ?? '');
  const unparsable = UNPARSABLE.exec(text);
  if (unparsable) {
    const [, line, column, why] = unparsable;
    if (why === 'missing start tag') return `It holds no XML document. ${NOT_A_DOCUMENT}`;
    const where = `line ${Number(line) + 1}, column ${Number(column) + 1}`;
    if (why === 'unclosed tag') return `It ends before the document does (an element is not closed, at ${where}): the file may have been cut short.`;
    return `It is not well-formed XML: ${why} at ${where}.`;
  }
  if (/^failed to parse document as </.test(text)) return `It is XML, but not a BPMN document. ${NOT_A_DOCUMENT}`;
  return `It holds no diagram that can be shown: ${text || 'no reason was given'}.`;
}

function describe(element: any): string {
  const type = String(element?.$type ?? 'element').replace(/^bpmn:/, '');
  const name = typeof element?.name === 'string' && element.name ? ` ("${element.name}")` : '';
  return `${type} "${element?.id ?? ''}"${name}`;
}

/**
 * The elements that the canvas's import passed over because drawing them failed (a second
 * element with an id already drawn, for one), each with why.
 */
export function undrawnElements(warnings: unknown[] | undefined): string[] {
  const undrawn: string[] = [];
  for (const warning of warnings ?? []) {
    const context = (warning as any)?.context;
    if (!context?.element || !context.error) continue;
    const element = context.element;
    const taken = /already (added|exists|rendered)/.test(String(context.error.message));
    undrawn.push(`${describe(element)}: ${taken ? 'its id is the id of another element' : context.error.message}`);
  }
  return undrawn;
}
