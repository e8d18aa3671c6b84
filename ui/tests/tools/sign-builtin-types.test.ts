// @vitest-environment node
import { generateKeyPairSync } from 'node:crypto';
import { mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { beforeEach, describe, expect, test } from 'vitest';
import { signBuiltinTypes } from '../../../tools/sign-builtin-types.mjs';
import { REPO_ROOT, throwawayKeyPath } from '../../../tools/type-signing.mjs';
import catalogue from '../../src/lib/types/builtin-catalogue.json';
import { createTypeSignatureVerifier } from '../../src/lib/types/type-signature';

let dir: string;
let output: string;

beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), 'qel-signing-'));
  output = join(dir, 'out', 'type-signing.json');
});

function readOutput() {
  return JSON.parse(readFileSync(output, 'utf8'));
}

async function pageVerifies(signing: { verificationKey: never; signatures: Record<string, string> }) {
  const verify = createTypeSignatureVerifier(signing.verificationKey);
  const verdicts = await Promise.all(catalogue.map((d) => verify({ ...d, signature: signing.signatures[d.id] })));
  return verdicts.every(Boolean);
}

describe('signing the built-in catalogue', () => {
  test('without a key it makes a throwaway key in the build folder, and the page verifies every signature', async () => {
    const env = { QEL_TYPE_KEY_DIR: join(dir, 'build') };
    const result = signBuiltinTypes({ env, output });
    expect(result).toMatchObject({ count: 47, throwaway: true, changed: true, keyPath: throwawayKeyPath(env) });
    expect(statSync(result.keyPath).mode & 0o777).toBe(0o600);

    const signing = readOutput();
    expect(Object.keys(signing.verificationKey)).toEqual(['key_ops', 'ext', 'kty', 'crv', 'x', 'y']);
    expect(Object.keys(signing.signatures)).toEqual(catalogue.map((d) => d.id));
    expect(JSON.stringify(signing)).not.toContain('"d"');
    expect(await pageVerifies(signing)).toBe(true);

    expect(signBuiltinTypes({ env, output }).changed).toBe(false);
    expect(readOutput()).toEqual(signing);
  });

  test('the default throwaway key lives under build/, outside the sources', () => {
    expect(relative(REPO_ROOT, throwawayKeyPath({})).split(/[\\/]/)[0]).toBe('build');
  });

  test.each([
    ['PEM', (k: ReturnType<typeof generateKeyPairSync>['privateKey']) => k.export({ type: 'pkcs8', format: 'pem' }) as string],
    ['SEC1 PEM', (k: ReturnType<typeof generateKeyPairSync>['privateKey']) => k.export({ type: 'sec1', format: 'pem' }) as string],
    ['JWK', (k: ReturnType<typeof generateKeyPairSync>['privateKey']) => JSON.stringify(k.export({ format: 'jwk' }))]
  ])('a %s key named by QEL_TYPE_SIGNING_KEY signs anew what another key signed', async (_kind, exportKey) => {
    signBuiltinTypes({ env: { QEL_TYPE_KEY_DIR: dir }, output });
    const before = readOutput();
    const { privateKey, publicKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
    const keyFile = join(dir, 'release-key');
    writeFileSync(keyFile, exportKey(privateKey));

    const result = signBuiltinTypes({ env: { QEL_TYPE_SIGNING_KEY: keyFile }, output });
    expect(result).toMatchObject({ throwaway: false, changed: true, keyPath: keyFile });
    const signing = readOutput();
    const { x, y } = publicKey.export({ format: 'jwk' });
    expect(signing.verificationKey).toMatchObject({ x, y });
    expect(signing.signatures[catalogue[0].id]).not.toBe(before.signatures[catalogue[0].id]);
    expect(await pageVerifies(signing)).toBe(true);
  });

  test.each([
    ['a key of another curve', () => generateKeyPairSync('ec', { namedCurve: 'P-384' }).privateKey.export({ type: 'pkcs8', format: 'pem' })],
    ['a key of another kind', () => generateKeyPairSync('ed25519').privateKey.export({ type: 'pkcs8', format: 'pem' })],
    ['a public key', () => generateKeyPairSync('ec', { namedCurve: 'P-256' }).publicKey.export({ type: 'spki', format: 'pem' })]
  ])('%s is refused and nothing is written', (_name, make) => {
    const keyFile = join(dir, 'bad-key.pem');
    writeFileSync(keyFile, make());
    expect(() => signBuiltinTypes({ env: { QEL_TYPE_SIGNING_KEY: keyFile }, output })).toThrow();
    expect(() => readFileSync(output)).toThrow();
  });

  test('a named key file that does not exist is an error, not a throwaway key', () => {
    expect(() => signBuiltinTypes({ env: { QEL_TYPE_SIGNING_KEY: join(dir, 'missing.pem') }, output })).toThrow(/ENOENT/);
  });
});
