// A local HTTPS release feed for the end-to-end tests: a CA made for the run, the release
// server of tools/test-services, and the processes of the program under test.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ROOT, endWithTest, stopWhenTestEnds } from './harness.mjs';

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

// The release server's answer to `path` (its own counts: /served, /waiting).
function ask(port, ca, path) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, path, ca: readFileSync(ca) }, (res) => {
      let body = '';
      res.on('data', (d) => (body += d));
      res.on('end', () => done(body));
    });
    req.on('error', fail);
    req.end();
  });
}

// A feed with release 9.9.9, its package at `packagePath` of the release server, and the updater
// settings that point at it (with `limits`); `served(path)` and `waiting()` read the server's counts.
export async function localFeed({ packagePath, feedPath = '/files/latest.json', limits = {} }) {
  const dir = mkdtempSync(join(tmpdir(), 'qel-checks-e2e-'));
  const certificates = makeCertificates(dir);
  run('minisign', ['-G', '-W', '-f', '-p', join(dir, 'release.pub'), '-s', join(dir, 'release.key')]);
  const root = join(dir, 'feed');
  mkdirSync(root);
  writeFileSync(join(root, 'package'), 'the package of 9.9.9');
  run('minisign', ['-S', '-s', join(dir, 'release.key'), '-m', join(root, 'package'), '-x', join(root, 'package.minisig')]);
  const server = startReleaseServer(certificates, root);
  const port = await server.port;
  writeFileSync(join(root, 'latest.json'), JSON.stringify({
    version: '9.9.9',
    platforms: { 'linux-x86_64': { url: `https://127.0.0.1:${port}${packagePath}`, signature: base64(join(root, 'package.minisig')) } }
  }));
  const settings = join(dir, 'updater.json');
  writeFileSync(settings, JSON.stringify({
    endpoints: [`https://127.0.0.1:${port}${feedPath}`],
    pubkey: base64(join(dir, 'release.pub')),
    ca_file: certificates.ca,
    ...limits
  }));
  return {
    argument: `--updater-settings=${settings}`,
    served: async (path) => Number(await ask(port, certificates.ca, `/served?path=${encodeURIComponent(path)}`)),
    waiting: async () => Number(await ask(port, certificates.ca, '/waiting')),
    // Removed when the test ends, or sooner by hand.
    remove: stopWhenTestEnds(() => {
      server.stop();
      rmSync(dir, { recursive: true, force: true });
    })
  };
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
