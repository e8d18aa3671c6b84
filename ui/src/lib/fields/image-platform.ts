import { open } from '$lib/shell/dialog';
import { readFileAtMost } from '$lib/shell/fs';
import type { ImageFilePlatform } from './image-file';

/** The native open dialog and the file-read facility of the shell. */
export const shellImagePlatform: ImageFilePlatform = { open, readFileAtMost };
