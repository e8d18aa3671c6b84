import catalogue from './builtin-catalogue.json';
import signing from '../../../generated/type-signing.json';
import type { TypeDefinition } from './type-definition';

const signatures: Record<string, string> = signing.signatures;

/** The built-in types in catalogue order, which is their registration order. */
export const builtinTypes: readonly TypeDefinition[] = (catalogue as Omit<TypeDefinition, 'signature'>[]).map(
  (definition) => ({ ...definition, signature: signatures[definition.id] ?? '' })
);
