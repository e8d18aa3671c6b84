// The real GTK dialogs of the test build, without a dialog script, answered with keys.
import assert from 'node:assert/strict';
import { makeHome, startApp, test, waitFor } from './harness.mjs';
import { call } from './bridge.mjs';
import { dialogWindow, focusWindow, focusX, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { changeDocument, pageStarted } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';

async function withRealDialogs(run) {
  await run(await startApp(makeHome()));
}

// The application menu's last item, from the keyboard: F10 opens the bar, Up wraps to Quit.
async function quitFrom(label) {
  await focusWindow(label);
  pressKeys('F10');
  await sleep(200);
  pressKeys('Up');
  pressKeys('Return');
}

async function answer(title, keys) {
  const id = await waitFor(() => dialogWindow(title), { what: `the dialog "${title}"` });
  focusX(id);
  pressKeys(...keys.split(' '));
  return id;
}

test('the unsaved-changes question ignores Escape, and Quit asks a window once its dialogs end', async () => {
  await withRealDialogs(async (app) => {
    const { browser } = app;
    await pageStarted(browser);
    await changeDocument(browser);
    await call(browser, 'open_new_window', { x: 150, y: 150 });
    await waitFor(() => xWindow(SECOND), { what: 'the second window' });

    await focusWindow('main');
    pressKeys('ctrl+w');
    const question = await waitFor(() => dialogWindow('Unsaved Changes'), { what: 'the question' });

    // Quit while main asks: the second window goes, main's request waits for its dialogs.
    await quitFrom(SECOND);
    await waitFor(() => xWindow(SECOND) === null, { what: 'the second window, which has no changes, to close' });

    await answer('Unsaved Changes', 'Escape');
    await sleep(500);
    assert.equal(dialogWindow('Unsaved Changes'), question, 'Escape leaves the question open');

    // Save, for the untitled document, shows the Save As dialog; while it is open main is
    // not asked again.
    await answer('Unsaved Changes', 'Return');
    const saveAs = await waitFor(() => dialogWindow('Save Diagram As'), { what: 'the Save As dialog' });
    await sleep(800);
    assert.equal(dialogWindow('Unsaved Changes'), null, 'main is not asked while its Save As dialog is open');

    // Cancelled: the request of Quit is answered now.
    focusX(saveAs);
    pressKeys('Escape');
    await answer('Unsaved Changes', 'Tab Return');  // Don't Save
    await waitFor(() => xWindow('main') === null, { what: 'main to close' });
    await waitFor(() => !app.running(), { what: 'the program to end' });
  });
});

test('a page that hangs can be closed through the native question, and Quit waits on no other window', async () => {
  await withRealDialogs(async (app) => {
    const { browser } = app;
    await pageStarted(browser);
    await changeDocument(browser);
    const main = await browser.getWindowHandle();
    await call(browser, 'open_new_window', { x: 150, y: 150 });
    await switchToWindow(browser, SECOND);
    await pageStarted(browser);
    // An endless loop, started after the script has given the driver its result.
    await browser.execute(() => {
      setTimeout(() => {
        for (;;);
      }, 100);
    });
    await sleep(300);
    await browser.switchToWindow(main);

    await quitFrom('main');
    // main asks about its changes at once; the hung window is asked about natively.
    await waitFor(() => dialogWindow('Unsaved Changes'), { what: 'the question of main' });
    await answer('Not Responding', 'Return');  // Close Anyway
    await waitFor(() => xWindow(SECOND) === null, { what: 'the hung window to close' });
    assert.notEqual(xWindow('main'), null);
    await answer('Unsaved Changes', 'Tab Return');  // Don't Save
    await waitFor(() => !app.running(), { what: 'the program to end' });
  });
});
