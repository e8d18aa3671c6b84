import type { TaskTypeLook, TypeLookups } from './canvas-bindings';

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

function findType(businessObject: { stepType?: unknown } | undefined, lookups: TypeLookups): TaskTypeLook | undefined {
  if (!businessObject) return undefined;
  try {
    const stepType = typeof businessObject.stepType === 'string' ? businessObject.stepType : '';
    return lookups.getByStepType(stepType) ?? lookups.getByBpmnTypeAndEvent('bpmn:Task', undefined);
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
