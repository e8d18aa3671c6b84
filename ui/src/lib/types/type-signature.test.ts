import { beforeAll, describe, expect, test, vi } from 'vitest';
import { makeTestSigner, taskType } from '../../../tests/fixtures/test-signer';
import { canonicalJson } from './canonical-json.js';
import { createTypeSignatureVerifier, decodeBase64Url, encodeBase64Url } from './type-signature';

const BASE64URL_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

let signer: Awaited<ReturnType<typeof makeTestSigner>>;
let signed: Record<string, unknown> & { signature: string };

beforeAll(async () => {
  signer = await makeTestSigner();
  signed = await signer.sign(
    taskType({
      name: 'Prüfung — Ω',
      form: [{ key: 'level', label: 'Level', type: 'range', min: 0, max: 1, step: 0.1 }]
    })
  );
});

function spySubtle() {
  const subtle = globalThis.crypto.subtle;
  return {
    importKey: vi.fn(subtle.importKey.bind(subtle)),
    verify: vi.fn(subtle.verify.bind(subtle))
  } as unknown as SubtleCrypto & Record<'importKey' | 'verify', ReturnType<typeof vi.fn>>;
}

describe('verifyTypeSignature', () => {
  test('a valid signature verifies, whatever the order of the members', async () => {
    expect(signed.signature).toMatch(/^[A-Za-z0-9_-]{86}$/);
    expect(await signer.verify(signed)).toBe(true);
    const reordered = Object.fromEntries(Object.entries(signed).reverse());
    expect(await signer.verify(reordered)).toBe(true);
  });

  test('a colour in another letter case is rejected', async () => {
    const changed = { ...signed, colors: { fill: '#F0FDF4', stroke: '#16a34a' } };
    expect(await signer.verify(changed)).toBe(false);
  });

  test('members the record does not name are signed too', async () => {
    expect(await signer.verify({ ...signed, extra: 'x' })).toBe(false);
    const withExtra = await signer.sign({ ...taskType(), extra: { nested: [1, null] } });
    expect(await signer.verify(withExtra)).toBe(true);
  });

  test('another key rejects the signature', async () => {
    const other = await makeTestSigner();
    expect(await other.verify(signed)).toBe(false);
  });

  test.each([
    ['no signature', (d: Record<string, unknown>) => ({ ...d, signature: undefined })],
    ['an empty signature', (d: Record<string, unknown>) => ({ ...d, signature: '' })],
    ['a signature that is not a text', (d: Record<string, unknown>) => ({ ...d, signature: 42 })]
  ])('%s is rejected without a cryptographic call', async (_name, change) => {
    const subtle = spySubtle();
    const verify = createTypeSignatureVerifier(signer.key, subtle);
    expect(await verify(change(signed))).toBe(false);
    expect(subtle.importKey).not.toHaveBeenCalled();
    expect(subtle.verify).not.toHaveBeenCalled();
  });

  test.each([null, undefined, 5, 'text', [], [signed]])('%s is not a definition', async (value) => {
    expect(await signer.verify(value)).toBe(false);
  });

  test.each([63, 65, 0, 32])('a signature of %i bytes is rejected', async (length) => {
    const signature = encodeBase64Url(new Uint8Array(length).fill(7));
    expect(await signer.verify({ ...signed, signature })).toBe(false);
  });

  test('every single-character change of the signature fails', async () => {
    const variants: string[] = [];
    const { signature } = signed;
    for (let i = 0; i < signature.length; i++) {
      for (const ch of BASE64URL_ALPHABET + '=+/ .') {
        if (ch !== signature[i]) variants.push(signature.slice(0, i) + ch + signature.slice(i + 1));
      }
    }
    variants.push(signature + '=', signature + '==', signature.slice(1), ` ${signature}`);
    const verdicts = await Promise.all(variants.map((s) => signer.verify({ ...signed, signature: s })));
    expect(verdicts.filter(Boolean)).toEqual([]);
  }, 30_000);

  test('every single-byte change of the definition fails', async () => {
    const bytes = new TextEncoder().encode(canonicalJson({ ...signed, signature: undefined }));
    const changed: unknown[] = [];
    for (let i = 0; i < bytes.length; i++) {
      for (const flip of [0x01, 0x20, 0x80]) {
        const copy = bytes.slice();
        copy[i] ^= flip;
        try {
          changed.push({ ...JSON.parse(new TextDecoder().decode(copy)), signature: signed.signature });
        } catch {
          // Not JSON any more: such a text never reaches the registry.
        }
      }
    }
    expect(changed.length).toBeGreaterThan(bytes.length);
    const verdicts = await Promise.all(changed.map((definition) => signer.verify(definition)));
    expect(verdicts.filter(Boolean)).toEqual([]);
  });

  test('the key is imported once and reused', async () => {
    const subtle = spySubtle();
    const verify = createTypeSignatureVerifier(signer.key, subtle);
    const verdicts = await Promise.all([verify(signed), verify(signed), verify({ ...signed, name: 'x' })]);
    expect(verdicts).toEqual([true, true, false]);
    expect(await verify(signed)).toBe(true);
    expect(subtle.importKey).toHaveBeenCalledTimes(1);
  });

  test('a failed import is not remembered', async () => {
    const subtle = spySubtle();
    subtle.importKey.mockRejectedValueOnce(new Error('busy'));
    const verify = createTypeSignatureVerifier(signer.key, subtle);
    expect(await verify(signed)).toBe(false);
    expect(await verify(signed)).toBe(true);
    expect(subtle.importKey).toHaveBeenCalledTimes(2);
  });

  test('a key that cannot be imported rejects every definition', async () => {
    const verify = createTypeSignatureVerifier({ ...signer.key, x: 'not-a-coordinate' });
    expect(await verify(signed)).toBe(false);
  });
});

describe('base64url', () => {
  test('round-trips every byte value', () => {
    const bytes = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(decodeBase64Url(encodeBase64Url(bytes))).toEqual(bytes);
  });

  test.each([
    ['padding', 'AAA='],
    ['standard alphabet', 'ab+/'],
    ['blanks', 'AA AA'],
    ['unused bits set', 'AB'],
    ['impossible length', 'AAAAA']
  ])('rejects %s', (_name, text) => {
    expect(decodeBase64Url(text)).toBeNull();
  });
});
