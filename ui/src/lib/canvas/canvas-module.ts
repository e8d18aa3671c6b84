import CommandRollback from './command-rollback';
import ConnectionPadPlace from './connection-pad-place';
import ContextPadTrimmer from './context-pad-trimmer';
import { definitionsNameModule } from './definitions-name';
import ImportFit from './import-fit';
import LabelBeforeCommands from './label-before-commands';
import LabelTyping from './label-typing';
import NoToolkitPalette from './no-toolkit-palette';
import PressWithoutTextSelection from './press-without-text-selection';
import ShortLabelTextRenderer from './short-label-text';
import TaskLookRefresh from './task-look-refresh';
import TaskRenderer from './task-renderer';
import TaskResizeRule from './task-resize-rule';
import UndrawnLayoutKeeper from './undrawn-layout-keeper';
import UnpooledFlowElements from './unpooled-flow-elements';
import type { TypeLookups } from '$lib/types/type-registry';

/** The canvas's own diagram module; the renderer reads types through `typeLookups`. */
export function canvasModule(lookups: TypeLookups) {
  return {
    __depends__: [definitionsNameModule],
    __init__: ['commandRollback', 'customRenderer', 'customContextPad', 'customRules', 'importFit', 'undrawnLayoutKeeper', 'taskLookRefresh', 'unpooledFlowElements', 'labelTyping', 'labelBeforeCommands', 'connectionPadPlace', 'pressWithoutTextSelection'],
    commandRollback: ['type', CommandRollback],
    // Under the toolkit's own name, in place of its provider.
    paletteProvider: ['type', NoToolkitPalette],
    customRenderer: ['type', TaskRenderer],
    customContextPad: ['type', ContextPadTrimmer],
    connectionPadPlace: ['type', ConnectionPadPlace],
    customRules: ['type', TaskResizeRule],
    importFit: ['type', ImportFit],
    undrawnLayoutKeeper: ['type', UndrawnLayoutKeeper],
    taskLookRefresh: ['type', TaskLookRefresh],
    unpooledFlowElements: ['type', UnpooledFlowElements],
    labelTyping: ['type', LabelTyping],
    labelBeforeCommands: ['type', LabelBeforeCommands],
    pressWithoutTextSelection: ['type', PressWithoutTextSelection],
    typeLookups: ['value', lookups],
    textRenderer: ['type', ShortLabelTextRenderer]
  };
}
