// A name server that reads every query and never answers: a download that waits on a name
// lookup stops at once when it is cancelled, and the process ends within a second of its last
// window, whatever lookups still wait (the update check's, a download's).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_BINARY, makeHome, startApp, test, waitFor } from './harness.mjs';
import { focusWindow, openByUrlFromMenu, pressKeys, xWindow } from './app-windows.mjs';
import { UNANSWERED_DIALOGS } from './dialog-script.mjs';
import { canMakeNamespaces, namespacedProgram, silentNameServer } from './mount-namespace.mjs';
import { pageStarted } from './page-document.mjs';
import { base64, run } from './release-feed.mjs';

const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '15', text]);

// Keeps, in the page, when each reply of download_address came and what it said.
const watchDownloads = (browser) =>
  browser.execute(() => {
    const original = window.fetch;
    window.__downloads = [];
    window.fetch = async (...args) => {
      const reply = await original(...args);
      if (String(args[0]).includes('download_address'))
        window.__downloads.push({ at: performance.now(), body: await reply.clone().text() });
      return reply;
    };
  });

test(
  'a name server that never answers: a cancelled Open by URL answers within a second, and the process ends within a second of its last window',
  { skip: !canMakeNamespaces() && 'no mount namespace can be made here', timeout: 60000 },
  async () => {
    const dir = mkdtempSync(join(tmpdir(), 'qel-lookups-e2e-'));
    const home = makeHome();
    const names = await silentNameServer(dir);
    let app = null;
    try {
      run('minisign', ['-G', '-W', '-f', '-p', join(dir, 'release.pub'), '-s', join(dir, 'release.key')]);
      const settings = join(dir, 'updater.json');
      writeFileSync(settings, JSON.stringify({
        endpoints: ['https://releases.never-answers.test/latest.json'],
        pubkey: base64(join(dir, 'release.pub'))
      }));
      const binary = namespacedProgram(dir, APP_BINARY, { resolvConf: names.resolvConf });
      app = await startApp(home, { binary, args: [UNANSWERED_DIALOGS, `--updater-settings=${settings}`] });
      const { browser } = app;
      await pageStarted(browser);
      await waitFor(() => names.queries() > 0, { what: 'the update check to ask for its host' });

      await watchDownloads(browser);
      await openByUrlFromMenu(browser, 'main');
      typeText('http://documents.never-answers.test/flow.qel');
      const before = names.queries();
      pressKeys('Return');
      await waitFor(() => names.queries() > before, { what: 'the download to ask for its host' });
      const cancelled = await browser.execute(() => performance.now());
      pressKeys('Escape');
      const answer = await waitFor(() => browser.execute(() => window.__downloads[0]), {
        timeout: 5000,
        what: 'the reply of the cancelled download'
      });
      assert.deepEqual(JSON.parse(answer.body), { failure: 'stopped' });
      assert.ok(answer.at - cancelled < 1000, `the cancelled download replied after ${Math.round(answer.at - cancelled)} ms`);

      // A second download still waits on its lookup as the window closes.
      await openByUrlFromMenu(browser, 'main');
      typeText('http://other.never-answers.test/flow.qel');
      const waiting = names.queries();
      pressKeys('Return');
      await waitFor(() => names.queries() > waiting, { what: 'the second download to ask for its host' });
      await focusWindow('main');
      pressKeys('ctrl+w');
      await waitFor(() => xWindow('main') === null, { what: 'the window to close', interval: 10 });
      const closed = Date.now();
      await app.ended(20000);
      const took = Date.now() - closed;
      assert.ok(took < 1000, `the process ended ${took} ms after its last window`);
    } finally {
      await app?.stop();
      await names.stop();
      home.remove();
      rmSync(dir, { recursive: true, force: true });
    }
  }
);
