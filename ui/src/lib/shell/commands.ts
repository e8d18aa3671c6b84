// The shell's own commands.

import { invoke } from './ipc';

// The file path filed for this window, taken once.
export function getPendingFile(): Promise<string | null> {
  return invoke('get_pending_file');
}

// The document text filed for this window, taken once.
export function getPendingXml(): Promise<string | null> {
  return invoke('get_pending_xml');
}

// Records the file this window shows; null clears it.
export function setWindowFile(path: string | null): Promise<null> {
  return invoke('set_window_file', { path });
}

// Brings the window that shows the file to the front; false when no window shows it.
export function focusWindowOfFile(path: string): Promise<boolean> {
  return invoke('focus_window_of_file', { path });
}

// Claims the file for this window, in the same step as the check that no other window shows it;
// false when one does, and the file is then neither to be written nor shown here. The claim
// holds until this window shows the file (setWindowFile) or lets go of it.
export function claimWindowFile(path: string): Promise<boolean> {
  return invoke('claim_window_file', { path });
}

// Lets go of this window's claim of the file: the write or read it was claimed for failed.
export function releaseFileClaim(path: string): Promise<null> {
  return invoke('release_file_claim', { path });
}

export function openNewWindow(x: number, y: number): Promise<null> {
  return invoke('open_new_window', { x, y });
}

export function openFileInNewWindow(path: string, x: number, y: number): Promise<null> {
  return invoke('open_file_in_new_window', { path, x, y });
}

export function openXmlInNewWindow(xml: string, x: number, y: number): Promise<null> {
  return invoke('open_xml_in_new_window', { xml, x, y });
}

// The new version when one was downloaded, null when the program is up to date.
export function checkForUpdates(): Promise<string | null> {
  return invoke('check_for_updates');
}

// Null once every window has been asked to close, as for Quit: the update is installed and the
// program started anew when the last one has gone; a window that keeps its changes calls it off.
export function installUpdate(): Promise<null> {
  return invoke('install_update');
}
