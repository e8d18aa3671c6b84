// Memory benchmark: PSS of a host's whole process tree (host, web and network processes) once
// its windows' pages have mounted and settled. The program's test build and the minimal host
// showing the same page, each with 1, 3 and 6 windows, under each rendering policy of the web
// view (bench/renderings.mjs), taking turns; with what each further window costs. Then the
// minimal host with its windows' views sharing one web process, for 1, 3 and 6 windows.
// The program runs under WebKitWebDriver, which opens its further windows with the command that
// File > New calls; the minimal host opens all its windows at once.
// What sharing costs: the longest a window's events wait while a document of 5,000 tasks opens
// in a further window of the minimal host, with separate and with shared web processes.
//
//   cmake --build build --target bench && xvfb-run -a -s "-screen 0 1600x1000x24" node bench/memory.mjs [runs] [--rendering=a,b] [--smoke]
//
// --smoke: one run of 1 and 2 windows under the program's own rendering policy, no sharing, and
// the wait beside an import of 100 tasks (the test script's check that the benchmark still works).
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { makeHome, startApp } from '../tests/e2e/harness.mjs';
import { call } from '../tests/e2e/bridge.mjs';
import { generatedDiagramXml } from './generated-diagram.mjs';
import { descendants } from './process-tree.mjs';
import { renderingEnv, renderingsFromArgs } from './renderings.mjs';

const root = resolve(import.meta.dirname, '..');
const smoke = process.argv.includes('--smoke');
const counts = process.argv.slice(2).filter((a) => /^\d+$/.test(a));
const runs = smoke ? 1 : Number(counts[0] ?? 3);
const settleMs = 3000;
const minimalHost = join(root, 'build/bench/minimal-host');
const renderings = smoke ? renderingsFromArgs(process.argv, ['chosen']) : renderingsFromArgs(process.argv);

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

// Starts the minimal host with `windows` windows, waits for their pages to mount and settle,
// measures, and stops it.
function measureMinimal(args, windows, home) {
  return new Promise((done, fail) => {
    const env = { ...process.env, QEL_REPORT_PAGE_MOUNT: '1', ...home.env };
    if (!home.env.QEL_RENDERING) delete env.QEL_RENDERING;
    const child = spawn(minimalHost, [`--windows=${windows}`, ...args], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => { child.kill('SIGKILL'); fail(new Error(`minimal host: ${windows} windows not mounted in 90 s`)); }, 90000);
    let out = '';
    let measured = false;
    child.stdout.on('data', async (chunk) => {
      out += chunk;
      if (measured || (out.match(/page-mounted/g) ?? []).length < windows) return;
      measured = true;
      await sleep(settleMs);
      const figures = pss(child.pid);
      clearTimeout(timer);
      const tree = descendants(child.pid);
      child.once('exit', () => gone(tree).then(() => done(figures)));
      child.kill('SIGTERM');
    });
    child.on('error', fail);
  });
}

// The program's process: the test build that WebKitWebDriver started with this home.
function programPid(home) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('qel-studio-tes')) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`HOME=${home.dir}`)) return Number(entry);
    } catch {
      // gone meanwhile, or not ours
    }
  }
  return null;
}

async function measureProgram(windows, home) {
  const app = await startApp(home);
  let tree = [];
  try {
    const { browser } = app;
    for (let i = 1; i < windows; i++) await call(browser, 'open_new_window', { x: 40 * i, y: 30 * i });
    const deadline = Date.now() + 90000;
    let handles = [];
    while ((handles = await browser.getWindowHandles()).length < windows) {
      if (Date.now() > deadline) throw new Error(`qel-studio: ${windows} windows not open in 90 s`);
      await sleep(200);
    }
    for (const handle of handles) {
      await browser.switchToWindow(handle);
      while (!(await browser.execute(() => document.querySelector('[data-app-page]') !== null))) {
        if (Date.now() > deadline) throw new Error(`qel-studio: ${windows} pages not mounted in 90 s`);
        await sleep(200);
      }
    }
    await sleep(settleMs);
    const pid = programPid(home);
    if (!pid) throw new Error('qel-studio: its process was not found');
    tree = descendants(pid);
    return pss(pid);
  } finally {
    await app.stop();
    await gone(tree);
  }
}

const measure = (config, home) => (config.program ? measureProgram(config.windows, home) : measureMinimal(config.args ?? [], config.windows, home));

// Resolves once the processes are gone (web processes end a moment after their host).
async function gone(pids) {
  const alive = (p) => { try { process.kill(p, 0); return true; } catch { return false; } };
  for (let i = 0; i < 50 && pids.some(alive); i++) await new Promise((r) => setTimeout(r, 100));
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// Each config: { program, windows, rendering, args }; one home per config, all taking turns.
async function series(configs) {
  const homes = configs.map((config) => {
    const home = makeHome();
    if (config.rendering) Object.assign(home.env, renderingEnv(config.rendering));
    return home;
  });
  const samples = configs.map(() => []);
  try {
    if (!smoke) for (const [i, config] of configs.entries()) if (config.windows === 1) await measure(config, homes[i]);
    for (let run = 0; run < runs; run++)
      for (const [i, config] of configs.entries()) samples[i].push(await measure(config, homes[i]));
  } finally {
    for (const home of homes) home.remove();
  }
  return samples.map((list) => ({
    total: median(list.map((s) => s.total)),
    host: median(list.map((s) => s.host)),
    webProcesses: median(list.map((s) => s.webProcesses))
  }));
}

const mib = (value, width = 10) => value.toFixed(1).padStart(width);
const windowCounts = smoke ? [1, 2] : [1, 3, 6];
const hosts = [{ name: 'program', program: true }, { name: 'minimal host', program: false }];
const configs = [];
for (const host of hosts)
  for (const rendering of renderings)
    for (const windows of windowCounts) configs.push({ host: host.name, program: host.program, rendering, windows });
const results = await series(configs);
const resultOf = (host, rendering, windows) =>
  results[configs.findIndex((c) => c.host === host && c.rendering === rendering && c.windows === windows)];

const last = windowCounts[windowCounts.length - 1];
console.log(`PSS once the pages have settled, median of ${runs} runs, MiB (tree = host + web + network processes;`);
console.log(`host = the host process alone). Each further window: what the tree grew by per window added, from`);
console.log(`one count of windows to the next, and from 1 to ${last} windows.`);
const steps = windowCounts.slice(1).map((w, i) => `${windowCounts[i]}→${w}`);
console.log(
  `${'host'.padEnd(13)}${'rendering'.padEnd(24)}|${windowCounts.map((w) => `${w} window${w === 1 ? ' ' : 's'}`.padStart(12)).join('')} |` +
    ` each further window: ${steps.map((s) => s.padStart(7)).join('')}${`1→${last}`.padStart(7)} | host alone | web processes`
);
for (const host of hosts) {
  for (const rendering of renderings) {
    const rows = windowCounts.map((w) => resultOf(host.name, rendering, w));
    const per = (a, b) => (rows[b].total - rows[a].total) / (windowCounts[b] - windowCounts[a]);
    const further = [...rows.slice(1).map((_, i) => per(i, i + 1)), per(0, rows.length - 1)];
    console.log(
      `${host.name.padEnd(13)}${rendering.padEnd(24)}|${rows.map((r) => mib(r.total, 12)).join('')} |` +
        `${' '.repeat(21)}${further.map((f) => mib(f, 7)).join('')} |` +
        `${mib(rows[0].host, 11)} | ${rows.map((r) => r.webProcesses).join(' / ')}`
    );
  }
}
if (!smoke) {
  console.log('\nThe minimal host with its views sharing one web process (the program\'s own rendering policy)');
  console.log(' windows |  separate (tree)   shared (tree) | web processes');
  for (const windows of [1, 3, 6]) {
    const [separate, shared] = await series([
      { windows },
      { args: ['--shared'], windows }
    ]);
    console.log(`${String(windows).padStart(8)} |${mib(separate.total, 17)}${mib(shared.total, 16)} | ${separate.webProcesses} / ${shared.webProcesses}`);
  }
}

// The longest wait of the first window's events while a further window opens the document.
function measureWait(args, home, file) {
  return new Promise((done, fail) => {
    const env = { ...process.env, QEL_REPORT_PAGE_MOUNT: '1', ...home.env };
    delete env.QEL_RENDERING;
    const child = spawn(minimalHost, ['--windows=1', `--import-beside=${file}`, ...args], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => { child.kill('SIGKILL'); fail(new Error('minimal host: the import beside a window did not end in 180 s')); }, 180000);
    let out = '';
    // Its web and network processes, taken while the host still runs: they end a moment after it.
    let tree = [];
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (tree.length === 0 && /longest-wait/.test(out)) tree = descendants(child.pid);
    });
    child.on('error', fail);
    child.on('exit', () => {
      clearTimeout(timer);
      const m = out.match(/longest-wait ([\d.]+) import ([\d.]+)/);
      if (!m) return fail(new Error(`minimal host: no wait reported (${out.trim()})`));
      gone(tree).then(() => done({ waitMs: Number(m[1]), importMs: Number(m[2]) }));
    });
  });
}

const waitTasks = smoke ? 100 : 5000;
const waitHomes = [makeHome(), makeHome()];
const waitFile = join(waitHomes[0].dir, 'documents', 'handed.bpmn');
writeFileSync(waitFile, generatedDiagramXml(waitTasks));
const waits = { separate: [], shared: [] };
try {
  for (let run = 0; run < runs; run++) {
    waits.separate.push(await measureWait([], waitHomes[0], waitFile));
    waits.shared.push(await measureWait(['--shared'], waitHomes[1], waitFile));
  }
} finally {
  for (const home of waitHomes) home.remove();
}
const ms = (value, width) => value.toFixed(0).padStart(width);
console.log(`\nA window's longest wait (a 10 ms timer's longest gap: what a key press would wait) while a further`);
console.log(`window of the minimal host opens a document of ${waitTasks} tasks, median of ${runs} runs, ms`);
console.log(' web processes |  longest wait   further window open and imported');
for (const [model, list] of Object.entries(waits))
  console.log(`${model.padStart(14)} |${ms(median(list.map((w) => w.waitMs)), 14)} ${ms(median(list.map((w) => w.importMs)), 34)}`);
