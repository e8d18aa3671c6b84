// The type-signing service: POST /get_signature with {"typeDefinition", "clientId"} answers
// {"signature"} over the definition's canonical JSON, or a refusal with "error" and "details".
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { REPO_ROOT, signTypeDefinition } from '../type-signing.mjs';
import { definitionProblems } from './definition-checks.mjs';

export const APP_ORIGIN = 'qel://localhost';
export const MAX_BODY_BYTES = 64 * 1024;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function builtinTypeIds() {
  const catalogue = JSON.parse(readFileSync(join(REPO_ROOT, 'ui', 'src', 'lib', 'types', 'builtin-catalogue.json'), 'utf8'));
  return new Set(catalogue.map((type) => String(type.id).toLowerCase()));
}

class Refusal extends Error {
  /** @param {number} status @param {string} message @param {string[]} [details] */
  constructor(status, message, details = []) {
    super(message);
    this.status = status;
    this.details = details;
  }
}

/** @param {import('node:http').IncomingMessage} request */
function readBody(request) {
  return new Promise((resolve, reject) => {
    const declared = Number(request.headers['content-length']);
    if (declared > MAX_BODY_BYTES) {
      reject(new Refusal(422, 'The request is too large.', [`A request may hold at most ${MAX_BODY_BYTES} bytes.`]));
      return;
    }
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        request.removeAllListeners('data');
        reject(new Refusal(422, 'The request is too large.', [`A request may hold at most ${MAX_BODY_BYTES} bytes.`]));
        request.resume();
      } else chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    request.on('error', reject);
  });
}

/** @param {string} text @param {ReadonlySet<string>} builtinIds */
function definitionToSign(text, builtinIds) {
  let body;
  try {
    body = JSON.parse(text);
  } catch {
    throw new Refusal(400, 'The request is not JSON.');
  }
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw new Refusal(400, 'The request must be a JSON object.');
  const extra = Object.keys(body).filter((k) => k !== 'typeDefinition' && k !== 'clientId');
  const problems = extra.map((k) => `The member "${k}" is not expected.`);
  if (typeof body.clientId !== 'string' || !UUID.test(body.clientId)) problems.push('The client id must be a UUID.');
  problems.push(...definitionProblems(body.typeDefinition, builtinIds));
  if (problems.length > 0) throw new Refusal(422, 'The type definition cannot be signed.', problems);
  return body.typeDefinition;
}

/**
 * @param {{ key: import('node:crypto').KeyObject, origin?: string, builtinIds?: ReadonlySet<string> }} options
 */
export function createSigningService({ key, origin = APP_ORIGIN, builtinIds = builtinTypeIds() }) {
  return createServer(async (request, response) => {
    const headers = { 'Content-Type': 'application/json', Vary: 'Origin', 'Cache-Control': 'no-store' };
    if (request.headers.origin === origin) {
      headers['Access-Control-Allow-Origin'] = origin;
      headers['Access-Control-Allow-Methods'] = 'POST';
      headers['Access-Control-Allow-Headers'] = 'Content-Type';
      headers['Access-Control-Max-Age'] = '600';
    }
    const answer = (status, body) => {
      response.writeHead(status, headers);
      response.end(body === undefined ? undefined : JSON.stringify(body));
    };
    const path = new URL(request.url ?? '/', 'http://service').pathname;
    if (path !== '/get_signature') return answer(404, { error: 'Not found.', details: [] });
    if (request.method === 'OPTIONS') return answer(204);
    if (request.method !== 'POST') {
      headers.Allow = 'POST, OPTIONS';
      return answer(405, { error: 'Only POST is answered here.', details: [] });
    }
    try {
      const definition = definitionToSign(await readBody(request), builtinIds);
      answer(200, { signature: signTypeDefinition(definition, key) });
    } catch (error) {
      if (error instanceof Refusal) answer(error.status, { error: error.message, details: error.details });
      else answer(500, { error: 'The service could not sign the type.', details: [] });
    }
  });
}
