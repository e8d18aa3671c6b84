// Start-up benchmark: time from starting a host to its application page being mounted, and
// the memory (PSS) of the host with its web processes once the page has settled. Compares the
// program's test build with bench/minimal_host.cpp loading the same page build the same way.
//
//   cmake --build build --target bench && xvfb-run -a node bench/startup.mjs [runs]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
const runs = Number(process.argv[2] ?? 7);
const settleMs = 1500;
const hosts = [
  { name: 'qel-studio', binary: join(root, 'build/qel-studio-test') },
  { name: 'minimal host', binary: join(root, 'build/bench/minimal-host') }
];

const monotonicMicros = () => Number(process.hrtime.bigint() / 1000n);

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const all = [];
  const queue = [pid];
  while (queue.length) {
    const p = queue.shift();
    all.push(p);
    queue.push(...(children.get(p) ?? []));
  }
  return all;
}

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
                  XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache') };
    const started = monotonicMicros();
    const child = spawn(host.binary, [], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => { child.kill('SIGKILL'); fail(new Error(`${host.name}: no mount in 30 s`)); }, 30000);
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
        child.once('exit', () => done({ startupMs, pssMiB: pss / 1024 }));
        child.kill('SIGTERM');
      }, settleMs);
    });
    child.on('error', fail);
  });
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const results = [];
for (const host of hosts) {
  const home = mkdtempSync(join(tmpdir(), 'qel-bench-'));
  try {
    await once(host, home); // warm-up: fills the caches and the data folder
    const samples = [];
    for (let i = 0; i < runs; i++) samples.push(await once(host, home));
    results.push({ host: host.name, startup: median(samples.map((s) => s.startupMs)), pss: median(samples.map((s) => s.pssMiB)) });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

const [app, bare] = results;
console.log(`start-up to mounted page and memory, median of ${runs} runs`);
console.log('host            start-up (ms)   PSS (MiB)');
for (const r of results) console.log(`${r.host.padEnd(16)}${r.startup.toFixed(0).padStart(13)}${r.pss.toFixed(1).padStart(12)}`);
console.log(`${'ratio'.padEnd(16)}${(app.startup / bare.startup).toFixed(2).padStart(13)}${(app.pss / bare.pss).toFixed(2).padStart(12)}`);
