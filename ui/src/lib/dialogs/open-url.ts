// What the Open by URL dialog does with an address: check it, point a code-hosting file page at
// the file's raw content, fetch the text and judge whether it can be a document.
import { decodeDocument, type Replacements } from '$lib/document/document-text';
import { downloadAddress, failureReason, type DownloadFailure, type Transfer } from '$lib/shell/address-download';

/** The code-hosting service whose file pages are rewritten, and the host of their raw content. */
export interface CodeHosting {
  host: string;
  rawHost: string;
}

export const DEFAULT_CODE_HOSTING: CodeHosting = { host: 'github.com', rawHost: 'raw.githubusercontent.com' };

export const FALLBACK_NAME = 'diagram.qel';

/** The message for an address typed in, or null when it may be fetched. */
export function addressError(address: string): string | null {
  if (address === '') return 'Please enter a URL.';
  if (!/^https?:\/\//i.test(address)) return 'URL must start with http:// or https://';
  return null;
}

function parse(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

// /owner/repo/blob/branch/rest, the rest at least one character and possibly more segments.
const FILE_PAGE = /^\/([^/]+)\/([^/]+)\/blob\/([^/]+)\/(.+)$/;

/** The address to fetch: a file page on the code-hosting host becomes its raw content's address. */
export function rawContentAddress(address: string, hosting: CodeHosting): string {
  const url = parse(address);
  if (!url || url.hostname !== hosting.host) return address;
  const page = FILE_PAGE.exec(url.pathname);
  if (!page) return address;
  const [, owner, repository, branch, rest] = page;
  return `https://${hosting.rawHost}/${owner}/${repository}/refs/heads/${branch}/${rest}`;
}

/** The document's name: the address's last non-empty path segment, escapes kept. */
export function documentName(address: string): string {
  const url = parse(address);
  const segments = url?.pathname.split('/').filter((segment) => segment !== '') ?? [];
  return segments.at(-1) ?? FALLBACK_NAME;
}

export type Download = { ok: true; text: string; name: string; replaced: Replacements | null } | { ok: false; error: string };

export const tooLargeMessage = (limit: number) =>
  `The file is larger than ${Math.floor(limit / (1024 * 1024))} MiB, more than a document can hold.`;

function thrownMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Why a download brought no document, in the dialog's words. */
export function downloadFailureMessage(failure: DownloadFailure): string {
  if (failure.failure === 'status') return `Download failed: ${failure.status} ${failure.statusText}`;
  if (failure.failure === 'too_large') return tooLargeMessage(failure.limit);
  return `Could not fetch URL: ${failureReason(failure)}`;
}

export interface DownloadOptions {
  signal?: AbortSignal;
  transfer?: Transfer;
}

/**
 * Downloads what the address names, through the shell (its size cap, redirect and scheme rules),
 * and checks that it looks like a document, decoded as it declares. The signal cancels the
 * download.
 */
export async function download(address: string, hosting: CodeHosting, options: DownloadOptions = {}): Promise<Download> {
  const { signal, transfer = downloadAddress } = options;
  try {
    const answer = await transfer(rawContentAddress(address, hosting), { signal });
    if (!answer.ok) return { ok: false, error: downloadFailureMessage(answer.failure) };
    const { text, replaced } = decodeDocument(answer.bytes);
    // Looked up in place: the whole text is not copied to trim it.
    const first = text.search(/\S/);
    if (first < 0) return { ok: false, error: 'The URL returned an empty response.' };
    if (text[first] !== '<') return { ok: false, error: 'The URL does not appear to contain a diagram file.' };
    return { ok: true, text, name: documentName(address), replaced };
  } catch (error) {
    return { ok: false, error: `Could not fetch URL: ${thrownMessage(error)}` };
  }
}
