// Check for Updates… picked again and again against a local feed: the picks join the check
// under way, one package is downloaded, and each window asks its question once; a feed that
// drips is given up within the time limit, and the window says so.
import assert from 'node:assert/strict';
import { test, waitFor } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { focusWindow, pressKeys, sleep, switchToWindow } from './app-windows.mjs';
import { pageStarted } from './page-document.mjs';
import { localFeed } from './release-feed.mjs';

const SECOND = 'window-w0000000000000000';

// Help is the application menu's first entry after the bar opens: About, then the check.
async function checkForUpdates() {
  pressKeys('F10');
  await sleep(150);
  pressKeys('Down', 'Down', 'Return');
  await sleep(50);
}

test('20 picks of Check for Updates… while the package downloads: one download, one question in each window', { timeout: 120000 }, async () => {
  const packagePath = '/slow/10000/package';
  const feed = await localFeed({ packagePath });
  // No answers in the script: each question stays open.
  const { browser, script } = await startProgram({ args: [feed.argument] });
  await focusWindow('main');
  pressKeys('ctrl+n');
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await switchToWindow(browser, 'main');
  await waitFor(async () => (await feed.served(packagePath)) === 1, { what: 'the start-up check to download' });

  await focusWindow('main');
  for (let pick = 0; pick < 20; pick++) await checkForUpdates();
  const questions = () => script.shown().filter((d) => d.dialog === 'ask' && d.title === 'Update Ready');
  await waitFor(() => questions().length >= 2, { timeout: 30000, what: 'the questions' });
  await sleep(1000);  // time for any question more
  assert.deepEqual(questions().map((d) => d.window).sort(), ['main', SECOND]);
  assert.equal(await feed.served(packagePath), 1, 'one download');
  assert.equal(await feed.served('/files/latest.json'), 1, 'one feed request');
});

test('a feed that drips a byte every 100 ms is given up within its limit, and the window says so', { timeout: 60000 }, async () => {
  const feed = await localFeed({
    packagePath: '/files/package',
    feedPath: '/drip/100000',
    limits: { feed_seconds: 3, min_rate: 100, min_rate_seconds: 1 }
  });
  const { script } = await startProgram({ args: [feed.argument] });
  const messages = () => script.shown().filter((d) => d.dialog === 'message' && d.title === 'Update Error');
  // The start-up check's failure may come before the page listens; a pick is answered.
  await waitFor(async () => messages().length > 0 || (await feed.served('/drip/100000')) >= 1, { what: 'the start-up check' });
  const before = messages().length;
  await focusWindow('main');
  const picked = Date.now();
  await checkForUpdates();
  await waitFor(() => messages().length > before, { timeout: 8000, interval: 50, what: 'the message of the refused feed' });
  const took = Date.now() - picked;
  assert.ok(took < 4500, `the window said so ${took} ms after the pick`);
  assert.match(messages().at(-1).message, /^Failed to check for updates:\n\nrequest timed out/);
  assert.equal(messages().at(-1).window, 'main');
});
