// Large bodies between a page and the shell: the cap on request bodies, 10 MB each way, and
// a second window whose calls keep being answered meanwhile. Prints what it measures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, startApp } from './harness.mjs';
import { call } from './bridge.mjs';
import { switchToWindow } from './app-windows.mjs';
import { pageStarted } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';

// In the current window: calls the shell over and over, keeping when each call went out and
// how long its answer took, and how late a 4 ms timer fires.
const startPinging = (browser) =>
  browser.execute(() => {
    window.__pings = [];
    window.__timerGap = 0;
    window.__pinging = true;
    let last = performance.now();
    window.__timer = setInterval(() => {
      const now = performance.now();
      window.__timerGap = Math.max(window.__timerGap, now - last);
      last = now;
    }, 4);
    (async () => {
      while (window.__pinging) {
        const sent = Date.now();
        const t0 = performance.now();
        await fetch('/ipc/get_pending_file', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
        window.__pings.push([sent, performance.now() - t0]);
        await new Promise((r) => setTimeout(r, 2));
      }
    })();
  });

const stopPinging = (browser) =>
  browser.execute(() => {
    window.__pinging = false;
    clearInterval(window.__timer);
    return { pings: window.__pings, timerGap: window.__timerGap };
  });

// The page's side of each run, through the page's own bridge to the shell (the page's policy
// allows no code made from text, so the driver defines these in the page).
const installOperations = (browser) =>
  browser.execute(() => {
    const { invoke } = window.qelAutomation;
    const outcome = (call) => call.then((value) => ({ ok: true, value }), (error) => ({ ok: false, text: error.message }));
    window.__operations = {
      async write(path, size) {
        const bytes = new Uint8Array(size);
        for (let i = 0; i < size; i += 4096) bytes[i] = i % 251;
        const r = await outcome(invoke('plugin:fs|write_text_file', bytes, { headers: { path: encodeURIComponent(path) } }));
        return r.ok ? { ok: true } : r;
      },
      async read(path) {
        const r = await outcome(invoke('plugin:fs|read_file', { path }));
        return r.ok ? { ok: true, size: r.value.length, sample: [r.value[0], r.value[4096], r.value[8192]] } : r;
      },
      async jsonBody(path, padding) {
        const r = await outcome(invoke('plugin:fs|read_text_file', { path, padding: 'x'.repeat(padding) }));
        return r.ok ? { ok: true, size: r.value.length } : r;
      }
    };
  });

// Runs an operation in the current window's page: its result, and the wall time it took.
const timed = (browser, name, ...args) =>
  browser.executeAsync(
    (name, args, done) => {
      const started = Date.now();
      const t0 = performance.now();
      window.__operations[name](...args).then(
        (result) => done({ result, ms: performance.now() - t0, started, ended: Date.now() }),
        (error) => done({ result: String(error), ms: performance.now() - t0, started, ended: Date.now() })
      );
    },
    name,
    args
  );

function during(pings, run) {
  const inside = pings.filter(([sent]) => sent >= run.started && sent <= run.ended);
  return { calls: inside.length, slowest: Math.max(0, ...inside.map(([, ms]) => ms)) };
}

test('large bodies: the cap answers at once, 10 MB go each way, and another window is answered meanwhile', { timeout: 400000 }, async () => {
  const home = makeHome();
  const app = await startApp(home);
  try {
    const { browser } = app;
    await browser.setTimeout({ script: 150000 });  // a loaded machine moves 300 MB slowly
    await pageStarted(browser);
    assert.deepEqual(await call(browser, 'open_new_window', { x: 60, y: 60 }), { status: 200, body: null });
    await switchToWindow(browser, SECOND);
    await pageStarted(browser);
    await startPinging(browser);
    await switchToWindow(browser, 'main');
    await installOperations(browser);

    const file = join(home.dir, 'documents', 'ten.bin');
    const runs = {};
    runs.write10 = await timed(browser, 'write', file, 10 * 1024 * 1024);
    assert.deepEqual(runs.write10.result, { ok: true });
    const written = readFileSync(file);
    assert.equal(written.length, 10 * 1024 * 1024);
    assert.equal(written[8192], 8192 % 251);
    runs.read10 = await timed(browser, 'read', file);
    assert.deepEqual(runs.read10.result, { ok: true, size: 10 * 1024 * 1024, sample: [0, 4096 % 251, 8192 % 251] });
    runs.json100 = await timed(browser, 'jsonBody', file, 100 * 1024 * 1024);
    assert.deepEqual(runs.json100.result, { ok: true, size: 10 * 1024 * 1024 });
    runs.raw300 = await timed(browser, 'write', join(home.dir, 'big.bin'), 300 * 1024 * 1024);
    assert.deepEqual(runs.raw300.result, {
      ok: false,
      text: 'the request body is larger than 256 MiB, the most a command takes'
    });

    await switchToWindow(browser, SECOND);
    const { pings, timerGap } = await stopPinging(browser);
    for (const [name, run] of Object.entries(runs)) {
      const other = during(pings, run);
      console.log(`${name}: ${run.ms.toFixed(1)} ms; the other window's calls meanwhile: ${other.calls}, slowest ${other.slowest.toFixed(1)} ms`);
      if (run.ms > 200) assert.ok(other.calls > 0, `the other window was answered during ${name}`);
    }
    console.log(`the other window's 4 ms timer: longest gap ${timerGap.toFixed(1)} ms`);
  } finally {
    await app.stop();
    home.remove();
  }
});
