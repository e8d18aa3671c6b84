// A panel of the page over the page's own canvas, as the page shows it: a real modeler fed into
// the page's stores, the built-in types registered once. After each test the pending edits are
// written, and the panel, the fake clock, the canvas and the selection go.
import { afterEach, beforeAll, vi } from 'vitest';
import { flushSync, type Component } from 'svelte';
import { flushPendingEdits } from '$lib/app/pending-edits';
import type { MountedCanvasEditor } from '$lib/canvas/canvas-editor';
import { pageCanvasBindings } from '$lib/canvas/page-bindings';
import { selectionStore } from '$lib/state/selection-store';
import { builtinTypes } from '$lib/types/builtin-types';
import { typeRegistry } from '$lib/types/type-registry';
import { openCanvasEditor } from '../canvas/editor-fixture';
import { render, warmUpModeler, WARM_UP_TIMEOUT } from './modeler-fixture';

/* eslint-disable @typescript-eslint/no-explicit-any */

export type Rendered = ReturnType<typeof render>;
export type PanelCanvas = MountedCanvasEditor & { element(id: string): any; bo(id: string): any };
type PanelProps = { visible: boolean; editor: MountedCanvasEditor };

/**
 * Sets up the hooks of a test file for `component`; `reset` runs after the rest of the clean-up.
 * `load` opens a document on a fresh canvas, `show` mounts the panel over it, `open` does both
 * with the diagram selected, as the page starts.
 */
export function panelOnCanvas<P extends PanelProps>(component: Component<P>, { reset }: { reset?: () => void } = {}) {
  beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
  // Each test makes a real modeler, which takes seconds on a busy machine.
  vi.setConfig({ testTimeout: 30_000 });
  beforeAll(() => typeRegistry.registerAll(builtinTypes), WARM_UP_TIMEOUT);

  let editor: PanelCanvas | undefined;
  let panel: Rendered | undefined;
  afterEach(() => {
    flushPendingEdits();
    panel?.unmount();
    panel = undefined;
    vi.useRealTimers();
    editor?.destroy();
    editor = undefined;
    selectionStore.clear();
    reset?.();
  });

  const page = {
    get editor(): PanelCanvas {
      if (!editor) throw new Error('no document loaded');
      return editor;
    },
    get panel(): Rendered {
      if (!panel) throw new Error('no panel shown');
      return panel;
    },
    async load(xml: string): Promise<PanelCanvas> {
      const opened = openCanvasEditor(pageCanvasBindings);
      const get = opened.getService;
      editor = Object.assign(opened, {
        element: (id: string) => get('elementRegistry').get(id),
        bo: (id: string) => get('elementRegistry').get(id).businessObject
      });
      await opened.importXml(xml);
      return editor;
    },
    /** Mounts the panel (again, if shown) over the loaded document. */
    show(props: Partial<P> = {}): Rendered {
      panel?.unmount();
      panel = render(component, { visible: true, editor: page.editor, ...props } as unknown as P);
      return panel;
    },
    async open(xml: string): Promise<Rendered> {
      await page.load(xml);
      selectionStore.setElement(page.editor.getService('canvas').getRootElement());
      return page.show();
    },
    select(id: string): void {
      page.editor.getService('selection').select(page.editor.element(id));
      flushSync();
    },
    /** The panel's input named `label`. */
    box: <E extends HTMLInputElement | HTMLTextAreaElement = HTMLInputElement>(label: string) =>
      page.panel.query<E>(`.panel-body [id="${label}"]`)!
  };
  return page;
}
