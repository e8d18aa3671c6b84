// Plain-text writes to the system clipboard. The web view allows them only during a user's
// gesture, so callers write from a click handler.

/** Whether the text reached the clipboard; a refused or missing clipboard gives false. */
export async function writeClipboardText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}
