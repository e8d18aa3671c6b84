// Hide (Ctrl+H) under a window manager: the window is minimized, not lost; Show All from
// another window brings it back, and so does what a taskbar does with it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test, waitFor } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { focusWindow, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { pageStarted } from './page-document.mjs';
import { withWindowManager } from './window-manager.mjs';

const SECOND = 'window-w0000000000000000';

const state = (id) => execFileSync('xprop', ['-id', id, '_NET_WM_STATE', 'WM_STATE'], { encoding: 'utf8' });
const minimized = (id) => /_NET_WM_STATE_HIDDEN/.test(state(id)) && /window state: Iconic/.test(state(id));

test('Hide minimizes the window; Show All and the taskbar bring it back', { timeout: 90000 }, async () => {
  await withWindowManager();
  const { browser } = await startProgram();
  const main = await focusWindow('main');
  pressKeys('ctrl+n');
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await waitFor(() => xWindow(SECOND), { what: 'the second window' });

  await focusWindow('main');
  pressKeys('ctrl+h');
  await waitFor(() => minimized(main), { what: 'main to be minimized' });
  assert.equal(xWindow('main'), null, 'main is not shown');
  assert.ok(xWindow(SECOND), 'the other window stays');

  // The application menu of the other window, from its end: Quit, then Show All.
  await focusWindow(SECOND);
  pressKeys('F10');
  await sleep(200);
  pressKeys('Up', 'Up', 'Return');
  await waitFor(() => xWindow('main') === main && !minimized(main), { what: 'main to be back' });

  // A taskbar asks the window manager to activate the window.
  await focusWindow('main');
  pressKeys('ctrl+h');
  await waitFor(() => minimized(main), { what: 'main to be minimized again' });
  execFileSync('xdotool', ['windowactivate', main]);
  await waitFor(() => xWindow('main') === main && !minimized(main), { what: 'main to be back from the taskbar' });
  assert.equal(await browser.execute(() => document.querySelector('[data-app-page]') !== null), true);
});
