import { stepTypeOf } from '$lib/document/step-type';
import type { TypeDefinition } from '$lib/types/type-definition';
import type { TypeLookups } from '$lib/types/type-registry';

export const DEFAULT_TASK_LOOK = {
  fill: '#F8FAFC',
  stroke: '#64748B',
  icon: '\u25A1',
  name: 'Task'
} as const;

export interface ResolvedTaskLook {
  fill: string;
  stroke: string;
  icon: string;
  name: string;
  isImage: boolean;
}

function findType(businessObject: { stepType?: unknown } | undefined, lookups: TypeLookups): TypeDefinition | undefined {
  if (!businessObject) return undefined;
  try {
    return lookups.getByStepType(stepTypeOf(businessObject)) ?? lookups.getByBpmnTypeAndEvent('bpmn:Task', undefined);
  } catch {
    return undefined;
  }
}

/** How a plain task shows: its type's colours, icon and name, else the defaults. */
export function resolveTaskLook(businessObject: { stepType?: unknown } | undefined, lookups: TypeLookups): ResolvedTaskLook {
  const type = findType(businessObject, lookups);
  return {
    fill: type?.colors?.fill ?? DEFAULT_TASK_LOOK.fill,
    stroke: type?.colors?.stroke ?? DEFAULT_TASK_LOOK.stroke,
    icon: type?.icon ?? DEFAULT_TASK_LOOK.icon,
    name: type?.name ?? DEFAULT_TASK_LOOK.name,
    isImage: type?.stepType === 'image'
  };
}
