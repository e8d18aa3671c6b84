// Pictures named by a web address are loaded through the shell, which stops at the picture
// cap and at a time limit, rather than by the web view, which would take whatever a server
// sends for as long as it sends it. The field and the canvas share one load per address.

import { downloadAddress, failureReason, type DownloadFailure, type Transfer } from '$lib/shell/address-download';
import { IMAGE_LIMIT, tooLargeImage } from './image-file';

/** The longest a picture may take to arrive. */
export const PICTURE_SECONDS = 30;

export type PictureState = { kind: 'loading' } | { kind: 'shown'; address: string } | { kind: 'failed'; message: string; tooLarge: boolean };

interface Load {
  state: PictureState;
  settled: Promise<PictureState>;
  abort: AbortController;
}

const KEPT = 32;
const loads = new Map<string, Load>();

// A document full of pictures asks for them at once; the shell gives each download a thread.
const AT_ONCE = 4;
let running = 0;
const queued: (() => void)[] = [];

// Waits for a free place, or until the load is let go, which takes no place.
async function inTurn(signal: AbortSignal, work: () => Promise<PictureState>): Promise<PictureState> {
  if (running >= AT_ONCE) {
    await new Promise<void>((resolve) => {
      const go = () => {
        signal.removeEventListener('abort', go);
        const at = queued.indexOf(go);
        if (at >= 0) queued.splice(at, 1);
        resolve();
      };
      queued.push(go);
      signal.addEventListener('abort', go);
    });
  }
  if (signal.aborted) return failed({ failure: 'stopped' });
  running++;
  try {
    return await work();
  } finally {
    running--;
    queued.shift()?.();
  }
}

/** Whether the source names a picture on the web, which is loaded through the shell. */
export const isWebAddress = (source: string) => /^https?:\/\//i.test(source);

function failed(failure: DownloadFailure): PictureState {
  if (failure.failure === 'too_large') return { kind: 'failed', message: tooLargeImage(failure.limit), tooLarge: true };
  return { kind: 'failed', message: `Could not load the picture: ${failureReason(failure)}`, tooLarge: false };
}

// SVG is only shown as a picture with its media type; the other formats are told by their bytes.
function mediaType(bytes: Uint8Array): string {
  const head = new TextDecoder().decode(bytes.subarray(0, 512));
  return /^\s*(<\?xml[^>]*>\s*)?(<!--[\s\S]*?-->\s*)*(<!DOCTYPE svg[^>]*>\s*)?<svg[\s>]/i.test(head.replace(/^\uFEFF/, '')) ? 'image/svg+xml' : '';
}

async function fetchPicture(source: string, signal: AbortSignal, transfer: Transfer): Promise<PictureState> {
  try {
    const answer = await transfer(source, { limit: IMAGE_LIMIT, seconds: PICTURE_SECONDS, signal });
    if (!answer.ok) return failed(answer.failure);
    const blob = new Blob([answer.bytes], { type: mediaType(answer.bytes) });
    return { kind: 'shown', address: URL.createObjectURL(blob) };
  } catch (error) {
    return { kind: 'failed', message: `Could not load the picture: ${error instanceof Error ? error.message : String(error)}`, tooLarge: false };
  }
}

function forget(source: string): void {
  const load = loads.get(source);
  if (!load) return;
  loads.delete(source);
  load.abort.abort();
  if (load.state.kind === 'shown') URL.revokeObjectURL(load.state.address);
}

/** How the picture at the address stands; undefined before anything asked for it. */
export function pictureState(source: string): PictureState | undefined {
  return loads.get(source)?.state;
}

/** Loads the picture once; later calls for the same address share the load and its outcome. */
export function loadPicture(source: string, transfer: Transfer = downloadAddress): Promise<PictureState> {
  const known = loads.get(source);
  if (known) {
    // The most recently asked for is kept longest.
    loads.delete(source);
    loads.set(source, known);
    return known.settled;
  }
  const abort = new AbortController();
  const load: Load = { state: { kind: 'loading' }, abort, settled: Promise.resolve({ kind: 'loading' }) };
  load.settled = inTurn(abort.signal, () => fetchPicture(source, abort.signal, transfer)).then((state) => {
    if (loads.get(source) === load) load.state = state;
    else if (state.kind === 'shown') URL.revokeObjectURL(state.address);
    return state;
  });
  loads.set(source, load);
  while (loads.size > KEPT) forget(loads.keys().next().value!);
  return load.settled;
}

/** Forgets every load, cancelling those under way (for tests). */
export function forgetPictures(): void {
  for (const source of [...loads.keys()]) forget(source);
}
