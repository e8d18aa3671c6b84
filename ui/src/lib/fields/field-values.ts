// What the controls make of the values they show and of what the user enters.

/** A value of one form field: text, a number, true or false; the empty text for none. */
export type FieldValue = string | number | boolean;

/**
 * The number typed into a number box, or undefined for anything that is not one (an empty box,
 * a lone sign, "1e"), in which case the stored value stays.
 */
export function typedNumber(text: string): number | undefined {
  const trimmed = text.trim();
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(trimmed)) return undefined;
  const number = Number(trimmed);
  return Number.isFinite(number) ? number : undefined;
}

/** The text a number box starts with: the value's number, empty for none or for a non-number. */
export function numberBoxText(value: FieldValue | null | undefined): string {
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  if (typeof value !== 'string') return '';
  return typedNumber(value) === undefined ? '' : value.trim();
}

/** A switch is on for true or the text "true" only. */
export function isSwitchOn(value: FieldValue | null | undefined): boolean {
  return value === true || value === 'true';
}

/** The slider's position: the value's number, else the middle of the range. */
export function sliderPosition(value: FieldValue | null | undefined, min: number, max: number): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' ? typedNumber(value) : undefined;
  return number === undefined || !Number.isFinite(number) ? (min + max) / 2 : number;
}

/** The index of the option whose value equals `value`, -1 when none does (nothing is shown as chosen). */
export function chosenOption(options: readonly { value: string }[], value: FieldValue | null | undefined): number {
  return options.findIndex((option) => option.value === String(value ?? ''));
}

/** A multi-line box is as tall as its content, never lower than its rows. */
export function textAreaHeight(scrollHeight: number, rows: number): number {
  return Math.max(scrollHeight, rows * 20 + 14);
}
