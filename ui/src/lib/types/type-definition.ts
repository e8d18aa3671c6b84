// An element type: its look, the BPMN element it applies to, its form and its signature.

export type FieldType =
  | 'text'
  | 'textarea'
  | 'code'
  | 'select'
  | 'number'
  | 'range'
  | 'boolean'
  | 'model-selector'
  | 'key-value'
  | 'image'
  | 'list';

export interface FieldOption {
  value: string;
  label: string;
}

export interface FormField {
  key: string;
  label: string;
  type: FieldType | string;
  placeholder?: string;
  hint?: string;
  options?: FieldOption[];
  min?: number;
  max?: number;
  step?: number;
  rows?: number;
}

export interface TypeColors {
  fill: string;
  stroke: string;
}

export interface TypeDefinition {
  id: string;
  version: string;
  name: string;
  description: string;
  category: string;
  icon: string;
  colors: TypeColors;
  bpmnType: string;
  eventDefinitionType?: string;
  stepType?: string;
  isExpanded?: boolean;
  license: 'free' | 'paid' | string;
  form: FormField[];
  signature: string;
}

/** The public half of the type-signing key, as the page holds it. */
export interface VerificationKey {
  key_ops: string[];
  ext: boolean;
  kty: 'EC';
  crv: 'P-256';
  x: string;
  y: string;
}
