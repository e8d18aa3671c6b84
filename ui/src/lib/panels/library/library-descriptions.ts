// The Library's description boxes: per step type, a held-back write of the typed text into
// the diagram it was typed in, and that text while its write waits.
import type { DiagramCalls } from '$lib/canvas/diagram-calls';
import type { DiagramElement } from '$lib/document/model-types';
import { setTaskTypeDescription } from '$lib/document/task-type-entries';
import { createPendingWrite, type PendingWrite, type WriteTarget } from '$lib/forms/pending-write';

/** The canvas as the boxes need it: the root that holds the entries, and what writes into it. */
export type DescriptionTarget = WriteTarget & Pick<DiagramCalls, 'documentRoot'>;

export interface LibraryDescriptions {
  /** Text typed for `stepType`: written into the diagram shown now, once the user pauses. */
  typed(stepType: string, text: string): void;
  /** The text typed for `stepType` in the diagram shown whose write still waits, else undefined. */
  pendingText(stepType: string): string | undefined;
  /** Writes every waiting text now. */
  flush(): void;
}

interface Box {
  root: DiagramElement;
  writer: PendingWrite<string>;
  text: string;
}

function writerFor(root: DiagramElement, editor: WriteTarget, stepType: string): PendingWrite<string> {
  return createPendingWrite<string>({
    element: root,
    editor,
    // A command: the canvas reports it, which marks the document changed.
    write(rootElement, { moddle, modeling }, { description }) {
      const rootObject = rootElement.businessObject;
      if (rootObject) setTaskTypeDescription(rootObject, moddle, modeling, rootElement, stepType, description);
    }
  });
}

/** `canvas` gives the canvas the boxes write into now. */
export function libraryDescriptions(canvas: () => DescriptionTarget): LibraryDescriptions {
  const boxes = new Map<string, Box>();
  const entriesRoot = (): DiagramElement | undefined => canvas().documentRoot();

  return {
    typed(stepType, text) {
      const editor = canvas();
      const root = entriesRoot();
      if (!root?.businessObject) return;
      let box = boxes.get(stepType);
      if (box?.root !== root) boxes.set(stepType, (box = { root, writer: writerFor(root, editor, stepType), text }));
      box.text = text;
      box.writer.edit('description', text);
    },
    pendingText(stepType) {
      const box = boxes.get(stepType);
      return box && box.root === entriesRoot() && box.writer.isPending('description') ? box.text : undefined;
    },
    flush() {
      for (const box of boxes.values()) box.writer.flush();
    }
  };
}
