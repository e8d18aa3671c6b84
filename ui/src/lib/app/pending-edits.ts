// Work in flight belongs to the document. Edits that wait on a timer (debounced form writes)
// register here, and so does the canvas's label editor, so that the page can complete them
// before it saves, copies, runs a command or decides whether the window's document is untouched.

const pending = new Set<() => void>();
const openEditors = new Set<() => void>();

/** Registers the flush of one waiting edit; the returned function unregisters it. */
export function registerPendingEdit(flush: () => void): () => void {
  pending.add(flush);
  return () => pending.delete(flush);
}

/**
 * Registers an editor whose open text is completed, as Enter completes it, whenever the page
 * takes the document's state (Save, a copy, the close question). The returned function
 * unregisters it.
 */
export function registerOpenEditor(complete: () => void): () => void {
  openEditors.add(complete);
  return () => openEditors.delete(complete);
}

/** Completes every open editor, then runs every waiting edit now. */
export function flushPendingEdits(): void {
  for (const complete of [...openEditors]) complete();
  for (const flush of [...pending]) flush();
}

/**
 * The document's text with every open and waiting edit in it: the edits are completed first, then
 * the canvas gives its text. Null when the canvas gives none or fails to.
 */
export async function documentXmlNow(canvas: { getXml(): Promise<string | null> }): Promise<string | null> {
  flushPendingEdits();
  try {
    return await canvas.getXml();
  } catch {
    return null;
  }
}
