// Memory benchmark: PSS of a host's whole process tree (host, web and network processes) once
// its windows' pages have mounted and settled. The program's test build against the minimal
// host showing the same page, for 1 and 3 windows, taking turns; then the minimal host with
// its windows' views sharing one web process, for 1, 3 and 6 windows.
// The program's further windows are opened as the user does: Ctrl+N in its first window.
//
//   cmake --build build --target bench && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/memory.mjs [runs] [--smoke]
//
// --smoke: one run of 1 and 2 windows, no sharing (the test script's check that the benchmark still works).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 3);
const settleMs = 3000;
const program = join(root, 'build/qel-studio-test');
const minimalHost = join(root, 'build/bench/minimal-host');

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

// PSS in MiB: of the whole tree, of the host process alone, and the number of web processes.
function pss(pid) {
  const tree = descendants(pid);
  const of = (p) => {
    try {
      const m = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      return m ? Number(m[1]) / 1024 : 0;
    } catch {
      return 0;
    }
  };
  const name = (p) => {
    try {
      return readFileSync(`/proc/${p}/comm`, 'utf8').trim();
    } catch {
      return '';
    }
  };
  return {
    total: tree.reduce((sum, p) => sum + of(p), 0),
    host: of(pid),
    webProcesses: tree.filter((p) => name(p).startsWith('WebKitWebProces')).length
  };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// The program's main window, found by its role.
function mainWindow() {
  let ids = [];
  try {
    ids = xdotool('search', '--onlyvisible', '--name', 'QEL Studio').split('\n').filter(Boolean);
  } catch {
    return null;
  }
  return ids.find((id) => execFileSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { encoding: 'utf8' }).includes('"main"')) ?? null;
}

// Starts a host, waits for `windows` mounted pages (opening the program's further windows
// with Ctrl+N), lets them settle, measures, and stops the host.
function measure({ binary, args = [], windows, openMore }, home) {
  return new Promise((done, fail) => {
    const env = { ...process.env, QEL_REPORT_PAGE_MOUNT: '1', HOME: home, XDG_DATA_HOME: join(home, 'data'),
                  XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache') };
    const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => { child.kill('SIGKILL'); fail(new Error(`${binary}: ${windows} windows not mounted in 90 s`)); }, 90000);
    let mounted = 0;
    let out = '';
    child.stdout.on('data', async (chunk) => {
      out += chunk;
      const now = (out.match(/page-mounted/g) ?? []).length;
      if (now === mounted) return;
      mounted = now;
      if (mounted < windows) {
        if (openMore) {
          const id = mainWindow();
          if (id) {
            xdotool('windowfocus', '--sync', id);
            xdotool('key', 'ctrl+n');
          }
        }
        return;
      }
      await sleep(settleMs);
      const figures = pss(child.pid);
      clearTimeout(timer);
      child.once('exit', () => done(figures));
      child.kill('SIGTERM');
    });
    child.on('error', fail);
  });
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function series(configs) {
  const homes = configs.map(() => mkdtempSync(join(tmpdir(), 'qel-bench-')));
  const samples = configs.map(() => []);
  try {
    if (!smoke) for (const [i, config] of configs.entries()) await measure(config, homes[i]);
    for (let run = 0; run < runs; run++)
      for (const [i, config] of configs.entries()) samples[i].push(await measure(config, homes[i]));
  } finally {
    for (const home of homes) rmSync(home, { recursive: true, force: true });
  }
  return samples.map((list) => ({
    total: median(list.map((s) => s.total)),
    host: median(list.map((s) => s.host)),
    webProcesses: median(list.map((s) => s.webProcesses))
  }));
}

const mib = (value, width = 10) => value.toFixed(1).padStart(width);
const windowCounts = smoke ? [1, 2] : [1, 3];
console.log(`PSS once the pages have settled, median of ${runs} runs, MiB (tree = host + web + network processes)`);
console.log(' windows |  program (tree  host)   minimal host (tree  host) | ratio | web processes');
for (const windows of windowCounts) {
  // Ctrl+N reaches the program only once its window shows; the minimal host opens all at once.
  const [app, bare] = await series([
    { binary: program, windows, openMore: true },
    { binary: minimalHost, args: [`--windows=${windows}`], windows }
  ]);
  console.log(
    `${String(windows).padStart(8)} |${mib(app.total, 15)}${mib(app.host, 6)}  ${mib(bare.total, 20)}${mib(bare.host, 6)} |` +
      `${(app.total / bare.total).toFixed(2).padStart(6)} | ${app.webProcesses} / ${bare.webProcesses}`
  );
}
if (!smoke) {
  console.log('\nThe minimal host with its views sharing one web process');
  console.log(' windows |  separate (tree)   shared (tree) | web processes');
  for (const windows of [1, 3, 6]) {
    const [separate, shared] = await series([
      { binary: minimalHost, args: [`--windows=${windows}`], windows },
      { binary: minimalHost, args: [`--windows=${windows}`, '--shared'], windows }
    ]);
    console.log(`${String(windows).padStart(8)} |${mib(separate.total, 17)}${mib(shared.total, 16)} | ${separate.webProcesses} / ${shared.webProcesses}`);
  }
}
