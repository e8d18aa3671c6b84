/** The program's version, compiled in from the one source the native build reads too. */
export const APP_VERSION: string = __APP_VERSION__;

const PRODUCT_TITLE = `QEL Studio ${APP_VERSION}`;

/** The text of the window's title bar for a document name as `windowTitle` gives it. */
export function windowTitleText(documentName: string): string {
  return documentName === 'Untitled' ? PRODUCT_TITLE : `${PRODUCT_TITLE} \u2014 ${documentName}`;
}
