// Moving large bodies between a page and the shell while another window keeps calling it:
// the other window's calls and timer show whether the shell's main loop stalled meanwhile.
import { call } from './bridge.mjs';
import { switchToWindow } from './app-windows.mjs';
import { pageStarted } from './page-document.mjs';

const CALLING_WINDOW = 'window-w0000000000000000';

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
// allows no code made from text, so the driver defines these in the page). An operation's
// `make` builds what it sends, before the clock starts: the transfer is what is timed.
const installOperations = (browser) =>
  browser.execute(() => {
    const { invoke } = window.qelAutomation;
    const outcome = (call) => call.then((value) => ({ ok: true, value }), (error) => ({ ok: false, text: error.message }));
    window.__operations = {
      write: {
        make(path, size) {
          const bytes = new Uint8Array(size);
          for (let i = 0; i < size; i += 4096) bytes[i] = i % 251;
          return bytes;
        },
        async send(bytes, path) {
          const r = await outcome(invoke('plugin:fs|write_text_file', bytes, { headers: { path: encodeURIComponent(path) } }));
          return r.ok ? { ok: true } : r;
        }
      },
      read: {
        make: () => null,
        async send(_, path) {
          const r = await outcome(invoke('plugin:fs|read_file', { path }));
          return r.ok ? { ok: true, size: r.value.length, sample: [r.value[0], r.value[4096], r.value[8192]] } : r;
        }
      },
      jsonBody: {
        make: (path, padding) => 'x'.repeat(padding),
        async send(padding, path) {
          const r = await outcome(invoke('plugin:fs|read_text_file', { path, padding }));
          return r.ok ? { ok: true, size: r.value.length } : r;
        }
      }
    };
  });

// Runs an operation in the current window's page: its result, and the wall time its transfer took.
export const timed = (browser, name, ...args) =>
  browser.executeAsync(
    (name, args, done) => {
      const operation = window.__operations[name];
      const made = operation.make(...args);
      const started = Date.now();
      const t0 = performance.now();
      operation.send(made, args[0]).then(
        (result) => done({ result, ms: performance.now() - t0, started, ended: Date.now() }),
        (error) => done({ result: String(error), ms: performance.now() - t0, started, ended: Date.now() })
      );
    },
    name,
    args
  );

export function during(pings, run) {
  const inside = pings.filter(([sent]) => sent >= run.started && sent <= run.ended);
  return { calls: inside.length, slowest: Math.max(0, ...inside.map(([, ms]) => ms)) };
}

// From the started first window: opens a second window that calls the shell over and over,
// and comes back with the operations defined. Gives the answer to opening the window.
export async function besideACallingWindow(browser) {
  const opened = await call(browser, 'open_new_window', { x: 60, y: 60 });
  await switchToWindow(browser, CALLING_WINDOW);
  await pageStarted(browser);
  await startPinging(browser);
  await switchToWindow(browser, 'main');
  await installOperations(browser);
  return opened;
}

// Stops the second window's calls: when each went out and how long it took, and its timer's
// longest gap.
export async function callsOfTheCallingWindow(browser) {
  await switchToWindow(browser, CALLING_WINDOW);
  return stopPinging(browser);
}
