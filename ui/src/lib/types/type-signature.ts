import { signedTypeBytes } from './canonical-json.js';
import type { VerificationKey } from './type-definition';

const BASE64URL = /^[A-Za-z0-9_-]*$/;
const SIGNATURE_BYTES = 64;

export function encodeBase64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/**
 * Bytes of an unpadded base64url text, or null. Only the one canonical spelling of the bytes
 * is accepted, so no two signature texts stand for the same signature.
 */
export function decodeBase64Url(text: string): Uint8Array<ArrayBuffer> | null {
  if (!BASE64URL.test(text)) return null;
  let padded = text.replace(/-/g, '+').replace(/_/g, '/');
  while (padded.length % 4 !== 0) padded += '=';
  let binary: string;
  try {
    binary = atob(padded);
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return encodeBase64Url(bytes) === text ? bytes : null;
}

export type TypeSignatureVerifier = (definition: unknown) => Promise<boolean>;

/**
 * A verifier of type signatures (ECDSA P-256, SHA-256, raw r‖s) against one public key.
 * The key is imported once and reused; a failed import is retried on the next call.
 */
export function createTypeSignatureVerifier(
  key: VerificationKey,
  subtle: SubtleCrypto = globalThis.crypto?.subtle
): TypeSignatureVerifier {
  let imported: Promise<CryptoKey> | null = null;

  function importKey(): Promise<CryptoKey> {
    if (!imported) {
      const pending = subtle.importKey('jwk', key as JsonWebKey, { name: 'ECDSA', namedCurve: 'P-256' }, false, [
        'verify'
      ]);
      imported = pending;
      pending.catch(() => {
        if (imported === pending) imported = null;
      });
    }
    return imported;
  }

  return async function verifyTypeSignature(definition: unknown): Promise<boolean> {
    try {
      if (definition === null || typeof definition !== 'object' || Array.isArray(definition)) return false;
      const signature = (definition as { signature?: unknown }).signature;
      if (typeof signature !== 'string' || signature === '') return false;
      const cryptoKey = await importKey();
      const signed = signedTypeBytes(definition as Record<string, unknown>);
      const raw = decodeBase64Url(signature);
      if (!raw || raw.length !== SIGNATURE_BYTES) return false;
      return await subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, cryptoKey, raw, signed);
    } catch {
      return false;
    }
  };
}
