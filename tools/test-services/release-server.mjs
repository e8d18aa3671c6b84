// A release feed and package server on 127.0.0.1 for the updater's tests.
// Usage: node release-server.mjs <cert.pem> <key.pem> <root folder>
// Prints "PORT <n>" once it listens.
//   /files/<path>         a file below the root folder (404 when missing)
//   /status/<code>        that status, empty body
//   /redirect?to=<url>    302 to the address
//   /stall                accepts the request and never answers
//   /stall-body           answers 200 and sends part of the body, then nothing
//   /stream/<n>           n bytes without a length
//   /announced/<n>        n bytes with their length announced
//   /drip/<n>             n bytes announced, sent one every 100 ms
//   /slow/<ms>/<path>     the file below the root folder, its length announced, sent in 20
//                         parts over <ms> milliseconds
//   /waiting              how many /stall and /drip answers are under way, as text
//   /served?path=<path>   how many requests for that path came, as text
import { createServer } from 'node:https';
import { readFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { join, normalize } from 'node:path';

const [cert, key, root] = process.argv.slice(2);
let waiting = 0;
const served = new Map();

// Counts the answer as under way until its connection closes.
function underWay(res) {
  waiting += 1;
  res.once('close', () => (waiting -= 1));
}

function drip(res, total) {
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': total });
  underWay(res);
  let sent = 0;
  const timer = setInterval(() => {
    res.write(Buffer.of(0x44));
    if (++sent < total) return;
    clearInterval(timer);
    res.end();
  }, 100);
  res.once('close', () => clearInterval(timer));
}

function sendSlowly(res, body, ms) {
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
  const part = Math.ceil(body.length / 20);
  let sent = 0;
  const timer = setInterval(() => {
    res.write(body.subarray(sent, sent + part));
    sent += part;
    if (sent < body.length) return;
    clearInterval(timer);
    res.end();
  }, ms / 20);
  res.once('close', () => clearInterval(timer));
}

async function handle(req, res) {
  const url = new URL(req.url, 'https://127.0.0.1');
  const path = url.pathname;
  served.set(path, (served.get(path) ?? 0) + 1);
  if (path === '/served') return res.writeHead(200, { 'Content-Type': 'text/plain' }).end(String(served.get(url.searchParams.get('path')) ?? 0));
  const slow = path.match(/^\/slow\/(\d+)\/(.+)$/);
  if (slow) {
    const relative = normalize(decodeURIComponent(slow[2]));
    if (relative.startsWith('..')) return res.writeHead(403).end();
    try {
      return sendSlowly(res, await readFile(join(root, relative)), Number(slow[1]));
    } catch {
      return res.writeHead(404).end();
    }
  }
  if (path.startsWith('/files/')) {
    const relative = normalize(decodeURIComponent(path.slice('/files/'.length)));
    if (relative.startsWith('..')) return res.writeHead(403).end();
    try {
      const body = await readFile(join(root, relative));
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
      return res.end(body);
    } catch {
      return res.writeHead(404).end();
    }
  }
  if (path.startsWith('/status/')) return res.writeHead(Number(path.slice('/status/'.length))).end();
  if (path === '/redirect') return res.writeHead(302, { Location: url.searchParams.get('to') }).end();
  if (path === '/stall') return underWay(res);
  if (path === '/stall-body') {
    res.writeHead(200, { 'Content-Length': 1000 });
    return res.write(Buffer.alloc(10, 0x41));
  }
  if (path === '/waiting') return res.writeHead(200, { 'Content-Type': 'text/plain' }).end(String(waiting));
  const dripped = path.match(/^\/drip\/(\d+)$/);
  if (dripped) return drip(res, Number(dripped[1]));
  const sized = path.match(/^\/(stream|announced)\/(\d+)$/);
  if (sized) {
    const total = Number(sized[2]);
    res.writeHead(200, sized[1] === 'announced' ? { 'Content-Length': total } : {});
    const chunk = Buffer.alloc(64 * 1024, 0x42);
    let sent = 0;
    const pump = () => {
      while (sent < total) {
        const part = chunk.subarray(0, Math.min(chunk.length, total - sent));
        sent += part.length;
        if (!res.write(part)) return res.once('drain', pump);
      }
      res.end();
    };
    return pump();
  }
  res.writeHead(404).end();
}

const server = createServer({ cert: readFileSync(cert), key: readFileSync(key) }, (req, res) => {
  handle(req, res).catch(() => res.destroy());
});
server.on('clientError', (_, socket) => socket.destroy());
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`PORT ${server.address().port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
