// Start-up benchmark: time from starting a host to its application page being mounted, and
// the memory (PSS) of the host with its web processes once the page has settled. Compares the
// program's test build with bench/minimal_host.cpp loading the same page build the same way,
// under each rendering policy of the web view (bench/renderings.mjs).
//
// The hosts take turns, so that all see the same load of the machine.
//
//   cmake --build build --target bench && xvfb-run -a node bench/startup.mjs [runs] [--rendering=a,b] [--smoke]
//
// --smoke: one run of each, no warm-up (the test script's check that the benchmark still works).
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { descendants } from './process-tree.mjs';
import { renderingEnv, renderingsFromArgs } from './renderings.mjs';

const root = resolve(import.meta.dirname, '..');
const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 7);
const settleMs = 1500;
const renderings = renderingsFromArgs(process.argv);
const binaries = [
  { name: 'qel-studio', binary: join(root, 'build/qel-studio-test') },
  { name: 'minimal host', binary: join(root, 'build/bench/minimal-host') }
];
const hosts = renderings.flatMap((rendering) => binaries.map((b) => ({ ...b, rendering })));

const monotonicMicros = () => Number(process.hrtime.bigint() / 1000n);

function pssKiB(pid) {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      const m = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) total += Number(m[1]);
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

function once(host, home) {
  return new Promise((done, fail) => {
    const env = { ...process.env, QEL_REPORT_PAGE_MOUNT: '1', HOME: home, XDG_DATA_HOME: join(home, 'data'),
                  XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache'), ...renderingEnv(host.rendering) };
    const started = monotonicMicros();
    const child = spawn(host.binary, [], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => { child.kill('SIGKILL'); fail(new Error(`${host.name}: no mount in 60 s`)); }, 60000);
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/page-mounted (\d+)/);
      if (!m || child.measured) return;
      child.measured = true;
      const startupMs = (Number(m[1]) - started) / 1000;
      setTimeout(() => {
        const pss = pssKiB(child.pid);
        clearTimeout(timer);
        const tree = descendants(child.pid);
        child.once('exit', () => gone(tree).then(() => done({ startupMs, pssMiB: pss / 1024 })));
        child.kill('SIGTERM');
      }, settleMs);
    });
    child.on('error', fail);
  });
}

// Resolves once the processes are gone (web processes end a moment after their host).
async function gone(pids) {
  const alive = (p) => { try { process.kill(p, 0); return true; } catch { return false; } };
  for (let i = 0; i < 50 && pids.some(alive); i++) await new Promise((r) => setTimeout(r, 100));
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const homes = hosts.map(() => mkdtempSync(join(tmpdir(), 'qel-bench-')));
const samples = hosts.map(() => []);
try {
  // The warm-up fills the caches and the data folders.
  if (!smoke) for (const [i, host] of hosts.entries()) await once(host, homes[i]);
  for (let run = 0; run < runs; run++)
    for (const [i, host] of hosts.entries()) samples[i].push(await once(host, homes[i]));
} finally {
  for (const home of homes) rmSync(home, { recursive: true, force: true });
}
const results = hosts.map((host, i) => ({
  host: host.name,
  rendering: host.rendering,
  startup: median(samples[i].map((s) => s.startupMs)),
  pss: median(samples[i].map((s) => s.pssMiB))
}));

console.log(`start-up to mounted page and memory, median of ${runs} runs`);
console.log(`${'host'.padEnd(16)}${'rendering'.padEnd(24)}start-up (ms)   PSS (MiB)`);
for (const r of results)
  console.log(`${r.host.padEnd(16)}${r.rendering.padEnd(24)}${r.startup.toFixed(0).padStart(13)}${r.pss.toFixed(1).padStart(12)}`);
for (const rendering of renderings) {
  const [app, bare] = results.filter((r) => r.rendering === rendering);
  console.log(`${'ratio'.padEnd(16)}${rendering.padEnd(24)}${(app.startup / bare.startup).toFixed(2).padStart(13)}${(app.pss / bare.pss).toFixed(2).padStart(12)}`);
}
if (renderings.length > 1) {
  const [base, ...others] = renderings;
  const of = (rendering) => results.find((r) => r.host === 'qel-studio' && r.rendering === rendering);
  for (const other of others)
    console.log(`qel-studio's start-up under ${other} against ${base}: ${(of(other).startup / of(base).startup).toFixed(2)} (at most 1.00 is no slower)`);
}
