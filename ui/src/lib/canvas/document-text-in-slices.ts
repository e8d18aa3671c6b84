// The document as text without holding the page: the toolkit's writer goes on in slices of a few
// milliseconds, and the page handles input and draws between them. A change to the document
// while the text is being made spoils it; the caller says so through `stale`, and the work stops.
import { writeInSlices } from 'moddle-xml';

export interface SliceOptions {
  /** Whether the document changed since the text was begun. */
  stale(): boolean;
  /** How long one slice may hold the page, ms. */
  slice?: number;
}

const SLICE_MS = 8;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The document's text as `moddle.toXML` writes it, unformatted; null when it went stale. */
export async function documentTextInSlices(definitions: unknown, { stale, slice = SLICE_MS }: SliceOptions): Promise<string | null> {
  const step = writeInSlices(definitions);
  for (;;) {
    const until = performance.now() + slice;
    const text = step(() => performance.now() > until);
    if (text !== null) return text;
    await nextTask();
    if (stale()) return null;
  }
}
