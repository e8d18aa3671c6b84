import { baseName } from '$lib/state/base-name';

interface NamedDocument {
  filePath: string | null;
  displayName: string | null;
}

/** The whole file path, else the display name, else "Untitled". */
export function statusBarName({ filePath, displayName }: NamedDocument): string {
  return filePath || displayName || 'Untitled';
}

/** The file's base name, else "Untitled"; a display name is not used here. */
export function closeQuestionName({ filePath }: NamedDocument): string {
  return filePath ? baseName(filePath) : 'Untitled';
}
