// Every name the page shows for its document: in the title bar, the status bar, the close
// question and the recent files.

interface NamedDocument {
  filePath: string | null;
  displayName: string | null;
}

/** The text after the last "/", and of that the text after the last "\". */
export function baseName(path: string): string {
  const afterSlash = path.slice(path.lastIndexOf('/') + 1);
  return afterSlash.slice(afterSlash.lastIndexOf('\\') + 1);
}

/** The document's name: its display name, else its file's base name, else "Untitled". */
export function documentTitle({ displayName, filePath }: NamedDocument): string {
  if (displayName) return displayName;
  if (filePath) return baseName(filePath);
  return 'Untitled';
}

/** The whole file path, else the display name, else "Untitled". */
export function statusBarName({ filePath, displayName }: NamedDocument): string {
  return filePath || displayName || 'Untitled';
}

/** The file's base name, else "Untitled"; a display name is not used here. */
export function closeQuestionName({ filePath }: NamedDocument): string {
  return filePath ? baseName(filePath) : 'Untitled';
}
