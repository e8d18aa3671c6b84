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
/** A request that has not fully arrived by then is answered 408 and its connection closed. */
export const HEADERS_TIMEOUT_MS = 5_000;
export const REQUEST_TIMEOUT_MS = 10_000;
/** Well under the common limit of 1024 open files; beyond it the oldest connection gives way. */
export const MAX_CONNECTIONS = 512;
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

/**
 * A client that waits for "100 Continue" is told to go on only once the declared size is known to fit.
 * @param {import('node:http').IncomingMessage} request @param {import('node:http').ServerResponse} response
 * @returns {Promise<string>}
 */
function readBody(request, response) {
  return new Promise((resolve, reject) => {
    if (Number(request.headers['content-length']) > MAX_BODY_BYTES) {
      reject(tooLarge());
      return;
    }
    // Any other expectation was answered 417 before the request got here.
    if (request.headers.expect !== undefined) response.writeContinue();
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
    const definition = definitionToSign(await readBody(request, response), builtinIds);
    answer(200, { signature: signTypeDefinition(definition, key) });
  } catch (error) {
    if (error instanceof Refusal) answer(error.status, { error: error.message, details: error.details }, error.close);
    else answer(500, { error: 'The service could not sign the type.', details: [] });
  }
}

/**
 * Keeps at most `max` connections open: a new one closes the oldest, so that connections left
 * half-sent can never make the service turn new ones away.
 * @param {import('node:http').Server} server @param {number} max
 */
function capConnections(server, max) {
  /** @type {Set<import('node:net').Socket>} in the order they were opened */
  const open = new Set();
  server.on('connection', (socket) => {
    open.add(socket);
    socket.once('close', () => open.delete(socket));
    if (open.size > max) {
      const [oldest] = open;
      open.delete(oldest);
      oldest.destroy();
    }
  });
}

/**
 * @param {{ key: import('node:crypto').KeyObject, origin?: string, builtinIds?: ReadonlySet<string> }} options
 */
export function createSigningService({ key, origin = APP_ORIGIN, builtinIds = builtinTypeIds() }) {
  const service = { key, origin, builtinIds };
  const listener = (request, response) => {
    handle(request, response, service).catch(() => response.destroy());
  };
  const server = createServer({ connectionsCheckingInterval: 1000 }, listener);
  server.headersTimeout = HEADERS_TIMEOUT_MS;
  server.requestTimeout = REQUEST_TIMEOUT_MS;
  server.on('checkContinue', listener);
  capConnections(server, MAX_CONNECTIONS);
  // HTTP that cannot be parsed, or that did not arrive in time: a plain 400 or 408 where the
  // connection can still take it, then close.
  server.on('clientError', (error, socket) => {
    const status = error.code === 'ERR_HTTP_REQUEST_TIMEOUT' ? '408 Request Timeout' : '400 Bad Request';
    if (!socket.writable || socket.writableEnded) socket.destroy();
    else socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`, () => socket.destroy());
  });
  return server;
}
