// The Library's description boxes: per step type, a held-back write of the typed text into
// the diagram it was typed in, and that text while its write waits.
import type { DiagramElement } from '$lib/document/model-types';
import { setTaskTypeDescription } from '$lib/document/task-type-entries';
import { createPendingWrite, type Modeler, type PendingWrite } from '$lib/forms/pending-write';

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

function writerFor(root: DiagramElement, modeler: Modeler, stepType: string): PendingWrite<string> {
  return createPendingWrite<string>({
    element: root,
    modeler,
    // A command: the canvas reports it, which marks the document changed.
    write(rootElement, modeler, { description }) {
      const rootObject = rootElement.businessObject;
      if (rootObject) setTaskTypeDescription(rootObject, modeler.get('moddle'), modeler.get('modeling'), rootElement, stepType, description);
    }
  });
}

/** `modeler` gives the canvas's services, or null while there is no canvas. */
export function libraryDescriptions(modeler: () => Modeler | null): LibraryDescriptions {
  const boxes = new Map<string, Box>();
  const shownRoot = (): DiagramElement | undefined => modeler()?.get('canvas')?.getRootElement() ?? undefined;

  return {
    typed(stepType, text) {
      const editor = modeler();
      const root = shownRoot();
      if (!editor || !root?.businessObject) return;
      let box = boxes.get(stepType);
      if (box?.root !== root) boxes.set(stepType, (box = { root, writer: writerFor(root, editor, stepType), text }));
      box.text = text;
      box.writer.edit('description', text);
    },
    pendingText(stepType) {
      const box = boxes.get(stepType);
      return box && box.root === shownRoot() && box.writer.isPending('description') ? box.text : undefined;
    },
    flush() {
      for (const box of boxes.values()) box.writer.flush();
    }
  };
}
