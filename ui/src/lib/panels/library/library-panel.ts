// The Library panel's entries: one per step type the diagram's tasks use, with its count and
// the description the diagram gives it.
import { stepTypeOf } from '$lib/document/step-type';
import type { TypeDefinition } from '$lib/types/type-definition';

export interface LibraryEntry {
  stepType: string;
  name: string;
  icon: string;
  stroke: string;
  count: number;
  description: string;
  canonicalDescription: string;
}

interface TaskLike {
  type?: string;
  businessObject?: { stepType?: unknown; [property: string]: unknown };
}

/** The first type with the step type, else the plain task type; disabled types count. */
export function libraryTypeFor(stepType: string, types: Iterable<TypeDefinition>): TypeDefinition | undefined {
  let plain: TypeDefinition | undefined;
  for (const type of types) {
    if (type.stepType === stepType && stepType !== '') return type;
    if (!plain && type.bpmnType === 'bpmn:Task' && !type.stepType) plain = type;
  }
  return plain;
}

export function libraryEntries(
  elements: Iterable<TaskLike>,
  descriptions: ReadonlyMap<string, string>,
  types: readonly TypeDefinition[],
  locale?: string
): LibraryEntry[] {
  const counts = new Map<string, number>();
  for (const element of elements) {
    if (element.type !== 'bpmn:Task') continue;
    const stepType = stepTypeOf(element.businessObject);
    counts.set(stepType, (counts.get(stepType) ?? 0) + 1);
  }
  const collator = new Intl.Collator(locale);
  return [...counts]
    .map(([stepType, count]) => {
      const type = libraryTypeFor(stepType, types);
      const canonicalDescription = type?.description ?? '';
      return {
        stepType,
        count,
        name: type?.name ?? (stepType || 'Task'),
        icon: type?.icon ?? '□',
        stroke: type?.colors.stroke ?? '#64748b',
        canonicalDescription,
        description: descriptions.get(stepType) ?? canonicalDescription
      };
    })
    .sort((a, b) => collator.compare(a.name, b.name));
}

export function countLine(entries: number): string {
  return `${entries} ${entries === 1 ? 'type' : 'types'} in this diagram`;
}
