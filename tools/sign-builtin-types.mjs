// Signs the built-in type catalogue for the page: writes ui/generated/type-signing.json with the
// public key and one signature per type. Signatures that still hold are kept, so the output
// changes only when the catalogue or the key does.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { REPO_ROOT, loadSigningKey, signTypeDefinition, typeSignatureHolds, verificationKeyOf } from './type-signing.mjs';

export const CATALOGUE_PATH = join(REPO_ROOT, 'ui', 'src', 'lib', 'types', 'builtin-catalogue.json');
export const OUTPUT_PATH = join(REPO_ROOT, 'ui', 'generated', 'type-signing.json');

/** @param {string} path */
function readIfPresent(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

/**
 * @param {string} text
 * @param {{ x?: string, y?: string }} verificationKey
 * @returns {Record<string, unknown>}
 */
function previousSignatures(text, verificationKey) {
  try {
    const previous = JSON.parse(text);
    const sameKey = previous.verificationKey.x === verificationKey.x && previous.verificationKey.y === verificationKey.y;
    return sameKey ? previous.signatures : {};
  } catch {
    return {};
  }
}

export function signBuiltinTypes({ env = process.env, output = OUTPUT_PATH } = {}) {
  const { key, path, throwaway } = loadSigningKey(env);
  const verificationKey = verificationKeyOf(key);
  const catalogue = JSON.parse(readFileSync(CATALOGUE_PATH, 'utf8'));
  const before = readIfPresent(output);
  const kept = before ? previousSignatures(before, verificationKey) : {};

  /** @type {Record<string, string>} */
  const signatures = {};
  for (const definition of catalogue) {
    const old = kept[definition.id];
    signatures[definition.id] =
      typeof old === 'string' && typeSignatureHolds(definition, old, key) ? old : signTypeDefinition(definition, key);
  }

  const text = JSON.stringify({ verificationKey, signatures }, null, 2) + '\n';
  if (text !== before) {
    mkdirSync(dirname(output), { recursive: true });
    writeFileSync(output, text);
  }
  return { count: catalogue.length, keyPath: path, throwaway, changed: text !== before };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    const result = signBuiltinTypes();
    if (result.changed) {
      const kind = result.throwaway ? 'the throwaway key' : 'the key';
      console.log(`Signed ${result.count} built-in types with ${kind} ${result.keyPath}`);
    }
  } catch (error) {
    console.error(`sign-builtin-types: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
