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

/**
 * The largest picture the field takes. A picture is carried in the document as base64, a third
 * larger, and the document must stay well within what one Save can write.
 */
export const IMAGE_LIMIT = 16 * 1024 * 1024;

export const tooLargeImage = (limit: number) =>
  `This picture is larger than ${Math.floor(limit / (1024 * 1024))} MiB. Choose a smaller one.`;

const SLICE = 8192;
// Bytes encoded between two pauses: a multiple of 3, so that the parts join without padding.
const STRETCH = 3 * SLICE * 32;

/** Gives the page back its turn: pending input and painting run before the encoding goes on. */
export const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function base64Of(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += SLICE) binary += String.fromCharCode(...bytes.subarray(i, i + SLICE));
  return btoa(binary);
}

/**
 * Standard base64, built from slices so that no conversion step grows with the file, with a
 * pause after each stretch so that a large picture does not stop the page.
 */
export async function toBase64(bytes: Uint8Array, pause: () => Promise<void> = nextTurn): Promise<string> {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += STRETCH) {
    if (i > 0) await pause();
    parts.push(base64Of(bytes.subarray(i, i + STRETCH)));
  }
  return parts.join('');
}

export async function dataUri(path: string, bytes: Uint8Array, pause?: () => Promise<void>): Promise<string> {
  return `data:${mediaTypeFor(path)};base64,${await toBase64(bytes, pause)}`;
}

export interface ImageFilePlatform {
  /** The chosen path, null when the dialog was cancelled. */
  open(options: typeof IMAGE_DIALOG): Promise<string | null>;
  /** The file's bytes, or null when it holds more than `limit` bytes. */
  readFileAtMost(path: string, limit: number): Promise<Uint8Array | null>;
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
    const bytes = await platform.readFileAtMost(path, IMAGE_LIMIT);
    if (!bytes) return { kind: 'failed', message: tooLargeImage(IMAGE_LIMIT) };
    return { kind: 'chosen', value: await dataUri(path, bytes) };
  } catch (error) {
    return { kind: 'failed', message: messageOf(error) };
  }
}

function messageOf(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message || 'Failed to read file';
}
