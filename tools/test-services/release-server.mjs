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
import { createServer } from 'node:https';
import { readFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { join, normalize } from 'node:path';

const [cert, key, root] = process.argv.slice(2);

async function handle(req, res) {
  const url = new URL(req.url, 'https://127.0.0.1');
  const path = url.pathname;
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
  if (path === '/stall') return;
  if (path === '/stall-body') {
    res.writeHead(200, { 'Content-Length': 1000 });
    return res.write(Buffer.alloc(10, 0x41));
  }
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
