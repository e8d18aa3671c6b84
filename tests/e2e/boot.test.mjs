import assert from 'node:assert/strict';
import { makeHome, startApp, test, waitFor, windowNames } from './harness.mjs';

test('the main window shows the application page at "/" with the configured title and size', async () => {
  const { browser } = await startApp(makeHome());
  const page = await browser.execute(() => ({
    href: location.href,
    width: innerWidth,
    height: innerHeight,
    secure: isSecureContext,
    mounted: document.querySelector('[data-app-page]') !== null
  }));
  assert.equal(page.href, 'qel://localhost/');
  assert.equal(page.mounted, true);
  assert.equal(page.secure, true);
  assert.deepEqual([page.width, page.height], [1280, 800]);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3'), { what: 'the window title' });
});

test('a path that no entry has is answered with the boot page; /index.html shows the error page', async () => {
  const { browser } = await startApp(makeHome());
  const answers = await browser.executeAsync((done) => {
    Promise.all(['/', '/_app/immutable/no-such-script.js'].map((p) => fetch(p).then((r) => r.text()))).then(done);
  });
  assert.match(answers[0], /<!doctype html>/);
  assert.equal(answers[1], answers[0]);

  await browser.url('qel://localhost/index.html');
  const shown = await waitFor(
    () => browser.execute(() => document.querySelector('h1')?.textContent && document.body.innerText),
    { what: 'the error page' }
  );
  assert.match(shown, /404/);
  assert.match(shown, /Not found: \/index\.html/);
});

test('local storage survives closing and starting the program again', async () => {
  const home = makeHome();
  const value = `kept-${Date.now()}`;
  const first = await startApp(home);
  await first.browser.execute((v) => localStorage.setItem('e2e-probe', v), value);
  // The engine writes local storage back to disk about a second after a change.
  await new Promise((r) => setTimeout(r, 1200));
  await first.stop();
  const { browser } = await startApp(home);
  const stored = await browser.execute(() => localStorage.getItem('e2e-probe'));
  assert.equal(stored, value);
});
