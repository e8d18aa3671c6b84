// The guide's five steps, in order: what each caption says.
export const STEP_COUNT = 5;

export const CAPTIONS: readonly string[] = [
  'The more context you give each step — names, descriptions, rules — the better your AI outputs become.',
  'Click and drag a Group from the bar at the top onto the canvas. Groups keep related steps organised together.',
  'Drag a Rule into the group. Rules set constraints the AI must follow when generating outputs.',
  'Click the Rule to select it, then open the Properties panel (⌘\\) to give it a name and description.',
  'Save your workflow as a .qel file and paste it into any LLM or AI agent. The richer your diagram, the more precisely the AI can execute it.'
];

/** Where a key press moves the guide from `step`: another step, "close", or nowhere. */
export function stepAfterKey(step: number, key: string): number | 'close' | null {
  switch (key) {
    case 'ArrowRight':
      return step === STEP_COUNT ? 'close' : step + 1;
    case 'ArrowLeft':
      return step > 1 ? step - 1 : null;
    case 'Escape':
      return 'close';
    default:
      return null;
  }
}
