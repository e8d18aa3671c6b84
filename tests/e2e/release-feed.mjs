// A local HTTPS release feed for the end-to-end tests: a CA made for the run, the release
// server of tools/test-services, and the processes of the program under test.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, endWithTest } from './harness.mjs';

export const run = (program, args) => execFileSync(program, args, { stdio: 'ignore' });
export const base64 = (file) => readFileSync(file).toString('base64');

// A CA and a server certificate for 127.0.0.1, made for this run.
export function makeCertificates(dir) {
  const p = (name) => join(dir, name);
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  writeFileSync(p('server.ext'), 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n');
  run('openssl', ['req', '-x509', ...ec, '-keyout', p('ca.key'), '-out', p('ca.pem'), '-days', '1', '-subj', '/CN=QEL e2e CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign']);
  run('openssl', ['req', ...ec, '-keyout', p('server.key'), '-out', p('server.csr'), '-subj', '/CN=release server']);
  run('openssl', ['x509', '-req', '-in', p('server.csr'), '-CA', p('ca.pem'), '-CAkey', p('ca.key'), '-CAcreateserial',
    '-out', p('server.pem'), '-days', '1', '-extfile', p('server.ext')]);
  return { ca: p('ca.pem'), cert: p('server.pem'), key: p('server.key') };
}

export function startReleaseServer({ cert, key }, root) {
  const server = spawn(process.execPath, [join(ROOT, 'tools/test-services/release-server.mjs'), cert, key, root], {
    stdio: ['ignore', 'pipe', 'inherit']
  });
  const stop = endWithTest(server);
  const port = new Promise((done, fail) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const found = out.match(/PORT (\d+)/);
      if (found) done(Number(found[1]));
    });
    server.once('exit', () => fail(new Error('the release server ended')));
  });
  return { port, stop };
}

// Processes running this executable file (not one it replaced).
export function processesOf(executable) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === executable) pids.push(Number(entry));
    } catch {
      // gone, or not ours
    }
  }
  return pids;
}
