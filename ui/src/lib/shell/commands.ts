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

// Whether a window other than this one shows the file; it is then not to be written from here.
export function otherWindowShowsFile(path: string): Promise<boolean> {
  return invoke('other_window_shows_file', { path });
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

// On success the program ends and no answer comes.
export function installUpdate(): Promise<null> {
  return invoke('install_update');
}

export function getStartupArgs(): Promise<string[]> {
  return invoke('get_startup_args');
}
