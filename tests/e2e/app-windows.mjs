// The program's windows as the user meets them: found by their role (which is their
// label), focused and typed into through xdotool, and the WebDriver context moved to them.
import { execFileSync } from 'node:child_process';
import { waitFor } from './harness.mjs';
import { switchToLabel } from './bridge.mjs';

// Moves the WebDriver context to the page of the window `label`, once it has started.
export async function switchToWindow(browser, label) {
  await waitFor(() => switchToLabel(browser, label), { what: `the window ${label}` });
  await waitFor(() => browser.execute(() => document.querySelector('[data-app-page]') !== null), {
    what: `the page of ${label}`
  });
}

// Keeps the keys that reach the current window's page in window.__e2eKeys.
export function recordKeys(browser) {
  return browser.execute(() => {
    window.__e2eKeys = [];
    addEventListener('keydown', (e) => window.__e2eKeys.push((e.ctrlKey ? 'ctrl+' : '') + e.key.toLowerCase()), true);
  });
}

export const recordedKeys = (browser) => browser.execute(() => window.__e2eKeys ?? []);

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

// The program's visible X windows. A search fails when it finds none, and also when a window
// goes away while it looks: a failed search is asked again before it counts as none.
function programWindows() {
  for (let attempt = 1; ; attempt++) {
    try {
      return xdotool('search', '--onlyvisible', '--name', 'QEL Studio').split('\n').filter(Boolean);
    } catch {
      if (attempt === 5) return [];
    }
  }
}

// The X window of the program's window `label`, or null.
export function xWindow(label) {
  for (const id of programWindows()) {
    let role = '';
    try {
      role = execFileSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      continue;  // gone since the search
    }
    if (role.includes(`"${label}"`)) return id;
  }
  return null;
}

// A visible dialog of the program by its exact title, or null.
export function dialogWindow(title) {
  try {
    return xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n').filter(Boolean)[0] ?? null;
  } catch {
    return null;
  }
}

export function focusX(id) {
  xdotool('windowfocus', '--sync', id);
}

export async function focusWindow(label) {
  const id = await waitFor(() => xWindow(label), { what: `the X window of ${label}` });
  xdotool('windowfocus', '--sync', id);
  return id;
}

// Types a key combination into whichever window has the keyboard focus.
export function pressKeys(...keys) {
  xdotool('key', ...keys);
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

// File › Open by URL… through the native menu bar of the window `label`, with the keyboard;
// resolves once the dialog's address field has the focus.
export async function openByUrlFromMenu(browser, label = 'main') {
  await focusWindow(label);
  pressKeys('F10');
  await sleep(300);
  pressKeys('Right');
  await sleep(200);
  for (const key of ['Down', 'Down', 'Down', 'Return']) pressKeys(key);
  await waitFor(() => browser.execute(() => document.activeElement?.id === 'url-input'), { what: 'the Open by URL dialog' });
}
