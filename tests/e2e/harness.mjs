// Starts the test build of the program under WebKitWebDriver, each session with a home of
// its own (XDG folders in a temporary directory), and drives it with webdriverio.
import { spawn, execFileSync } from 'node:child_process';
import { test as nodeTest, afterEach, after } from 'node:test';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { remote } from 'webdriverio';
import { displayGroup } from './own-display.mjs';

// Whatever a test starts through this harness (the program, servers, homes) is stopped when that
// test ends, passed or failed, and a test that runs past its time limit fails: tests import `test`
// from here rather than from node:test.
const kTestTimeout = Number(process.env.QEL_E2E_TEST_TIMEOUT) || 300000;
// How long a teardown step may take before the next one runs anyway.
const kStopTimeout = 30000;

let tornDown = [];
let hooked = false;

function withTimeLimit(options) {
  return { timeout: kTestTimeout, ...options };
}

function hookTeardown() {
  if (hooked) return;
  hooked = true;
  afterEach(() => stopStarted());
  // Anything left holding the event loop after the last test (a server a test made by itself)
  // would keep the run from ending: report it and end.
  after(() => {
    setTimeout(() => {
      console.error(`left running after the tests: ${process.getActiveResourcesInfo().join(', ')}`);
      process.exit();
    }, 5000).unref();
  });
}

export function test(name, options, fn) {
  hookTeardown();
  if (typeof options === 'function') return nodeTest(name, withTimeLimit({}), options);
  return nodeTest(name, withTimeLimit(options), fn);
}

// Runs `stop` when the current test ends, after whatever was started later; stops started by
// hand first are harmless, since each stop runs once.
export function stopWhenTestEnds(stop) {
  let stopped;
  const run = () => {
    try {
      return Promise.resolve(stop());
    } catch (e) {
      return Promise.reject(e);
    }
  };
  const once = () => (stopped ??= run());
  tornDown.push(once);
  return once;
}

async function stopStarted() {
  const steps = tornDown.reverse();
  tornDown = [];
  for (const step of steps) await within(kStopTimeout, step().catch((e) => console.error(`teardown: ${e.message}`)));
}

// Processes started for a test (negative: a process group), killed if the test process ends
// before their test stopped them (a crash, a signal, the runner giving up on the file).
const live = new Set();
function killLive() {
  for (const pid of live) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  live.clear();
}
if (displayGroup) live.add(displayGroup);
process.on('exit', killLive);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    killLive();
    process.kill(process.pid, signal);
  });
}

// Ends the child process `child` (a server a test started) when the test ends: SIGTERM, then
// SIGKILL if it is still there after a while. Returns that stop, for a test that ends it sooner.
export function endWithTest(child, { group = false } = {}) {
  const pid = group ? -child.pid : child.pid;
  live.add(pid);
  const exited = new Promise((r) => {
    if (child.exitCode !== null || child.signalCode !== null) r();
    else child.once('exit', r);
  }).then(() => live.delete(pid));
  const signal = (name) => {
    try {
      process.kill(pid, name);
    } catch {
      // already gone
    }
  };
  return stopWhenTestEnds(async () => {
    signal('SIGTERM');
    await within(5000, exited);
    signal('SIGKILL');
    await exited;
  });
}

export const ROOT = resolve(import.meta.dirname, '../..');
export const APP_BINARY = process.env.QEL_TEST_BINARY ?? join(ROOT, 'build/qel-studio-test');

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Serves the HTTP `server` on a free port of 127.0.0.1: its base address, the `more` given, and
// a stop that ends the open connections as well.
export function serveLocally(server, more = {}) {
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        base: `http://127.0.0.1:${server.address().port}`,
        ...more,
        stop: stopWhenTestEnds(() => {
          server.closeAllConnections();
          return new Promise((r) => server.close(r));
        })
      })
    )
  );
}

async function waitFor(check, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      // not yet
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}
export { waitFor };

// `promise`, or nothing once `ms` have passed.
function within(ms, promise) {
  let timer;
  return Promise.race([promise, new Promise((r) => (timer = setTimeout(r, ms)))]).finally(() => clearTimeout(timer));
}
// For the benchmarks beside the tests, which drive other browsers as well.
export { remote };

// A user's home for the program: its data, config and cache folders live here.
export function makeHome() {
  const dir = mkdtempSync(join(tmpdir(), 'qel-e2e-'));
  for (const sub of ['data', 'config', 'cache', 'documents']) mkdirSync(join(dir, sub));
  return {
    dir,
    env: {
      HOME: dir,
      XDG_DATA_HOME: join(dir, 'data'),
      XDG_CONFIG_HOME: join(dir, 'config'),
      XDG_CACHE_HOME: join(dir, 'cache')
    },
    remove: stopWhenTestEnds(() => rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }))
  };
}

function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
  } catch {
    return [];
  }
}

// The processes of a process group: after the program ends, its web and network processes
// may still be writing page storage out, so the group is not killed before they end.
function groupMembers(pgid) {
  const members = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[2]) === pgid && fields[0] !== 'Z') members.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return members;
}

// Closes the getting-started guide that a fresh home shows, as a user would with Escape, so
// that it stays out of the tests' way; closing it stores the flag for later windows.
function closeGuide(browser) {
  return browser.execute(() => {
    if (document.querySelector('[aria-label="Getting started guide"]'))
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
  });
}

// Without accelerated compositing the engine presents a frame only when the page changes, and
// WebDriver's screenshot waits for the next frame: a page that sits still would never give one.
// While a screenshot is taken, one pixel in the corner flickers by an invisible amount.
function screenshotWhilePainting(browser) {
  const flicker = () => {
    const dot = document.createElement('div');
    dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
    document.documentElement.append(dot);
    let on = false;
    const timer = setInterval(() => (dot.style.background = (on = !on) ? 'rgba(0,0,0,0.004)' : 'transparent'), 16);
    window.__qelStopFlicker = () => {
      clearInterval(timer);
      dot.remove();
    };
  };
  const stop = () => window.__qelStopFlicker?.();
  browser.overwriteCommand('takeScreenshot', async (takeScreenshot) => {
    await browser.execute(flicker);
    try {
      return await takeScreenshot();
    } finally {
      await browser.execute(stop).catch(() => {});
    }
  });
}

// Starts the program (by default the test build) in `home` and connects to its main window;
// with `guide` the getting-started guide stays as the page shows it.
export async function startApp(home, { args = [], binary = APP_BINARY, guide = false } = {}) {
  const port = await freePort();
  // Its own process group, so that the program it starts goes with it.
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, ...home.env },
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true
  });
  live.add(-driver.pid);
  const exited = new Promise((r) => driver.once('exit', r)).then(() => live.delete(-driver.pid));
  const killGroup = (signal) => {
    try {
      process.kill(-driver.pid, signal);
    } catch {
      // already gone
    }
  };
  let driverLog = '';
  driver.stderr.on('data', (d) => (driverLog += d));
  try {
    await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/status`)).ok, { what: 'WebKitWebDriver' });
    const browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'silent',
      connectionRetryCount: 0,
      capabilities: {
        'webkitgtk:browserOptions': { binary, args }
      }
    });
    screenshotWhilePainting(browser);
    await waitFor(() => browser.execute(() => document.querySelector('[data-app-page]') !== null), {
      what: 'the application page'
    });
    if (!guide) await closeGuide(browser);
    return {
      browser,
      // WebDriver's process, under which the program and its web processes run.
      pid: driver.pid,
      // Whether the program still runs.
      running: () => childrenOf(driver.pid).length > 0,
      // Resolves once the program has ended by itself.
      ended: (timeout = 10000) =>
        waitFor(() => childrenOf(driver.pid).length === 0, { timeout, what: 'the program to end' }),
      // Ending the session closes the windows, and the program ends by itself.
      stop: stopWhenTestEnds(async () => {
        await within(15000, browser.deleteSession().catch(() => {}));
        await waitFor(() => childrenOf(driver.pid).length === 0, { timeout: 10000, what: 'the program to end' }).catch(
          () => {}
        );
        await waitFor(() => groupMembers(driver.pid).every((pid) => pid === driver.pid), {
          timeout: 5000,
          what: 'its web processes to end'
        }).catch(() => {});
        killGroup('SIGTERM');
        await within(5000, exited);
        killGroup('SIGKILL');
        await exited;
        driver.stderr.destroy();
      })
    };
  } catch (e) {
    killGroup('SIGKILL');
    driver.stderr.destroy();
    throw new Error(`${e.message}\n${driverLog}`);
  }
}

// A screenshot for a person to look at, in build/e2e-shots.
export async function shoot(browser, name) {
  mkdirSync(join(ROOT, 'build/e2e-shots'), { recursive: true });
  await browser.saveScreenshot(join(ROOT, 'build/e2e-shots', name));
}

// Names and geometry of the program's top-level X windows, through xdotool.
export function windowNames() {
  try {
    const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', 'QEL Studio'], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .filter(Boolean);
    return ids.map((id) => execFileSync('xdotool', ['getwindowname', id], { encoding: 'utf8' }).trim());
  } catch {
    return [];
  }
}
