// Edits that wait on a timer (debounced form writes) register here, so that the page can write
// them out before it saves, copies or decides whether the window's document is untouched.

const pending = new Set<() => void>();

/** Registers the flush of one waiting edit; the returned function unregisters it. */
export function registerPendingEdit(flush: () => void): () => void {
  pending.add(flush);
  return () => pending.delete(flush);
}

/** Runs every waiting edit now. */
export function flushPendingEdits(): void {
  for (const flush of [...pending]) flush();
}
