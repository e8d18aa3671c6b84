import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { generateKeyPairSync, webcrypto } from 'node:crypto';
import { signedTypeBytes } from '../../ui/src/lib/types/canonical-json.js';
import { verificationKeyOf } from '../type-signing.mjs';
import { APP_ORIGIN, MAX_BODY_BYTES, builtinTypeIds, createSigningService } from './signing-service.mjs';

const { privateKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
let server;
let address;

before(async () => {
  server = createSigningService({ key: privateKey });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  address = `http://127.0.0.1:${server.address().port}/get_signature`;
});
after(() => new Promise((done) => server.close(done)));

const definition = (changes = {}) => ({
  id: '6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b',
  version: '1.0.0',
  name: 'Web Scraper',
  description: 'Fetches a page',
  category: 'my',
  icon: '🕸',
  colors: { fill: '#f3f4f6', stroke: '#6B7280' },
  bpmnType: 'bpmn:Task',
  stepType: 'web-scraper',
  form: [{ key: 'url', label: 'URL', type: 'text' }],
  license: 'free',
  ...changes
});
const CLIENT_ID = '0b7e4f7a-1c2d-4e3f-9a8b-7c6d5e4f3a2b';

async function post(body, headers = {}) {
  const response = await fetch(address, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Origin: APP_ORIGIN, ...headers },
    body: typeof body === 'string' ? body : JSON.stringify(body)
  });
  const text = await response.text();
  return { status: response.status, headers: response.headers, body: text ? JSON.parse(text) : null };
}

async function verifies(typeDefinition, signature) {
  const key = await webcrypto.subtle.importKey('jwk', verificationKeyOf(privateKey), { name: 'ECDSA', namedCurve: 'P-256' }, false, ['verify']);
  return webcrypto.subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, key, Buffer.from(signature, 'base64url'), signedTypeBytes(typeDefinition));
}

test('a definition the type editor makes is signed, and the signature verifies with the public key', async () => {
  // A name without letters or digits gives no step type.
  const sent = definition({ name: '✓✓', form: [] });
  delete sent.stepType;
  const { status, body, headers } = await post({ typeDefinition: sent, clientId: CLIENT_ID });
  assert.equal(status, 200);
  assert.equal(headers.get('access-control-allow-origin'), APP_ORIGIN);
  assert.ok(await verifies(sent, body.signature));
  assert.equal(await verifies({ ...sent, name: 'Other' }, body.signature), false);
});

test('CORS: the app origin may call; other origins get no permission', async () => {
  const preflight = await fetch(address, { method: 'OPTIONS', headers: { Origin: APP_ORIGIN, 'Access-Control-Request-Method': 'POST' } });
  assert.equal(preflight.status, 204);
  assert.equal(preflight.headers.get('access-control-allow-origin'), APP_ORIGIN);
  assert.match(preflight.headers.get('access-control-allow-headers'), /Content-Type/);
  const foreign = await post({ typeDefinition: definition(), clientId: CLIENT_ID }, { Origin: 'https://example.org' });
  assert.equal(foreign.headers.get('access-control-allow-origin'), null);
});

const refusals = [
  ['a category other than "my"', { typeDefinition: definition({ category: 'ai' }), clientId: CLIENT_ID }, /category/],
  ['a built-in id', { typeDefinition: definition({ id: [...builtinTypeIds()][0] }), clientId: CLIENT_ID }, /built-in/],
  ['more than 20 fields', { typeDefinition: definition({ form: Array.from({ length: 21 }, (_, i) => ({ key: `k${i}`, label: 'L', type: 'text' })) }), clientId: CLIENT_ID }, /at most 20/],
  ['a name over 80 characters', { typeDefinition: definition({ name: 'n'.repeat(81) }), clientId: CLIENT_ID }, /80 characters/],
  ['an empty name', { typeDefinition: definition({ name: '   ' }), clientId: CLIENT_ID }, /Name is required/],
  ['an icon over 2 characters', { typeDefinition: definition({ icon: 'abc' }), clientId: CLIENT_ID }, /Icon/],
  ['a step type with a capital', { typeDefinition: definition({ stepType: 'Web' }), clientId: CLIENT_ID }, /lowercase/],
  ['a step type over 50 characters that the name does not give', { typeDefinition: definition({ stepType: 'a'.repeat(51) }), clientId: CLIENT_ID }, /Step type must be 50/],
  ['an event definition', { typeDefinition: definition({ eventDefinitionType: 'bpmn:TimerEventDefinition' }), clientId: CLIENT_ID }, /eventDefinitionType/],
  ['a BPMN type a user type may not have', { typeDefinition: definition({ bpmnType: 'bpmn:Process' }), clientId: CLIENT_ID }, /BPMN type/],
  ['a field key with a blank', { typeDefinition: definition({ form: [{ key: 'a 1', label: 'A', type: 'text' }] }), clientId: CLIENT_ID }, /Field 1 key/],
  ['a blank field label', { typeDefinition: definition({ form: [{ key: 'a', label: '  ', type: 'text' }] }), clientId: CLIENT_ID }, /Field 1 label/],
  ['a signature sent along', { typeDefinition: definition({ signature: 'x' }), clientId: CLIENT_ID }, /signature/],
  ['a license other than free', { typeDefinition: definition({ license: 'paid' }), clientId: CLIENT_ID }, /license/],
  ['a missing client id', { typeDefinition: definition() }, /client id/],
  ['a colour that is not #rrggbb', { typeDefinition: definition({ colors: { fill: 'red', stroke: '#000000' } }), clientId: CLIENT_ID }, /Colours/],
  ['a colour that is not a text', { typeDefinition: definition({ colors: { fill: ['#000000'], stroke: '#000000' } }), clientId: CLIENT_ID }, /Colours/],
  ['a key with a blank before it', { typeDefinition: definition({ form: [{ key: ' url', label: 'URL', type: 'text' }] }), clientId: CLIENT_ID }, /Field 1 key/],
  ['a key that is not an XML name', { typeDefinition: definition({ form: [{ key: '1st', label: 'First', type: 'text' }] }), clientId: CLIENT_ID }, /Field 1 key must not begin with a digit/],
  ['a key naming a property of the element', { typeDefinition: definition({ form: [{ key: 'incoming', label: 'In', type: 'text' }] }), clientId: CLIENT_ID }, /Field 1 key "incoming"/],
  ['the element\'s name as a number field', { typeDefinition: definition({ form: [{ key: 'name', label: 'Count', type: 'number' }] }), clientId: CLIENT_ID }, /Field 1 key "name" names a text of the element/],
  ['the element\'s name as a switch', { typeDefinition: definition({ form: [{ key: 'name', label: 'On', type: 'boolean' }] }), clientId: CLIENT_ID }, /Field 1 key "name" names a text of the element/],
  ['a name with a line break', { typeDefinition: definition({ name: 'Web\nScraper' }), clientId: CLIENT_ID }, /line breaks/],
  ['an icon with a control character', { typeDefinition: definition({ icon: '\u0007' }), clientId: CLIENT_ID }, /Icon/],
  ['a field type the editor does not offer', { typeDefinition: definition({ form: [{ key: 'pic', label: 'Picture', type: 'image' }] }), clientId: CLIENT_ID }, /Field 1 type/],
  ['a row member the editor does not know', { typeDefinition: definition({ form: [{ key: 'url', label: 'URL', type: 'text', nested: { deeper: [[[]]] } }] }), clientId: CLIENT_ID }, /unknown member "nested"/]
];

test('what the type editor would never make is refused with 422, an error and details', async () => {
  for (const [what, body, detail] of refusals) {
    const answer = await post(body);
    assert.equal(answer.status, 422, what);
    assert.equal(typeof answer.body.error, 'string', what);
    assert.ok(answer.body.details.some((text) => detail.test(text)), `${what}: ${answer.body.details}`);
    assert.equal(answer.body.signature, undefined, what);
  }
});

test('text that is not JSON, another content type, another method or path are refused', async () => {
  assert.equal((await post('{"typeDefinition":')).status, 400);
  for (const type of ['text/plain', 'application/x-www-form-urlencoded', 'multipart/form-data; boundary=x', 'application/jsonx']) {
    const answer = await post({ typeDefinition: definition(), clientId: CLIENT_ID }, { 'Content-Type': type });
    assert.equal(answer.status, 415, type);
    assert.equal(answer.body.signature, undefined, type);
  }
  assert.equal((await post({ typeDefinition: definition(), clientId: CLIENT_ID }, { 'Content-Type': 'Application/JSON; charset=utf-8' })).status, 200);
  assert.equal((await fetch(address)).status, 405);
  assert.equal((await fetch(address.replace('get_signature', 'other'), { method: 'POST', body: '{}' })).status, 404);
});

test('seeded fuzz: mangled requests get an answer, never a signature for a refused definition', async () => {
  let seed = 20261216;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
  const values = [null, 0, -1, 1e308, '', 'x'.repeat(100), [], {}, true, '#zzzzzz', '../etc', '\u0000'];
  for (let round = 0; round < 200; round++) {
    const sent = definition();
    const keys = Object.keys(sent);
    const key = keys[Math.floor(random() * keys.length)];
    sent[key] = values[Math.floor(random() * values.length)];
    const text = JSON.stringify({ typeDefinition: sent, clientId: CLIENT_ID });
    const cut = random() < 0.2 ? text.slice(0, Math.floor(random() * text.length)) : text;
    const answer = await fetch(address, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: cut });
    assert.ok([200, 400, 413, 422].includes(answer.status), `round ${round}: ${answer.status}`);
    const body = JSON.parse(await answer.text());
    if (answer.status === 200) assert.ok(await verifies(sent, body.signature), `round ${round}`);
  }
  assert.equal((await post({ typeDefinition: definition(), clientId: CLIENT_ID })).status, 200);
});
