// Starts the test build of the program under WebKitWebDriver, each session with a home of
// its own (XDG folders in a temporary directory), and drives it with webdriverio.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { remote } from 'webdriverio';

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
        stop: () => {
          server.closeAllConnections();
          return new Promise((r) => server.close(r));
        }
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
    remove: () => rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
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
  const exited = new Promise((r) => driver.once('exit', r));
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
      async stop() {
        await browser.deleteSession().catch(() => {});
        await waitFor(() => childrenOf(driver.pid).length === 0, { timeout: 10000, what: 'the program to end' }).catch(
          () => {}
        );
        await waitFor(() => groupMembers(driver.pid).every((pid) => pid === driver.pid), {
          timeout: 5000,
          what: 'its web processes to end'
        }).catch(() => {});
        killGroup('SIGTERM');
        await exited;
        killGroup('SIGKILL');
        driver.stderr.destroy();
      }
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
