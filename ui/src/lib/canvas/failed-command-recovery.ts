// What the canvas does when a modelling command fails: it tells the user, and when the failed
// command could not be taken back cleanly, it shows the document again as it was at the last
// pause in editing, kept as text for that purpose a moment after each change (after an import,
// the text it read, which shows the same document and costs no writing). The text is made in
// slices, so that keeping it never holds the page on a large document. Until that is
// done, and for good if it cannot be done, no text is given for saving: a Save never writes a
// model that a failed command left inconsistent.
import { COMMAND_FAILED, ROLLBACK, type CommandFailure } from './command-rollback';

/* eslint-disable @typescript-eslint/no-explicit-any */

export interface RecoveryOptions {
  eventBus: any;
  /**
   * The document shown, as text; it may be made a piece at a time, and gives up (null) as soon
   * as `stale` says that the document changed since it began.
   */
  documentText(stale: () => boolean): Promise<string | null>;
  /** Shows the text; whether it could. */
  show(xml: string): Promise<boolean>;
  tell(message: string): void;
  /** How long after a change the document is kept as text. */
  delay?: number;
}

export interface Recovery {
  /** Whether the document can be saved, once a restore under way is over. */
  whole(): Promise<boolean>;
  cancel(): void;
}

const LAST = 0;

const reasonOf = (error: unknown) => (error instanceof Error && error.message ? error.message : String(error));

export function failedCommandText(error: unknown, outcome: 'reverted' | 'restored' | 'restored-earlier' | 'lost'): string {
  const what = {
    reverted: 'so the document was left as it was before it.',
    restored: 'and could not be taken back step by step, so the document was shown again as it was before it. Undo starts afresh from here.',
    'restored-earlier':
      'and could not be taken back step by step, so the document was shown again as it was a moment before it; the changes of the last second are gone. Undo starts afresh from here.',
    lost: 'and the document could not be put back as it was. Saving is off for this window, so that the file keeps what it holds; close the window without saving and open the file again.'
  }[outcome];
  return `The last change could not be made, ${what}\n\n${reasonOf(error)}`;
}

export function recoverFailedCommands({ eventBus, documentText, show, tell, delay = 1000 }: RecoveryOptions): Recovery {
  let kept: string | null = null;
  let current = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let restoring: Promise<boolean> = Promise.resolve(true);
  // Counts the document's changes, those taken back included: a copy under way when one comes
  // holds a document that is no longer shown, or one half changed.
  let changes = 0;

  async function keep(): Promise<void> {
    timer = undefined;
    const begun = changes;
    const stale = () => changes !== begun;
    const text = await documentText(stale).catch(() => null);
    if (text === null || stale()) return;
    kept = text;
    current = true;
  }

  function keepSoon(after: number): void {
    current = false;
    clearTimeout(timer);
    timer = setTimeout(keep, after);
  }

  // The text an import reads; heard last, so not when a listener gave the import another.
  let reading: string | null = null;
  eventBus.on('import.parse.start', LAST, ({ xml }: any) => {
    reading = typeof xml === 'string' ? xml : null;
  });
  eventBus.on('import.done', ({ error }: any) => {
    changes++;
    const text = reading;
    reading = null;
    if (error) return;
    if (text === null) return keepSoon(0);
    clearTimeout(timer);
    timer = undefined;
    kept = text;
    current = true;
  });
  eventBus.on('commandStack.changed', ({ trigger }: any) => {
    changes++;
    if (trigger !== ROLLBACK) keepSoon(delay);
  });
  eventBus.on(COMMAND_FAILED, ({ error, clean }: CommandFailure) => {
    changes++;
    if (clean) return tell(failedCommandText(error, 'reverted'));
    clearTimeout(timer);
    timer = undefined;
    const text = kept;
    const wasCurrent = current;
    restoring = (async () => {
      const shown = text !== null && (await show(text).catch(() => false));
      tell(failedCommandText(error, !shown ? 'lost' : wasCurrent ? 'restored' : 'restored-earlier'));
      return shown;
    })();
  });

  return {
    whole: () => restoring,
    cancel: () => clearTimeout(timer)
  };
}
