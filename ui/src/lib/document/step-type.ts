import type { ModdleElement } from './model-types';

/** The task's step type, or undefined for a plain task (absent or empty). */
export function getStepType(businessObject: ModdleElement | null | undefined): string | undefined {
  const stepType = businessObject?.stepType;
  return typeof stepType === 'string' && stepType !== '' ? stepType : undefined;
}
