// Whether this profile has closed the getting-started guide once.
import { pageStorage, type KeyValueStorage } from '$lib/storage/stored-json';

export const GUIDE_SEEN_KEY = 'qel-guide-seen';

/** Seen when the key holds a non-empty text; a storage that refuses the read counts as not seen. */
export function guideSeen(storage: KeyValueStorage | null = pageStorage()): boolean {
  try {
    return Boolean(storage?.getItem(GUIDE_SEEN_KEY));
  } catch {
    return false;
  }
}

/** Records that the guide was closed; a storage that refuses the write changes nothing else. */
export function markGuideSeen(storage: KeyValueStorage | null = pageStorage()): void {
  try {
    storage?.setItem(GUIDE_SEEN_KEY, '1');
  } catch {
    // The guide closes all the same; the next start shows it again.
  }
}
