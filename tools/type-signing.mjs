// The type-signing key and ECDSA P-256 signatures over a type definition's canonical JSON.
// Shared by the build's signing of the built-in catalogue and the local signing service.
import { createPrivateKey, createPublicKey, generateKeyPairSync, sign, verify } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { signedTypeBytes } from '../ui/src/lib/types/canonical-json.js';

export const REPO_ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** Where the throwaway key of a build without a signing key lives: the build folder, never the sources. */
export function throwawayKeyPath(env = process.env) {
  const dir = env.QEL_TYPE_KEY_DIR || join(REPO_ROOT, 'build', 'type-signing');
  return join(dir, 'throwaway-type-signing-key.pem');
}

/** @param {string} path a PEM (PKCS#8 or SEC1) or JWK file holding a P-256 private key */
export function readPrivateKey(path) {
  const text = readFileSync(path, 'utf8');
  const key = text.trimStart().startsWith('{')
    ? createPrivateKey({ key: JSON.parse(text), format: 'jwk' })
    : createPrivateKey(text);
  if (key.asymmetricKeyType !== 'ec' || key.asymmetricKeyDetails?.namedCurve !== 'prime256v1') {
    throw new Error(`${path}: not a P-256 private key`);
  }
  return key;
}

/** @param {string} path */
function makeThrowawayKey(path) {
  mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  const { privateKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
  try {
    writeFileSync(path, privateKey.export({ type: 'pkcs8', format: 'pem' }), { mode: 0o600, flag: 'wx' });
  } catch (error) {
    // made meanwhile by a parallel run
    if (/** @type {NodeJS.ErrnoException} */ (error).code !== 'EEXIST') throw error;
  }
}

/**
 * The private signing key: the file named by QEL_TYPE_SIGNING_KEY, else the build's throwaway
 * key, made on first use.
 */
export function loadSigningKey(env = process.env) {
  if (env.QEL_TYPE_SIGNING_KEY) {
    return { key: readPrivateKey(env.QEL_TYPE_SIGNING_KEY), path: env.QEL_TYPE_SIGNING_KEY, throwaway: false };
  }
  const path = throwawayKeyPath(env);
  if (!existsSync(path)) makeThrowawayKey(path);
  return { key: readPrivateKey(path), path, throwaway: true };
}

/**
 * The public half as the page holds it.
 * @param {import('node:crypto').KeyObject} privateKey
 */
export function verificationKeyOf(privateKey) {
  const { x, y } = createPublicKey(privateKey).export({ format: 'jwk' });
  return { key_ops: ['verify'], ext: true, kty: 'EC', crv: 'P-256', x, y };
}

/**
 * Raw r‖s signature, base64url without fill characters (86 characters).
 * @param {Record<string, unknown>} definition
 * @param {import('node:crypto').KeyObject} privateKey
 */
export function signTypeDefinition(definition, privateKey) {
  return sign('sha256', signedTypeBytes(definition), { key: privateKey, dsaEncoding: 'ieee-p1363' }).toString(
    'base64url'
  );
}

/**
 * @param {Record<string, unknown>} definition
 * @param {string} signature
 * @param {import('node:crypto').KeyObject} privateKey
 */
export function typeSignatureHolds(definition, signature, privateKey) {
  return verify(
    'sha256',
    signedTypeBytes(definition),
    { key: createPublicKey(privateKey), dsaEncoding: 'ieee-p1363' },
    Buffer.from(signature, 'base64url')
  );
}
