// The canvas's tools, by the id the page knows them under, and the toolkit's call that starts
// each. The palette bar offers them; only the canvas knows which service answers.

export type CanvasTool = 'hand-tool' | 'lasso-tool' | 'space-tool' | 'connect-tool';

const TOOL_STARTS: Readonly<Record<CanvasTool, { service: string; method: string }>> = {
  'hand-tool': { service: 'handTool', method: 'activateHand' },
  'lasso-tool': { service: 'lassoTool', method: 'activateSelection' },
  'space-tool': { service: 'spaceTool', method: 'activateSelection' },
  'connect-tool': { service: 'globalConnect', method: 'start' }
};

/** Every tool, in the order the palette bar shows them. */
export const CANVAS_TOOLS = Object.keys(TOOL_STARTS) as CanvasTool[];

/* eslint-disable @typescript-eslint/no-explicit-any */

/** Starts `tool` from the press or click `event` through the toolkit's services that `find` gives. */
export function startCanvasTool(find: (name: string) => any, tool: CanvasTool, event: MouseEvent): void {
  const { service, method } = TOOL_STARTS[tool];
  find(service)?.[method]?.(event);
}
