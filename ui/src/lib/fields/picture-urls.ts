// Short addresses for pictures chosen in this page. A picture travels in the document as a data
// URI, but handing the web view megabytes of URI text for every preview and every redraw of the
// canvas stops the page; a picture chosen here is shown from its blob's address instead.

const KEPT = 8;
const addresses = new Map<string, string>();

/** Notes the blob that a data URI was made from, so that `shownAddress` can stand in for it. */
export function rememberPicture(dataUri: string, blob: Blob): void {
  if (addresses.has(dataUri) || typeof URL.createObjectURL !== 'function') return;
  addresses.set(dataUri, URL.createObjectURL(blob));
  // Older pictures fall back to their data URI, which still shows them.
  while (addresses.size > KEPT) addresses.delete(addresses.keys().next().value!);
}

/** The address to show a picture from: its blob's when it was chosen here, else the value itself. */
export function shownAddress(source: string): string {
  return source.startsWith('data:') ? (addresses.get(source) ?? source) : source;
}
