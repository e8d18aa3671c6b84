// What the page tells the user when a file cannot be read or written, or holds no diagram: the
// file's name, what happened, and what the user can do. The reason is the shell's own text.
import { message } from '$lib/shell/dialog';
import type { Replacements } from '$lib/document/document-text';
import { baseName } from '$lib/state/document-names';

export interface FailureMessage {
  title: string;
  message: string;
  /** An error unless said otherwise. */
  kind?: 'warning';
}

export function reasonOf(error: unknown): string {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return text || 'No reason was given.';
}

/** Shown in the Open by URL dialog, which stays open. */
export const DOWNLOAD_NOT_A_DIAGRAM = 'The downloaded file holds no diagram that can be shown. Check the address.';

export function openFailed(path: string, error: unknown): FailureMessage {
  return { title: 'Open Failed', message: `"${baseName(path)}" could not be opened.\n\n${reasonOf(error)}` };
}

/** The text is no document that the canvas can show; `problem` says what is wrong with it. */
export function notADiagram(path: string | null, problem: string): FailureMessage {
  const name = path ? `"${baseName(path)}"` : 'The document';
  return { title: 'Open Failed', message: `${name} could not be opened.\n\n${problem}` };
}

export function saveFailed(path: string, error: unknown): FailureMessage {
  return {
    title: 'Save Failed',
    message: `"${baseName(path)}" could not be saved.\n\n${reasonOf(error)}\n\nYour changes are kept here. Try Save As… to save them elsewhere.`
  };
}

/** The document could not be turned into its text: nothing is written and nothing counts as saved. */
export function notWritable(path: string | null, error: unknown): FailureMessage {
  const name = path ? `"${baseName(path)}"` : 'The document';
  return {
    title: 'Save Failed',
    message: `${name} could not be saved: the document could not be written as XML.\n\n${reasonOf(error)}\n\nNothing was written, and your changes are kept here.`
  };
}

/** Save As onto a file that another window shows: that window's copy would be overwritten. */
export function shownElsewhere(path: string): FailureMessage {
  return {
    title: 'Save Failed',
    message: `"${baseName(path)}" could not be saved: it is open in another window.\n\nYour changes are kept here. Choose another name, or close that window and save again.`
  };
}

/**
 * Bytes of an opened document that are not text in its encoding were replaced; said once as it
 * opens, because the next Save would make the loss permanent without a word.
 */
export function charactersReplaced(name: string, { count, line }: Replacements): FailureMessage {
  const what = count === 1 ? '1 byte sequence that is not valid text was' : `${count} byte sequences that are not valid text were`;
  return {
    title: 'Characters Replaced',
    kind: 'warning',
    message: `"${name}": ${what} replaced with "\uFFFD" (the first in line ${line}). Everything else reads as written.\n\nSaving keeps "\uFFFD" in place of those bytes. To keep the file as it is, close it without saving.`
  };
}

/**
 * Characters that XML cannot hold (control characters, references to them, lone surrogates) were
 * read; said as the document opens, because a Save writes "\uFFFD" in their place.
 */
export function charactersUnwritable(name: string, { count, line }: Replacements): FailureMessage {
  const what = count === 1 ? '1 character that XML cannot hold' : `${count} characters that XML cannot hold`;
  return {
    title: 'Characters Replaced',
    kind: 'warning',
    message: `"${name}": ${what} (a control character, or a reference to one) ${count === 1 ? 'is' : 'are'} in the text (the first in line ${line}).\n\nSaving writes "\uFFFD" in ${count === 1 ? 'its place' : 'their places'}. To keep the file as it is, close it without saving.`
  };
}

/** Elements that the document holds but the canvas could not draw; saving keeps them in the file. */
export function notAllDrawn(name: string, undrawn: readonly string[]): FailureMessage {
  const SHOWN = 10;
  const listed = undrawn.slice(0, SHOWN).map((element) => `• ${element}`);
  if (undrawn.length > SHOWN) listed.push(`… and ${undrawn.length - SHOWN} more`);
  const what = undrawn.length === 1 ? '1 element is' : `${undrawn.length} elements are`;
  return {
    title: 'Not Everything Drawn',
    kind: 'warning',
    message: `"${name}": ${what} in the file but could not be drawn:\n${listed.join('\n')}\n\nSaving keeps ${undrawn.length === 1 ? 'it' : 'them'} in the file.`
  };
}

/** Shows the message in a native box; a box that cannot be shown is dropped. */
export async function showFailure(failure: FailureMessage): Promise<void> {
  await message(failure.message, { title: failure.title, kind: failure.kind ?? 'error' }).catch(() => {});
}
