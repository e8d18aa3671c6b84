// The one reader of a business object's step type.

type BusinessObject = { readonly stepType?: unknown; readonly [property: string]: unknown } | null | undefined;

/** The step type as the document holds it: the empty text for a plain task or none at all. */
export function stepTypeOf(businessObject: BusinessObject): string {
  const stepType = businessObject?.stepType;
  return typeof stepType === 'string' ? stepType : '';
}

/** The task's step type, or undefined for a plain task (absent or empty). */
export function getStepType(businessObject: BusinessObject): string | undefined {
  return stepTypeOf(businessObject) || undefined;
}
