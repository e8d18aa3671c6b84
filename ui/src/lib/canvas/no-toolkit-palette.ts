/* eslint-disable @typescript-eslint/no-explicit-any */

/**
 * Stands in for the toolkit's palette provider, so that the toolkit's palette has no provider:
 * it never gets an entry and never builds its container. The page's palette bar takes its place;
 * the tools stay reachable through it and through their keys.
 */
export default class NoToolkitPalette {
  static $inject = ['palette'];

  constructor(palette: any) {
    // With no palette there is no tool to highlight; the toolkit's own update would fail on
    // every tool start and so cancel it.
    palette.updateToolHighlight = () => {};
  }
}
