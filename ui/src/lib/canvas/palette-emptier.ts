/* eslint-disable @typescript-eslint/no-explicit-any */

/** Takes every entry out of the toolkit's palette; the page's own palette bar replaces it. */
export default class PaletteEmptier {
  static $inject = ['create', 'elementFactory', 'palette'];

  constructor(_create: unknown, _elementFactory: unknown, palette: any) {
    palette.registerProvider(this);
  }

  getPaletteEntries() {
    return (entries: Record<string, unknown>) => {
      for (const key of Object.keys(entries)) delete entries[key];
      return entries;
    };
  }
}
