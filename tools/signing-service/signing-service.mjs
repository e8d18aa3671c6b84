// The type-signing service: POST /get_signature with {"typeDefinition", "clientId"} answers
// {"signature"} over the definition's canonical JSON, or a refusal with "error" and "details".
// No request can stop it: whatever a request holds, it is answered or its connection is closed.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { REPO_ROOT, signTypeDefinition } from '../type-signing.mjs';
import { requestProblems } from './definition-checks.mjs';

export const APP_ORIGIN = 'qel://localhost';
export const MAX_BODY_BYTES = 64 * 1024;
const PATH = '/get_signature';

export function builtinTypeIds() {
  const catalogue = JSON.parse(readFileSync(join(REPO_ROOT, 'ui', 'src', 'lib', 'types', 'builtin-catalogue.json'), 'utf8'));
  return new Set(catalogue.map((type) => String(type.id).toLowerCase()));
}

class Refusal extends Error {
  /** @param {number} status @param {string} message @param {string[]} [details] @param {boolean} [close] */
  constructor(status, message, details = [], close = false) {
    super(message);
    this.status = status;
    this.details = details;
    /** The rest of the request is not read: the connection is closed after the answer. */
    this.close = close;
  }
}

const tooLarge = () => new Refusal(413, 'The request is too large.', [`A request may hold at most ${MAX_BODY_BYTES} bytes.`], true);

/** The path of a request target, without query or fragment; the target is never parsed as a URL. */
const pathOf = (target = '') => target.split(/[?#]/, 1)[0];

/** @param {string | undefined} contentType */
const isJson = (contentType) => (contentType ?? '').split(';', 1)[0].trim().toLowerCase() === 'application/json';

/** @param {import('node:http').IncomingMessage} request @returns {Promise<string>} */
function readBody(request) {
  return new Promise((resolve, reject) => {
    if (Number(request.headers['content-length']) > MAX_BODY_BYTES) {
      reject(tooLarge());
      return;
    }
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        request.removeAllListeners('data');
        request.pause();
        reject(tooLarge());
      } else chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    request.on('error', reject);
    request.on('close', () => {
      if (!request.complete) reject(new Refusal(400, 'The request ended early.', [], true));
    });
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
  const problems = requestProblems(body, builtinIds);
  if (problems.length > 0) throw new Refusal(422, 'The type definition cannot be signed.', problems);
  return body.typeDefinition;
}

/**
 * @param {import('node:http').IncomingMessage} request
 * @param {import('node:http').ServerResponse} response
 * @param {{ key: import('node:crypto').KeyObject, origin: string, builtinIds: ReadonlySet<string> }} service
 */
async function handle(request, response, { key, origin, builtinIds }) {
  const headers = { 'Content-Type': 'application/json', Vary: 'Origin', 'Cache-Control': 'no-store' };
  if (request.headers.origin === origin) {
    headers['Access-Control-Allow-Origin'] = origin;
    headers['Access-Control-Allow-Methods'] = 'POST';
    headers['Access-Control-Allow-Headers'] = 'Content-Type';
    headers['Access-Control-Max-Age'] = '600';
  }
  const answer = (status, body, close = false) => {
    if (response.headersSent || response.destroyed) return;
    if (close) headers.Connection = 'close';
    response.writeHead(status, headers);
    // A request whose body is left unread is not waited for: its connection ends with the answer.
    response.end(body === undefined ? undefined : JSON.stringify(body), () => {
      if (close) request.socket.destroy();
    });
  };
  if (pathOf(request.url) !== PATH) return answer(404, { error: 'Not found.', details: [] });
  if (request.method === 'OPTIONS') return answer(204);
  if (request.method !== 'POST') {
    headers.Allow = 'POST, OPTIONS';
    return answer(405, { error: 'Only POST is answered here.', details: [] });
  }
  try {
    if (!isJson(request.headers['content-type'])) throw new Refusal(415, 'The request must be sent as application/json.', [], true);
    const definition = definitionToSign(await readBody(request), builtinIds);
    answer(200, { signature: signTypeDefinition(definition, key) });
  } catch (error) {
    if (error instanceof Refusal) answer(error.status, { error: error.message, details: error.details }, error.close);
    else answer(500, { error: 'The service could not sign the type.', details: [] });
  }
}

/**
 * @param {{ key: import('node:crypto').KeyObject, origin?: string, builtinIds?: ReadonlySet<string> }} options
 */
export function createSigningService({ key, origin = APP_ORIGIN, builtinIds = builtinTypeIds() }) {
  const service = { key, origin, builtinIds };
  const server = createServer((request, response) => {
    handle(request, response, service).catch(() => response.destroy());
  });
  // HTTP that cannot be parsed: a plain 400 where the connection can still take it, then close.
  server.on('clientError', (_error, socket) => {
    if (!socket.writable || socket.writableEnded) socket.destroy();
    else socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n', () => socket.destroy());
  });
  return server;
}
