// Settings of the page that are fixed at build time.

/** The text that explains the document format to AI models; every ready-made prompt points to it. */
export const MODEL_GUIDE_URL = 'https://qel.studio/llms.txt';
