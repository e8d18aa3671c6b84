import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, startApp, test, waitFor } from './harness.mjs';
import { documentFile } from './scripted-program.mjs';
import { call, heard, listenInPage } from './bridge.mjs';
import {
  focusWindow,
  geometry,
  moveAndResize,
  pressKeys,
  recordedKeys,
  recordKeys,
  sleep,
  switchToWindow,
  xWindow
} from './app-windows.mjs';
import { UNANSWERED_DIALOGS } from './dialog-script.mjs';
import { oneTaskDiagram } from './documents.mjs';
import { changeDocument, pageStarted, status } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const THIRD = 'window-w0000000000000001';

async function withApp(run) {
  const home = makeHome();
  const { browser } = await startApp(home, { args: [UNANSWERED_DIALOGS] });
  await run(browser, home);
}

const events = async (browser) => (await heard(browser)).map((m) => `${m.event} ${JSON.stringify(m.payload)}`);

test('a shortcut reaches only the focused window, as its menu event and not as keys', async () => {
  await withApp(async (browser) => {
    await listenInPage(browser, 'menu:file-save', 'own', 'main');
    await recordKeys(browser);
    assert.deepEqual(await call(browser, 'open_new_window', { x: 200, y: 120 }), { status: 200, body: null });

    await switchToWindow(browser, SECOND);
    await listenInPage(browser, 'menu:file-save', 'own', 'second');
    await recordKeys(browser);
    await focusWindow(SECOND);
    pressKeys('ctrl+s');
    await waitFor(async () => (await heard(browser)).length > 0, { what: 'the menu event' });
    pressKeys('ctrl+z');
    await waitFor(async () => (await recordedKeys(browser)).includes('ctrl+z'), { what: 'Ctrl+Z in the page' });
    await sleep(300);
    assert.deepEqual(await events(browser), ['menu:file-save ""']);
    assert.ok(!(await recordedKeys(browser)).includes('ctrl+s'), 'the page never sees the shortcut key');

    await switchToWindow(browser, 'main');
    assert.deepEqual(await heard(browser), []);
    assert.deepEqual(await recordedKeys(browser), []);

    // Close Window on the second window: its page does not hold the close, so it goes.
    await focusWindow(SECOND);
    pressKeys('ctrl+w');
    await waitFor(() => xWindow(SECOND) === null, { what: 'the second window to close' });
    await waitFor(async () => (await browser.getWindowHandles()).length === 1, { what: 'one window left' });
    await switchToWindow(browser, 'main');

    await focusWindow('main');
    pressKeys('ctrl+s');
    await waitFor(async () => (await heard(browser)).length === 1, { what: 'the event in main' });
    assert.deepEqual(await events(browser), ['menu:file-save ""']);
  });
});

test('open_file_in_new_window opens a window at the position asked whose page takes the path once', async () => {
  await withApp(async (browser, home) => {
    const path = documentFile(home, 'plan.qel', oneTaskDiagram('Plan'));
    assert.deepEqual(await call(browser, 'open_file_in_new_window', { path, x: 310.7, y: 145.2 }), {
      status: 200,
      body: null
    });
    const id = await waitFor(() => xWindow(SECOND), { what: 'the new window' });
    await waitFor(() => geometry(id).x === 310 && geometry(id).y === 145, { what: 'the window at (310, 145)' });

    // The page took the path at its start and shows the file; the entry is gone.
    await switchToWindow(browser, SECOND);
    await pageStarted(browser);
    assert.equal((await status(browser)).path, path);
    assert.deepEqual(await call(browser, 'get_pending_file'), { status: 200, body: null });
    assert.deepEqual(await call(browser, 'get_pending_xml'), { status: 200, body: null });
    assert.deepEqual(
      await browser.execute(() => [innerWidth, innerHeight]),
      [1280, 800],
      'the page gets the configured inner size beneath the menu bar'
    );

    // The next window, opened by another of the three commands, takes the next label.
    await call(browser, 'open_xml_in_new_window', { xml: oneTaskDiagram('Handed over'), x: 40, y: 40 });
    await switchToWindow(browser, THIRD);
    await pageStarted(browser);
    assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Unsaved changes' });
    assert.deepEqual(await call(browser, 'get_pending_file'), { status: 200, body: null });
    assert.deepEqual(await call(browser, 'get_pending_xml'), { status: 200, body: null });
  });
});

test('Close Window asks the window’s page, which may keep the window open', async () => {
  await withApp(async (browser) => {
    await call(browser, 'open_new_window', { x: 100, y: 100 });
    await switchToWindow(browser, SECOND);
    // With unsaved changes the page asks, and the question stays open.
    await pageStarted(browser);
    await changeDocument(browser);
    await listenInPage(browser, 'window:close-requested', 'own', 'close');
    await focusWindow(SECOND);
    pressKeys('ctrl+w');
    await waitFor(async () => (await heard(browser)).length === 1, { what: 'the close request' });
    assert.deepEqual(await events(browser), ['window:close-requested null']);
    await sleep(300);
    assert.notEqual(xWindow(SECOND), null, 'the page held the close');

    // The page then closes its window itself; the answer goes with the page. The call waits
    // a moment so that the driver has the script's result before the window is gone.
    await browser.execute((label) => {
      setTimeout(() => {
        fetch('/ipc/' + encodeURIComponent('plugin:window|destroy'), {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ label })
        });
      }, 100);
    }, SECOND);
    await waitFor(() => xWindow(SECOND) === null, { what: 'the window to go' });
    assert.notEqual(xWindow('main'), null);
  });
});

test('Quit sends every window an ordinary close request, so each page can keep its window', async () => {
  await withApp(async (browser) => {
    await pageStarted(browser);
    await changeDocument(browser);
    await listenInPage(browser, 'window:close-requested', 'own', 'main');
    await call(browser, 'open_new_window', { x: 150, y: 150 });
    await waitFor(() => xWindow(SECOND), { what: 'the second window' });

    // The application menu's last item, from the keyboard: F10 opens the bar, Up wraps to Quit.
    await focusWindow('main');
    pressKeys('F10');
    await sleep(200);
    pressKeys('Up');
    pressKeys('Return');
    await waitFor(() => xWindow(SECOND) === null, { what: 'the second window, which has no changes, to close' });
    await waitFor(async () => (await heard(browser)).length === 1, { what: 'the close request in main' });
    assert.deepEqual(await events(browser), ['window:close-requested null']);
    assert.notEqual(xWindow('main'), null, 'main’s page, asking about its changes, kept its window');
  });
});

test('the main window’s size and place are restored on the next start', async () => {
  const home = makeHome();
  const stateFile = join(home.env.XDG_CONFIG_HOME, 'studio.qel.qel-studio', '.window-state.json');
  const wanted = { x: 70, y: 40, width: 1100, height: 720 };
  try {
    let app = await startApp(home);
    try {
      const id = await waitFor(() => xWindow('main'), { what: 'the main window' });
      moveAndResize(id, wanted);
      await waitFor(
        () => existsSync(stateFile) && JSON.parse(readFileSync(stateFile, 'utf8')).main?.width === wanted.width,
        { what: 'the saved window state' }
      );
    } finally {
      await app.stop();
    }
    assert.deepEqual(JSON.parse(readFileSync(stateFile, 'utf8')).main, {
      ...wanted,
      maximized: false,
      visible: true,
      decorated: true,
      fullscreen: false
    });

    app = await startApp(home);
    try {
      const id = await waitFor(() => xWindow('main'), { what: 'the main window' });
      await waitFor(() => JSON.stringify(geometry(id)) === JSON.stringify(wanted), {
        what: `the restored geometry ${JSON.stringify(wanted)}`
      });
    } finally {
      await app.stop();
    }

    // A size larger than the screen, at a place off it, is not restored, nor saved back.
    const oversize = { x: 5000, y: 4000, width: 60000, height: 60000 };
    writeFileSync(stateFile, JSON.stringify({ main: { ...oversize, maximized: false, visible: true, decorated: true, fullscreen: false } }));
    app = await startApp(home);
    try {
      const id = await waitFor(() => xWindow('main'), { what: 'the main window' });
      await sleep(300);
      const shown = geometry(id);
      assert.ok(shown.x < 1600 && shown.y < 1000 && shown.width <= 1600 && shown.height <= 1000, JSON.stringify(shown));
      assert.deepEqual(await app.browser.execute(() => innerWidth), 1280);
    } finally {
      await app.stop();
    }
    const saved = JSON.parse(readFileSync(stateFile, 'utf8')).main;
    assert.ok(saved.width <= 1600 && saved.height <= 1000 && saved.x < 1600, JSON.stringify(saved));
  } finally {
    home.remove();
  }
});
