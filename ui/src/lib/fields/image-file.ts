// Turning a chosen image file into a data URI that carries the whole file.
import { rememberPicture } from './picture-urls';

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

/** The file as a data URI, made by the web view's own reader. */
function readOnPage(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Failed to read file'));
    reader.readAsDataURL(blob);
  });
}

// Encoding megabytes into base64 holds up the thread that does it; a worker does it instead,
// and the page only takes the finished text over.
const ENCODER = `onmessage = (event) => {
  try {
    postMessage({ uri: new FileReaderSync().readAsDataURL(event.data) });
  } catch (error) {
    postMessage({ error: (error && error.message) || 'Failed to read file' });
  }
};`;

function readInWorker(blob: Blob): Promise<string> {
  const source = URL.createObjectURL(new Blob([ENCODER], { type: 'text/javascript' }));
  const worker = new Worker(source);
  URL.revokeObjectURL(source);
  return new Promise<string>((resolve, reject) => {
    worker.onmessage = ({ data }: MessageEvent<{ uri?: string; error?: string }>) =>
      data.uri !== undefined ? resolve(data.uri) : reject(new Error(data.error));
    worker.onerror = (event) => {
      event.preventDefault();
      reject(new Error(event.message || 'Failed to read file'));
    };
    worker.postMessage(blob);
  }).finally(() => worker.terminate());
}

const readAsDataUri = (blob: Blob): Promise<string> =>
  typeof Worker === 'function' && typeof URL.createObjectURL === 'function' ? readInWorker(blob) : readOnPage(blob);

/** "data:", the media type, ";base64," and the file in standard base64. */
export async function dataUri(path: string, file: Blob | Uint8Array<ArrayBuffer>): Promise<string> {
  const blob = new Blob([file], { type: mediaTypeFor(path) });
  const uri = await readAsDataUri(blob);
  rememberPicture(uri, blob);
  return uri;
}

export interface ImageFilePlatform {
  /** The chosen path, null when the dialog was cancelled. */
  open(options: typeof IMAGE_DIALOG): Promise<string | null>;
  /** The file's bytes, or null when it holds more than `limit` bytes. */
  readFileAtMost(path: string, limit: number): Promise<Blob | null>;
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
    const file = await platform.readFileAtMost(path, IMAGE_LIMIT);
    if (!file) return { kind: 'failed', message: tooLargeImage(IMAGE_LIMIT) };
    return { kind: 'chosen', value: await dataUri(path, file) };
  } catch (error) {
    return { kind: 'failed', message: messageOf(error) };
  }
}

function messageOf(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message || 'Failed to read file';
}
