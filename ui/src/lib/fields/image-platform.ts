import { open } from '$lib/shell/dialog';
import { readFile } from '$lib/shell/fs';
import type { ImageFilePlatform } from './image-file';

/** The native open dialog and the file-read facility of the shell. */
export const shellImagePlatform: ImageFilePlatform = { open, readFile };
