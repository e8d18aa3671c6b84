// Short addresses for pictures chosen in this page. A picture travels in the document as a data
// URI, but handing the web view megabytes of URI text for every preview and every redraw of the
// canvas stops the page; a picture chosen here is shown from its blob's address instead.

const KEPT = 8;
// A short list searched by comparison rather than a map: a map would hash the whole URI, while
// a comparison ends at once for the same text, another length or the first differing character.
const kept: { dataUri: string; address: string }[] = [];

const addressOf = (dataUri: string) => kept.find((entry) => entry.dataUri === dataUri)?.address;

/** Notes the blob that a data URI was made from, so that `shownAddress` can stand in for it. */
export function rememberPicture(dataUri: string, blob: Blob): void {
  if (addressOf(dataUri) !== undefined || typeof URL.createObjectURL !== 'function') return;
  kept.push({ dataUri, address: URL.createObjectURL(blob) });
  // Older pictures fall back to their data URI, which still shows them.
  if (kept.length > KEPT) kept.shift();
}

/** The address to show a picture from: its blob's when it was chosen here, else the value itself. */
export function shownAddress(source: string): string {
  return source.startsWith('data:') ? (addressOf(source) ?? source) : source;
}
