import { checkForUpdates, installUpdate } from '$lib/shell/commands';
import { ask, message } from '$lib/shell/dialog';
import { flushPendingEdits } from './pending-edits';

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// The relaunch question open in this window: the reply of a check and its "update:ready" (and
// every check that joined it) are answered by the one question.
let asking: Promise<void> | null = null;

/**
 * Asks whether to relaunch into the downloaded version; on "Relaunch" hands over to the
 * installer. While the question is open, asking again shows no second one.
 */
export function askToRelaunch(version: string): Promise<void> {
  if (!asking) asking = askOnce(version).finally(() => (asking = null));
  return asking;
}

async function askOnce(version: string): Promise<void> {
  const relaunch = await ask(
    `QEL Studio ${version} has been downloaded and is ready to install.\n\nRelaunch now to apply the update?`,
    { title: 'Update Ready', kind: 'info', okLabel: 'Relaunch', cancelLabel: 'Later' }
  );
  if (!relaunch) return;
  // What is being typed goes into the document, so that ending the program asks about it.
  flushPendingEdits();
  try {
    await installUpdate();
  } catch (error) {
    await message(`Failed to install update:\n\n${errorText(error)}`, { title: 'Update Error', kind: 'error' });
  }
}

export async function showUpdateCheckError(text: string): Promise<void> {
  await message(`Failed to check for updates:\n\n${text}`, { title: 'Update Error', kind: 'error' });
}

// The menu's check under way in this window, with what it shows: a pick meanwhile joins it.
let checking: Promise<void> | null = null;

/**
 * The menu's update check: the relaunch question, "up to date", or the error. A pick while
 * the check or what it shows is under way starts nothing more.
 */
export function checkForUpdatesFromMenu(): Promise<void> {
  if (!checking) checking = checkOnce().finally(() => (checking = null));
  return checking;
}

async function checkOnce(): Promise<void> {
  let version: string | null;
  try {
    version = await checkForUpdates();
  } catch (error) {
    await showUpdateCheckError(errorText(error));
    return;
  }
  if (typeof version === 'string' && version !== '') await askToRelaunch(version);
  else await message('QEL Studio is up to date.', { title: 'No Updates Available', kind: 'info' });
}

/** The update questions and messages, as the page's commands and the update events reach them. */
export interface UpdatePrompts {
  checkFromMenu(): void;
  askToRelaunch(version: string): void;
  showCheckError(text: string): void;
}

export const updatePrompts: UpdatePrompts = {
  checkFromMenu: checkForUpdatesFromMenu,
  askToRelaunch,
  showCheckError: showUpdateCheckError
};
