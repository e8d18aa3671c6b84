import { writable, type Readable } from 'svelte/store';
import type { DiagramElement } from '$lib/document/model-types';
import { stepTypeOf } from '$lib/document/step-type';

export interface SelectionState {
  /** The selected element; the root element when nothing is selected. */
  element: DiagramElement | null;
  /** The selected element's step type, empty when it has none. */
  stepType: string;
}

export interface SelectionStore extends Readable<SelectionState> {
  setElement(element: DiagramElement | null): void;
  setStepType(stepType: string): void;
  clear(): void;
}

export function createSelectionStore(): SelectionStore {
  const { subscribe, update } = writable<SelectionState>({ element: null, stepType: '' });
  return {
    subscribe,
    setElement: (element) =>
      update((s) => ({ ...s, element, stepType: stepTypeOf(element?.businessObject) })),
    setStepType: (stepType) => update((s) => ({ ...s, stepType })),
    clear: () => update((s) => ({ ...s, element: null, stepType: '' }))
  };
}

export const selectionStore = createSelectionStore();
