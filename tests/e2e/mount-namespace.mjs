// The program under test in a mount namespace of its own, so that what it sees of a few paths
// is the test's alone: a resolver configuration that names the test's name server, or a folder
// made read-only. Needs the right to make a mount namespace (root here); canMakeNamespaces says
// whether the machine gives it.
import { execFileSync } from 'node:child_process';
import { chmodSync, writeFileSync } from 'node:fs';
import { createSocket } from 'node:dgram';
import { join } from 'node:path';
import { stopWhenTestEnds } from './harness.mjs';

export function canMakeNamespaces() {
  try {
    execFileSync('unshare', ['--mount', 'true'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const quoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;

// A script that starts `program` with its arguments in a new mount namespace, `resolvConf` (a
// file) in place of /etc/resolv.conf and each of `readOnly` (folders) read-only. The program
// keeps the script's process, so WebDriver and the tests see it as the program.
export function namespacedProgram(dir, program, { resolvConf, readOnly = [] } = {}) {
  const mounts = [];
  if (resolvConf) mounts.push(`mount --bind ${quoted(resolvConf)} /etc/resolv.conf`);
  for (const folder of readOnly)
    mounts.push(`mount --bind ${quoted(folder)} ${quoted(folder)}`, `mount -o remount,bind,ro ${quoted(folder)}`);
  const script = join(dir, 'namespaced-program');
  const inner = [...mounts, 'exec "$0" "$@"'].join(' && ');
  writeFileSync(script, `#!/bin/sh\nexec unshare --mount --propagation private sh -c ${quoted(inner)} ${quoted(program)} "$@"\n`);
  chmodSync(script, 0o755);
  return script;
}

// A name server that reads every query and answers none, on port 53 of a loopback address of
// its own; `resolvConf` names it for lookups that wait `timeout` seconds for it.
export async function silentNameServer(dir, { timeout = 30 } = {}) {
  const address = `127.53.${1 + Math.floor(Math.random() * 250)}.${1 + Math.floor(Math.random() * 250)}`;
  const socket = createSocket('udp4');
  let queries = 0;
  socket.on('message', () => (queries += 1));
  await new Promise((done, fail) => {
    socket.once('error', fail);
    socket.bind(53, address, done);
  });
  const resolvConf = join(dir, 'resolv.conf');
  writeFileSync(resolvConf, `nameserver ${address}\noptions timeout:${timeout} attempts:1\n`);
  return {
    resolvConf,
    queries: () => queries,
    stop: stopWhenTestEnds(() => new Promise((done) => socket.close(done)))
  };
}
