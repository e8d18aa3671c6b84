// The palette bar's data: its tools, the icon-font glyph of each type, and the palette list with
// the operations that arrange it. Every operation returns the whole new list for `setPaletteIds`.
import type { CanvasTool } from '$lib/canvas/canvas-tools';
import type { TypeDefinition } from '$lib/types/type-definition';

export interface PaletteTool {
  kind: 'tool';
  id: CanvasTool;
  title: string;
  iconClass: string;
}

export const PALETTE_TOOLS: readonly PaletteTool[] = [
  { kind: 'tool', id: 'hand-tool', title: 'Hand tool', iconClass: 'bpmn-icon-hand-tool' },
  { kind: 'tool', id: 'lasso-tool', title: 'Lasso tool', iconClass: 'bpmn-icon-lasso-tool' },
  { kind: 'tool', id: 'space-tool', title: 'Space tool', iconClass: 'bpmn-icon-space-tool' },
  { kind: 'tool', id: 'connect-tool', title: 'Global connect tool', iconClass: 'bpmn-icon-connection-multi' }
];

type Glyphs = { byEvent?: Record<string, string>; otherwise: string };

const GLYPHS: Record<string, Glyphs> = {
  'bpmn:StartEvent': {
    byEvent: {
      'bpmn:MessageEventDefinition': 'bpmn-icon-start-event-message',
      'bpmn:TimerEventDefinition': 'bpmn-icon-start-event-timer',
      'bpmn:ConditionalEventDefinition': 'bpmn-icon-start-event-condition',
      'bpmn:SignalEventDefinition': 'bpmn-icon-start-event-signal'
    },
    otherwise: 'bpmn-icon-start-event-none'
  },
  'bpmn:EndEvent': { otherwise: 'bpmn-icon-end-event-none' },
  'bpmn:IntermediateThrowEvent': {
    byEvent: {
      'bpmn:MessageEventDefinition': 'bpmn-icon-intermediate-event-throw-message',
      'bpmn:SignalEventDefinition': 'bpmn-icon-intermediate-event-throw-signal'
    },
    otherwise: 'bpmn-icon-intermediate-event-none'
  },
  'bpmn:IntermediateCatchEvent': {
    byEvent: {
      'bpmn:MessageEventDefinition': 'bpmn-icon-intermediate-event-catch-message',
      'bpmn:TimerEventDefinition': 'bpmn-icon-intermediate-event-catch-timer',
      'bpmn:SignalEventDefinition': 'bpmn-icon-intermediate-event-catch-signal'
    },
    otherwise: 'bpmn-icon-intermediate-event-none'
  },
  'bpmn:ExclusiveGateway': { otherwise: 'bpmn-icon-gateway-xor' },
  'bpmn:ParallelGateway': { otherwise: 'bpmn-icon-gateway-parallel' },
  'bpmn:Task': { otherwise: 'bpmn-icon-task' },
  'bpmn:SubProcess': { otherwise: 'bpmn-icon-subprocess-expanded' },
  'bpmn:DataStoreReference': { otherwise: 'bpmn-icon-data-store' },
  'bpmn:TextAnnotation': { otherwise: 'bpmn-icon-text-annotation' },
  'bpmn:Group': { otherwise: 'bpmn-icon-group' }
};

/** The icon-font class that stands for a type in the palette bar. */
export function glyphClassOf(type: Pick<TypeDefinition, 'bpmnType' | 'eventDefinitionType'>): string {
  const glyphs = Object.hasOwn(GLYPHS, type.bpmnType) ? GLYPHS[type.bpmnType] : undefined;
  if (!glyphs) return 'bpmn-icon-task';
  const byEvent = glyphs.byEvent ?? {};
  const event = type.eventDefinitionType;
  return event !== undefined && Object.hasOwn(byEvent, event) ? byEvent[event] : glyphs.otherwise;
}

/** The stored list, or while none is stored the ids of the entries shown now. */
export function paletteListOf(storedIds: readonly string[], shown: readonly Pick<TypeDefinition, 'id'>[]): string[] {
  return storedIds.length > 0 ? [...storedIds] : shown.map((type) => type.id);
}

export function withAdded(list: readonly string[], id: string): string[] {
  return list.includes(id) ? [...list] : [...list, id];
}

/** Removing the last id leaves the empty list, which stands for the default palette. */
export function withRemoved(list: readonly string[], id: string): string[] {
  return list.filter((other) => other !== id);
}

function swapped(list: readonly string[], i: number, j: number): string[] {
  const next = [...list];
  [next[i], next[j]] = [next[j], next[i]];
  return next;
}

export function movedUp(list: readonly string[], id: string): string[] {
  const i = list.indexOf(id);
  return i <= 0 ? [...list] : swapped(list, i, i - 1);
}

export function movedDown(list: readonly string[], id: string): string[] {
  const i = list.indexOf(id);
  return i < 0 || i === list.length - 1 ? [...list] : swapped(list, i, i + 1);
}

/** The enabled workflow types not on the palette list, in the order given (name order). */
export function addableTypes(enabled: readonly TypeDefinition[], list: readonly string[]): TypeDefinition[] {
  return enabled.filter((type) => type.category === 'workflow' && !list.includes(type.id));
}
