import { stepTypeOf } from '$lib/document/step-type';
import type { CanvasBindings, EntryDiagram } from './canvas-bindings';
import { canvasModule } from './canvas-module';
import CheckedModeler from './checked-modeler';
import { chooseDiagram } from './drawable-check';
import { diagramCalls, type DiagramCalls } from './diagram-calls';
import { documentTextInSlices } from './document-text-in-slices';
import { documentRootOf } from './document-root';
import { COMMAND_FAILED, ROLLBACK, type CommandFailure } from './command-rollback';
import { createEntryUpkeep } from './entry-upkeep';
import { recoverFailedCommands } from './failed-command-recovery';
import { fitUnlessFitted } from './import-fit';
import { importProblem, undrawnElements } from './import-problems';
import { followWorkInFlight } from './work-in-flight';

/* eslint-disable @typescript-eslint/no-explicit-any */

export interface ImportResult {
  /** False when the toolkit could not read or draw the text; the caller keeps its state then. */
  imported: boolean;
  /** The import brought the document's task-type entries in line, as one command. */
  migrated: boolean;
  /** When nothing was imported: what is wrong with the text, in words for the user. */
  problem?: string;
  /** Elements that the document holds and keeps but that could not be drawn, each named. */
  undrawn?: string[];
}

/**
 * The canvas's handle for the page: `EditorCanvas` hands it to the page, which passes it to the
 * panels, bars and forms as their `editor` property. They reach the diagram through its typed
 * calls; the toolkit's services are not theirs to reach.
 */
export interface CanvasEditor extends DiagramCalls {
  importXml(xml: string): Promise<ImportResult>;
  /** Null when the text is a document the canvas would draw, else what is wrong with it; nothing shown changes. */
  whyNotShown(xml: string): Promise<string | null>;
  getXml(): Promise<string | null>;
  undo(): void;
  redo(): void;
  /** Takes back what was just typed in the open label editor; false when there is nothing. */
  undoTyping(): boolean;
  /** Puts back what `undoTyping` took back; false when there is nothing. */
  redoTyping(): boolean;
  zoomIn(): void;
  zoomOut(): void;
  fitViewport(): void;
  /** Whether the canvas's own key bindings already acted on this press. */
  handledKey(event: KeyboardEvent): boolean;
}

/** The handle with the toolkit's services as well: for tests and automation, never for a panel. */
export interface InspectableCanvasEditor extends CanvasEditor {
  getService<T = any>(name: string): T;
}

export interface MountedCanvasEditor extends InspectableCanvasEditor {
  destroy(): void;
}

const ZOOM_STEP = 0.3;
const TOP_LEFT = { x: 0, y: 0 };
const NO_CANVAS = 'There is no canvas to show it on.';
const NOTHING_IMPORTED: ImportResult = { imported: false, migrated: false, problem: NO_CANVAS };

/** The editor before the canvas exists: nothing is imported, no XML, nothing else happens. */
export const detachedEditor: CanvasEditor = {
  importXml: async () => NOTHING_IMPORTED,
  whyNotShown: async () => NO_CANVAS,
  getXml: async () => null,
  undo() {},
  redo() {},
  undoTyping: () => false,
  redoTyping: () => false,
  zoomIn() {},
  zoomOut() {},
  fitViewport() {},
  handledKey: () => false,
  ...diagramCalls(() => undefined)
};

/** The detached editor as automation sees it: no service either. */
export const detachedInspectableEditor: InspectableCanvasEditor = { ...detachedEditor, getService: () => undefined as any };

/** The mounted canvas's handle for the page: its calls without the services and without `destroy`. */
export function pageHandleOf(mounted: MountedCanvasEditor): CanvasEditor {
  const { getService: _services, destroy: _destroy, ...handle } = mounted;
  return handle;
}

export function createCanvasEditor(container: HTMLElement, bindings: CanvasBindings): MountedCanvasEditor {
  const { lookups, entries, selection, document: documentState } = bindings;
  const modeler: any = new CheckedModeler({
    container,
    additionalModules: [canvasModule(lookups)],
    moddleExtensions: bindings.moddleExtensions
  });
  const get = (name: string): any => modeler.get(name);
  const canvas = get('canvas');
  const eventBus = get('eventBus');
  const rootElement = (): any => canvas.getRootElement();
  const documentRoot = (): any => documentRootOf(canvas.getRootElements(), rootElement());

  /** The diagram the task-type entries are kept in, read when the work runs. */
  function entryDiagram(): EntryDiagram | undefined {
    const root = documentRoot();
    if (!root?.businessObject) return undefined;
    return { rootElement: root, moddle: get('moddle'), modeling: get('modeling'), elementRegistry: get('elementRegistry'), lookups };
  }

  function syncEntries(): boolean {
    const diagram = entryDiagram();
    return diagram ? entries.syncTaskTypeEntries(diagram) : false;
  }

  const upkeep = createEntryUpkeep({
    entries,
    diagram: entryDiagram,
    onChange: () => documentState.markDirty(),
    // A command during a drag would cancel it: the create interaction gives up on any change.
    isPaused: () => get('directEditing').isActive() || get('dragging').context() != null
  });

  const stopWorkInFlight = followWorkInFlight(get);
  eventBus.on('directEditing.activate', () => {
    const editable = container.querySelector('.djs-direct-editing-content');
    editable?.setAttribute('autocorrect', 'off');
    editable?.setAttribute('autocapitalize', 'off');
    editable?.setAttribute('spellcheck', 'false');
  });
  eventBus.on('selection.changed', ({ newSelection }: any) => {
    selection.setElement(newSelection[0] ?? rootElement());
  });
  eventBus.on('commandStack.changed', ({ trigger }: any) => {
    selection.setStepType(stepTypeOf((get('selection').get()[0] ?? rootElement())?.businessObject));
    // A failed command taken back step by step leaves the document as it was, changed or not.
    if (trigger !== ROLLBACK) documentState.markDirty();
  });
  eventBus.on(COMMAND_FAILED, ({ clean }: CommandFailure) => {
    if (!clean) documentState.markDirty();
  });
  eventBus.on('shape.added', ({ element }: any) => upkeep.added(element));
  // A task placed by a command gets its entry inside that command, so that one undo takes back
  // the placement and one redo brings it back. What an undo or redo adds or removes is replayed
  // by the steps it undoes or redoes; entries it leaves behind go at the next sync.
  eventBus.on('commandStack.shape.create.postExecuted', ({ context }: any) => upkeep.addedNow(context.shape));
  eventBus.on('commandStack.changed', ({ trigger }: any) => {
    if (trigger === 'undo' || trigger === 'redo') upkeep.cancel();
  });
  eventBus.on('shape.removed', ({ element }: any) => upkeep.removed(element));
  eventBus.on(['directEditing.complete', 'directEditing.cancel', 'drag.cleanup'], () => upkeep.resume());

  async function importXml(xml: string): Promise<ImportResult> {
    let warnings: unknown[];
    try {
      ({ warnings } = await modeler.importXML(xml));
    } catch (error) {
      console.error('Failed to import XML:', error);
      return { imported: false, migrated: false, problem: importProblem(error) };
    }
    const undrawn = undrawnElements(warnings);
    try {
      fitUnlessFitted(canvas);
      return { imported: true, migrated: syncEntries(), undrawn };
    } catch (error) {
      console.error('Failed to import XML:', error);
      return { imported: true, migrated: false, undrawn };
    }
  }

  const recovery = recoverFailedCommands({
    eventBus,
    documentText: (stale) => documentTextInSlices(modeler.getDefinitions(), { stale }),
    show: async (xml) => (await importXml(xml)).imported,
    tell: (message) => documentState.commandFailed?.(message)
  });

  return {
    importXml,

    async whyNotShown(xml) {
      try {
        const { rootElement: definitions } = await get('moddle').fromXML(xml, 'bpmn:Definitions');
        const { refusal } = chooseDiagram(definitions);
        return refusal ? importProblem(new Error(refusal)) : null;
      } catch (error) {
        return importProblem(error);
      }
    },

    async getXml() {
      if (!(await recovery.whole())) return null;
      syncEntries();
      const { xml } = await modeler.saveXML({ format: true });
      return xml ?? null;
    },

    undo: () => get('commandStack').undo(),
    redo: () => get('commandStack').redo(),
    undoTyping: () => get('labelTyping').undo(),
    redoTyping: () => get('labelTyping').redo(),
    zoomIn: () => get('zoomScroll').zoom(ZOOM_STEP, TOP_LEFT),
    zoomOut: () => get('zoomScroll').zoom(-ZOOM_STEP, TOP_LEFT),
    fitViewport: () => canvas.zoom('fit-viewport', 'auto'),
    getService: get,
    ...diagramCalls(get),
    handledKey: (event) => event.defaultPrevented && event.target instanceof Node && container.contains(event.target),

    destroy() {
      stopWorkInFlight();
      upkeep.cancel();
      recovery.cancel();
      modeler.destroy();
    }
  };
}
