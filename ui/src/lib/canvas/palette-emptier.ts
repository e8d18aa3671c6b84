/* eslint-disable @typescript-eslint/no-explicit-any */

/** Takes every entry out of the toolkit's palette; the page's own palette bar replaces it. */
export default class PaletteEmptier {
  static $inject = ['create', 'elementFactory', 'palette'];

  constructor(_create: unknown, _elementFactory: unknown, palette: any) {
    palette.registerProvider(this);
    // With no entries there is no tool to highlight; the toolkit's own update would fail on
    // every tool start and so cancel it.
    palette.updateToolHighlight = () => {};
  }

  getPaletteEntries() {
    return (entries: Record<string, unknown>) => {
      for (const key of Object.keys(entries)) delete entries[key];
      return entries;
    };
  }
}
