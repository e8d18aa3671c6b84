// One Chromium window for the benchmarks that set the diagram toolkit alone beside the program:
// Debian's chromium and chromium-driver found on PATH, a new empty profile, WebDriver on a free
// port of 127.0.0.1, `work` given the session and the pid under which the browser's processes run;
// all of it stopped and removed afterwards.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { freePort, remote, waitFor } from '../tests/e2e/harness.mjs';

function onPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  throw new Error(`${name} is not on PATH (scripts/setup.sh installs it)`);
}

export function chromiumArgs(profile, { width, height }) {
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`
  ];
  // The sandbox needs an unprivileged user; as root Chromium refuses to start with it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

export async function inChromiumWindow(work, size = { width: 1600, height: 1000 }) {
  const binary = onPath('chromium');
  const port = await freePort();
  const profile = mkdtempSync(join(tmpdir(), 'qel-chromium-'));
  const driver = spawn(onPath('chromedriver'), [`--port=${port}`, '--allowed-ips=127.0.0.1'], {
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true
  });
  const exited = new Promise((r) => driver.once('exit', r));
  let driverLog = '';
  driver.stderr.on('data', (d) => (driverLog += d));
  let browser;
  try {
    await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/status`)).ok, { what: 'chromedriver' });
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'silent',
      connectionRetryCount: 0,
      capabilities: { browserName: 'chrome', 'goog:chromeOptions': { binary, args: chromiumArgs(profile, size) } }
    });
    return await work(browser, driver.pid);
  } catch (e) {
    throw new Error(`${e.message}\n${driverLog}`);
  } finally {
    await browser?.deleteSession().catch(() => {});
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      // already gone
    }
    await exited;
    driver.stderr.destroy();
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}
