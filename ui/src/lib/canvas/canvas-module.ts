import ContextPadTrimmer from './context-pad-trimmer';
import PaletteEmptier from './palette-emptier';
import ShortLabelTextRenderer from './short-label-text';
import TaskRenderer from './task-renderer';
import TaskResizeRule from './task-resize-rule';
import type { TypeLookups } from '$lib/types/type-registry';

/** The canvas's own diagram module; the renderer reads types through `typeLookups`. */
export function canvasModule(lookups: TypeLookups) {
  return {
    __init__: ['customPalette', 'customRenderer', 'customContextPad', 'customRules'],
    customPalette: ['type', PaletteEmptier],
    customRenderer: ['type', TaskRenderer],
    customContextPad: ['type', ContextPadTrimmer],
    customRules: ['type', TaskResizeRule],
    typeLookups: ['value', lookups],
    textRenderer: ['type', ShortLabelTextRenderer]
  };
}
