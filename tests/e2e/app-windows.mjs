// Driving the program's windows: command calls and event listeners from a window's page,
// switching the WebDriver context by window label, and native focus and keys through
// xdotool (windows are found by their role, which is their label).
import { execFileSync } from 'node:child_process';
import { waitFor } from './harness.mjs';

// Calls a command from the current window's page; resolves to { ok, body }.
export function pageCall(browser, command, args = {}) {
  return browser.executeAsync(
    (command, args, done) => {
      fetch('/ipc/' + encodeURIComponent(command), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args)
      })
        .then(async (r) => {
          const json = (r.headers.get('Content-Type') ?? '').startsWith('application/json');
          done({ ok: r.ok, body: json ? await r.json() : await r.text() });
        })
        .catch((e) => done({ ok: false, body: String(e) }));
    },
    command,
    args
  );
}

// Listens in the current window's page for each event, from its own window or from any
// target; what arrives is kept in window.__e2eEvents as "event payload-as-JSON".
export async function recordEvents(browser, events, { anyTarget = false } = {}) {
  for (const event of events) {
    const reply = await browser.executeAsync(
      (event, anyTarget, done) => {
        window.__e2eEvents ??= [];
        const handler = window.__QEL__.register((m) => window.__e2eEvents.push(`${m.event} ${JSON.stringify(m.payload)}`));
        const target = anyTarget ? { kind: 'Any' } : { kind: 'WebviewWindow', label: window.__QEL__.label };
        fetch('/ipc/' + encodeURIComponent('plugin:event|listen'), {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ event, target, handler })
        }).then((r) => done(r.ok), () => done(false));
      },
      event,
      anyTarget
    );
    if (!reply) throw new Error(`could not listen for ${event}`);
  }
}

export function recordedEvents(browser) {
  return browser.execute(() => window.__e2eEvents ?? []);
}

// Keeps the keys that reach the current window's page in window.__e2eKeys.
export function recordKeys(browser) {
  return browser.execute(() => {
    window.__e2eKeys = [];
    addEventListener('keydown', (e) => window.__e2eKeys.push((e.ctrlKey ? 'ctrl+' : '') + e.key.toLowerCase()), true);
  });
}

export function recordedKeys(browser) {
  return browser.execute(() => window.__e2eKeys ?? []);
}

async function labelOfCurrent(browser) {
  return browser.execute(() => window.__QEL__?.label ?? null);
}

// Makes the page of the window `label` the WebDriver context, waiting for the window.
export async function switchToLabel(browser, label) {
  await waitFor(
    async () => {
      for (const handle of await browser.getWindowHandles()) {
        await browser.switchToWindow(handle);
        if ((await labelOfCurrent(browser)) === label) return true;
      }
      return false;
    },
    { what: `the window ${label}` }
  );
  await waitFor(() => browser.execute(() => document.querySelector('[data-app-page]') !== null), {
    what: `the page of ${label}`
  });
}

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// The X window of the program's window `label`, or null.
export function xWindow(label) {
  let ids = [];
  try {
    ids = xdotool('search', '--onlyvisible', '--name', 'QEL Studio').split('\n').filter(Boolean);
  } catch {
    return null;
  }
  for (const id of ids) {
    const role = execFileSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { encoding: 'utf8' });
    if (role.includes(`"${label}"`)) return id;
  }
  return null;
}

export async function focusWindow(label) {
  const id = await waitFor(() => xWindow(label), { what: `the X window of ${label}` });
  xdotool('windowfocus', '--sync', id);
  return id;
}

// Types a key combination into whichever window has the keyboard focus.
export function pressKeys(keys) {
  xdotool('key', keys);
}

export function geometry(id) {
  const out = xdotool('getwindowgeometry', '--shell', id);
  const value = (name) => Number(out.match(new RegExp(`^${name}=(-?\\d+)$`, 'm'))[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

export function moveAndResize(id, { x, y, width, height }) {
  xdotool('windowmove', '--sync', id, String(x), String(y));
  xdotool('windowsize', '--sync', id, String(width), String(height));
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
