// What the Open by URL dialog does with an address: check it, point a code-hosting file page at
// the file's raw content, fetch the text and judge whether it can be a document.
import { decodeDocument, type Replacements } from '$lib/document/document-text';
import { readCappedBody } from '$lib/shell/capped-body';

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

/** The most the shell takes in one request, and so the largest document a window can hand on or save. */
export const DOWNLOAD_LIMIT = 256 * 1024 * 1024;

export const tooLargeMessage = (limit: number) =>
  `The file is larger than ${Math.floor(limit / (1024 * 1024))} MiB, more than a document can hold.`;

function thrownMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export interface DownloadOptions {
  signal?: AbortSignal;
  fetch?: typeof fetch;
  limit?: number;
}

/**
 * Fetches what the address names and checks that it looks like a document, decoded as it
 * declares. The signal aborts the download; an abort gives the error of the aborted fetch.
 */
export async function download(address: string, hosting: CodeHosting, options: DownloadOptions = {}): Promise<Download> {
  const { signal, limit = DOWNLOAD_LIMIT } = options;
  const fetchWith = options.fetch ?? ((input, init) => fetch(input, init));
  try {
    const response = await fetchWith(rawContentAddress(address, hosting), signal ? { signal } : undefined);
    if (!response.ok) return { ok: false, error: `Download failed: ${response.status} ${response.statusText}` };
    const bytes = await readCappedBody(response, limit);
    if (!bytes) return { ok: false, error: tooLargeMessage(limit) };
    const { text, replaced } = decodeDocument(bytes);
    // Looked up in place: the whole text is not copied to trim it.
    const first = text.search(/\S/);
    if (first < 0) return { ok: false, error: 'The URL returned an empty response.' };
    if (text[first] !== '<') return { ok: false, error: 'The URL does not appear to contain a diagram file.' };
    return { ok: true, text, name: documentName(address), replaced };
  } catch (error) {
    return { ok: false, error: `Could not fetch URL: ${thrownMessage(error)}` };
  }
}
