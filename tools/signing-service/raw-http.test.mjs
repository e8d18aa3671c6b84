// The signing service as its own process, sent raw HTTP over a socket: request targets that are
// not URLs, malformed request lines, headers and chunking, bodies over the cap, connections that
// never finish their request. Each gets an answer or a closed connection; the process lives on and
// still signs a valid request. It runs with 1024 file descriptors, a common default limit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { generateKeyPairSync } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { MAX_BODY_BYTES } from './signing-service.mjs';

const FILE_LIMIT = 1024;
const dir = mkdtempSync(join(tmpdir(), 'qel-signing-'));
let service;
let port;
let exited = null;

before(async () => {
  const keyFile = join(dir, 'key.pem');
  writeFileSync(keyFile, generateKeyPairSync('ec', { namedCurve: 'P-256' }).privateKey.export({ type: 'pkcs8', format: 'pem' }));
  const main = join(import.meta.dirname, 'main.mjs');
  service = spawn('prlimit', [`--nofile=${FILE_LIMIT}`, process.execPath, main, '--port', '0'], {
    env: { ...process.env, QEL_TYPE_SIGNING_KEY: keyFile },
    stdio: ['ignore', 'pipe', 'pipe']
  });
  service.on('exit', (code, signal) => (exited = { code, signal }));
  let errors = '';
  service.stderr.on('data', (d) => (errors += d));
  port = await new Promise((done, fail) => {
    let out = '';
    service.stdout.on('data', (d) => {
      out += d;
      const found = /127\.0\.0\.1:(\d+)\//.exec(out);
      if (found) done(Number(found[1]));
    });
    service.once('exit', () => fail(new Error(`the service did not start: ${errors}`)));
  });
});

after(() => {
  service.kill();
  rmSync(dir, { recursive: true, force: true });
});

/**
 * Sends `bytes` on a fresh connection; `end` half-closes after them. Resolves with what came
 * back once the service closed the connection, or after `wait` ms with the connection still open.
 */
function exchange(bytes, { end = true, wait = 5000 } = {}) {
  return new Promise((done, fail) => {
    const socket = connect(port, '127.0.0.1');
    let received = '';
    const timer = setTimeout(() => {
      socket.destroy();
      done({ received, closed: false });
    }, wait);
    socket.on('data', (d) => (received += d.toString('latin1')));
    socket.on('error', () => {}); // a reset by the service counts as a close
    socket.on('close', () => {
      clearTimeout(timer);
      done({ received, closed: true });
    });
    socket.on('connect', () => {
      socket.write(bytes, (error) => {
        if (error) return;
        if (end) socket.end();
      });
    });
    socket.on('timeout', fail);
  });
}

const VALID = JSON.stringify({
  typeDefinition: {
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
    license: 'free'
  },
  clientId: '0b7e4f7a-1c2d-4e3f-9a8b-7c6d5e4f3a2b'
});

/** A valid request on a connection of its own is signed. */
async function stillSigns() {
  assert.equal(exited, null, 'the service process is still running');
  const { received } = await exchange(
    `POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: ${Buffer.byteLength(VALID)}\r\nConnection: close\r\n\r\n${VALID}`
  );
  assert.equal(statusOf(received), 200, received.slice(0, 40));
  assert.match(received, /\{"signature":"[A-Za-z0-9_-]{86}"\}/);
}

const statusOf = (received) => Number(/^HTTP\/1\.1 (\d{3}) /.exec(received)?.[1] ?? NaN);

test('GET //[ and other targets that are not URLs are answered, and signing goes on', async () => {
  for (const target of ['//[', '//[::1', 'http://[::1', '//', '/get_signature?[', '*', '%', '/get_signature#[']) {
    const { received, closed } = await exchange(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);
    assert.ok(closed, target);
    assert.ok([400, 404, 405].includes(statusOf(received)), `${target}: ${received.slice(0, 40)}`);
  }
  await stillSigns();
});

test('a body over the cap is refused and its connection closed before the rest is sent', async () => {
  const declared = await exchange(
    `POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: ${MAX_BODY_BYTES + 1}\r\n\r\n{"typeDefinition":`,
    { end: false }
  );
  assert.ok(declared.closed, 'closed without the rest of the body');
  assert.equal(statusOf(declared.received), 413);
  const chunk = 'x'.repeat(16 * 1024);
  const chunked = await exchange(
    `POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n` +
      `${chunk.length.toString(16)}\r\n${chunk}\r\n`.repeat(5),
    { end: false }
  );
  assert.ok(chunked.closed, 'closed without the last chunk');
  assert.equal(statusOf(chunked.received), 413);
  await stillSigns();
});

test('a body that is not sent as application/json is refused', async () => {
  for (const header of ['Content-Type: text/plain\r\n', '']) {
    const { received } = await exchange(`POST /get_signature HTTP/1.1\r\nHost: x\r\n${header}Content-Length: ${Buffer.byteLength(VALID)}\r\n\r\n${VALID}`);
    assert.equal(statusOf(received), 415, header || 'no Content-Type');
    assert.doesNotMatch(received, /signature"/);
  }
});

test('seeded fuzz: raw malformed HTTP never stops the service', { timeout: 120_000 }, async () => {
  let seed = 20261217;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const methods = ['GET', 'POST', 'OPTIONS', 'PUT', 'BREW', '', 'G\u0000T', 'CONNECT', 'post', 'POST POST'];
  const targets = ['/get_signature', '//[', '*', 'http://[::1', '/%zz', '/get_signature?x=[', '', '/' + 'a'.repeat(9000), '\u00ff\u00fe', 'qel://localhost/get_signature', '/get_signature/../get_signature'];
  const versions = ['HTTP/1.1', 'HTTP/1.0', 'HTTP/9.9', 'HTTP/1', '', 'FOO/1.1', 'HTTP/1.1 extra'];
  const headers = [
    'Host: x', 'Content-Type: application/json', 'Content-Type: text/plain', 'Content-Length: 5', 'Content-Length: -1',
    'Content-Length: 99999999999999999999', 'Content-Length: 3\r\nContent-Length: 4', 'Transfer-Encoding: chunked',
    'Transfer-Encoding: gzip, chunked', 'Transfer-Encoding: chunked\r\nContent-Length: 10', 'X: \u0000', 'Bad Header', ':',
    'Origin: qel://localhost', 'X-Long: ' + 'a'.repeat(20000), 'Expect: 100-continue', ' folded: line', 'Host:'
  ];
  const bodies = [
    '', VALID, VALID.slice(0, 40), '5\r\nabcde\r\n0\r\n\r\n', 'zz\r\nab\r\n', '-1\r\n', 'ffffffffffffffff\r\nab', '0\r\n\r\n',
    '3\r\nabc', '1;ext=1\r\n{\r\n0\r\nTrailer: x\r\n\r\n', '[' .repeat(5000), '\u0000\u0001\u0002'
  ];
  const sends = [];
  for (let round = 0; round < 160; round++) {
    const lines = [`${pick(methods)} ${pick(targets)} ${pick(versions)}`];
    for (let n = Math.floor(random() * 4); n > 0; n--) lines.push(pick(headers));
    let bytes = lines.join(pick(['\r\n', '\n', '\r'])) + '\r\n\r\n' + pick(bodies);
    if (random() < 0.2) bytes = bytes.slice(0, Math.floor(random() * bytes.length));
    sends.push(Buffer.from(bytes, 'latin1'));
  }
  // A few connections at a time, as several programs would.
  for (let i = 0; i < sends.length; i += 8) {
    const results = await Promise.all(sends.slice(i, i + 8).map((bytes) => exchange(bytes, { end: true, wait: 8000 })));
    results.forEach(({ received, closed }, j) => {
      const round = i + j;
      assert.ok(closed, `round ${round}: the connection was left open`);
      assert.ok(received === '' || /^HTTP\/1\.1 \d{3} /.test(received), `round ${round}: ${JSON.stringify(received.slice(0, 60))}`);
    });
    assert.equal(exited, null, `the service ended after round ${i}`);
  }
  await stillSigns();
});

/** Opens `count` connections that each send part of a request and then nothing more. */
async function idleConnections(count, partial) {
  const sockets = [];
  for (let i = 0; i < count; i += 100) {
    const batch = Array.from({ length: Math.min(100, count - i) }, () => new Promise((done) => {
      const socket = connect(port, '127.0.0.1', () => socket.write(partial, () => done(socket)));
      socket.on('error', () => done(socket));
    }));
    sockets.push(...(await Promise.all(batch)));
  }
  return sockets;
}

test('more idle connections than the service can hold: a valid request is still signed within seconds', { timeout: 60_000 }, async () => {
  const halfHeaders = 'POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: appl';
  const halfBody = `POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: ${VALID.length}\r\n\r\n{"type`;
  const sockets = [...(await idleConnections(FILE_LIMIT, halfHeaders)), ...(await idleConnections(FILE_LIMIT / 2, halfBody))];
  try {
    const started = Date.now();
    await stillSigns();
    assert.ok(Date.now() - started < 5000, `signed after ${Date.now() - started} ms`);
  } finally {
    for (const socket of sockets) socket.destroy();
  }
});

test('a request that never finishes arriving is answered 408 and closed within seconds', { timeout: 60_000 }, async () => {
  const cases = {
    'headers': 'POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: appl',
    'body': `POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: ${VALID.length}\r\n\r\n{"type`
  };
  await Promise.all(Object.entries(cases).map(async ([what, bytes]) => {
    const started = Date.now();
    const { received, closed } = await exchange(bytes, { end: false, wait: 30_000 });
    assert.ok(closed, `${what}: the connection was left open`);
    assert.ok(Date.now() - started < 15_000, `${what}: closed after ${Date.now() - started} ms`);
    assert.ok(received === '' || statusOf(received) === 408, `${what}: ${received.slice(0, 40)}`);
  }));
});

test('Expect: 100-continue is answered 413 without "100 Continue" when the declared body is over the cap', async () => {
  const head = (length) => `POST /get_signature HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: ${length}\r\n\r\n`;
  for (const length of [MAX_BODY_BYTES + 1, 1_000_000_000]) {
    const { received, closed } = await exchange(head(length), { end: false });
    assert.ok(closed, `${length}: closed`);
    assert.equal(statusOf(received), 413, `${length}: ${received.slice(0, 40)}`);
    assert.doesNotMatch(received, /100 Continue/);
  }
  // Within the cap the client is told to go on, and the body is signed.
  const within = await new Promise((done) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(head(Buffer.byteLength(VALID))));
    let received = '';
    socket.on('data', (d) => {
      received += d.toString('latin1');
      if (/^HTTP\/1\.1 100 Continue\r\n\r\n$/.test(received)) socket.end(VALID);
    });
    socket.on('close', () => done(received));
  });
  assert.match(within, /^HTTP\/1\.1 100 Continue\r\n\r\nHTTP\/1\.1 200 /);
  assert.match(within, /"signature":"[A-Za-z0-9_-]{86}"/);
});
