// Turning a chosen image file into a data URI that carries the whole file.

const MEDIA_TYPES: Record<string, string> = {
  svg: 'image/svg+xml',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  bmp: 'image/bmp',
  ico: 'image/x-icon'
};

export const IMAGE_DIALOG = {
  title: 'Choose Image',
  filters: [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'ico'] }]
};

/** The media type by the text after the path's last ".", in any case; "image/png" for the rest. */
export function mediaTypeFor(path: string): string {
  const dot = path.lastIndexOf('.');
  const extension = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  return Object.hasOwn(MEDIA_TYPES, extension) ? MEDIA_TYPES[extension] : 'image/png';
}

const SLICE = 8192;

/** Standard base64, built from slices so that no conversion step grows with the file. */
export function toBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += SLICE) {
    parts.push(String.fromCharCode(...bytes.subarray(i, i + SLICE)));
  }
  return btoa(parts.join(''));
}

export function dataUri(path: string, bytes: Uint8Array): string {
  return `data:${mediaTypeFor(path)};base64,${toBase64(bytes)}`;
}

export interface ImageFilePlatform {
  /** The chosen path, null when the dialog was cancelled. */
  open(options: typeof IMAGE_DIALOG): Promise<string | null>;
  readFile(path: string): Promise<Uint8Array>;
}

export type ImageChoice = { kind: 'cancelled' } | { kind: 'chosen'; value: string } | { kind: 'failed'; message: string };

/** Reads the file the user picks; `reading` is told once the dialog came back with a path. */
export async function chooseImageFile(platform: ImageFilePlatform, reading: () => void): Promise<ImageChoice> {
  let path: string | null;
  try {
    path = await platform.open(IMAGE_DIALOG);
  } catch (error) {
    return { kind: 'failed', message: messageOf(error) };
  }
  if (!path) return { kind: 'cancelled' };
  reading();
  try {
    return { kind: 'chosen', value: dataUri(path, await platform.readFile(path)) };
  } catch (error) {
    return { kind: 'failed', message: messageOf(error) };
  }
}

function messageOf(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message || 'Failed to read file';
}
