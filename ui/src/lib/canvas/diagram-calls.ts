// The calls that panels, bars and forms make on the diagram, typed and never throwing: without a
// canvas (or without the service a call needs) a read gives nothing and an action does nothing.
// They are the one place outside the canvas's own modules that names the toolkit's services.
import type { DiagramElement, DocumentModeling, Moddle } from '$lib/document/model-types';
import { startCanvasTool, type CanvasTool } from './canvas-tools';
import { documentRootOf } from './document-root';
import { startPlacing, type PlaceableType, type PlaceOptions } from './place-type';

/* eslint-disable @typescript-eslint/no-explicit-any */

/** What writes the document: each `modeling` call is one undoable command; `moddle` makes model objects. */
export interface DocumentWriters {
  modeling: DocumentModeling;
  moddle: Moddle;
}

/**
 * What changed the document: a command, its undo or redo ("command"); an import ("import");
 * the canvas showing another root, such as the plane of a collapsed sub-process ("root").
 */
export type DocumentChange = 'command' | 'import' | 'root';

export interface DiagramCalls {
  /** Every element of the diagram shown, labels and roots included. */
  elements(): DiagramElement[];
  /** The element the canvas shows under `id`. */
  element(id: string): DiagramElement | undefined;
  /** The root the canvas shows: the process, the collaboration or a drilled-into plane. */
  rootElement(): DiagramElement | undefined;
  /** Every root of the document, one per plane. */
  rootElements(): DiagramElement[];
  /** The root that holds the document's metadata, whichever plane is shown. */
  documentRoot(): DiagramElement | undefined;
  /** Whether `element` is the one the canvas shows under its id, not a shape of an older diagram. */
  shows(element: DiagramElement): boolean;
  writers(): DocumentWriters | undefined;
  /** Selects `element` and scrolls it into view. */
  reveal(element: DiagramElement): void;
  /** Starts a tool of the canvas from the press or click `event`. */
  startTool(tool: CanvasTool, event: MouseEvent): void;
  /**
   * Starts placing `type` from the press `event`, which is prevented; returns whether the
   * toolkit's create interaction took over.
   */
  place(type: PlaceableType, event: MouseEvent, options?: PlaceOptions): boolean;
  /**
   * Calls `listener` after every change of the document, with the elements that a command, its
   * undo or redo changed (removed ones included); returns the call that stops it.
   */
  followDocument(listener: (change: DocumentChange, changed: readonly DiagramElement[]) => void): () => void;
}

type ServiceLookup = (name: string) => any;

/** The typed calls over `getService`; a service the toolkit does not have counts as none. */
export function diagramCalls(getService: ServiceLookup): DiagramCalls {
  const find = (name: string): any => {
    try {
      return getService(name) ?? undefined;
    } catch {
      return undefined;
    }
  };
  const attempt = <T>(call: () => T, otherwise: T): T => {
    try {
      return call() ?? otherwise;
    } catch {
      return otherwise;
    }
  };
  const writers = (): DocumentWriters | undefined => {
    const modeling = find('modeling');
    const moddle = find('moddle');
    return modeling && moddle ? { modeling, moddle } : undefined;
  };

  return {
    elements: () => attempt(() => [...find('elementRegistry').getAll()], []),
    element: (id) => attempt(() => find('elementRegistry').get(id), undefined),
    rootElement: () => attempt(() => find('canvas').getRootElement(), undefined),
    rootElements: () => attempt(() => [...find('canvas').getRootElements()], []),
    documentRoot: () => attempt(() => documentRootOf(find('canvas').getRootElements(), find('canvas').getRootElement()), undefined),
    shows: (element) => attempt(() => find('elementRegistry').get(element.id) === element, false),
    writers,
    reveal(element) {
      attempt(() => find('selection').select(element), undefined);
      attempt(() => find('canvas').scrollToElement(element), undefined);
    },
    startTool(tool, event) {
      attempt(() => startCanvasTool(find, tool, event), undefined);
    },
    place: (type, event, options) => startPlacing(find, type, event, options),
    followDocument(listener) {
      const eventBus = find('eventBus');
      let importing = false;
      // The toolkit reports what a command changed just before it reports the command.
      let changed = new Set<DiagramElement>();
      const commandDone = () => {
        const elements = [...changed];
        changed = new Set();
        listener('command', elements);
      };
      // Each returns nothing: the toolkit takes a listener's result as the event's (a text to
      // import instead, say) and stops telling later listeners.
      const listeners: [string, (event?: any) => void][] = [
        ['elements.changed', (event) => void (event?.elements ?? []).forEach((element: DiagramElement) => changed.add(element))],
        ['commandStack.changed', () => void commandDone()],
        ['import.parse.start', () => void (importing = true)],
        ['import.done', () => void ((importing = false), (changed = new Set()), listener('import', []))],
        // An import sets the root on its way; its end is reported once.
        ['root.set', () => void (importing || listener('root', []))]
      ];
      const each = (method: 'on' | 'off') => attempt(() => listeners.forEach(([event, call]) => eventBus[method](event, call)), undefined);
      each('on');
      return () => each('off');
    }
  };
}
