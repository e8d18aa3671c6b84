import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_BINARY, makeHome, startApp, test, waitFor } from './harness.mjs';
import { heard, listenInPage } from './bridge.mjs';
import { focusWindow, pressKeys, sleep } from './app-windows.mjs';
import { dialogScript } from './dialog-script.mjs';
import { changeDocument, pageStarted } from './page-document.mjs';
import { base64, makeCertificates, processesOf, run, startReleaseServer } from './release-feed.mjs';

test('Check for Updates… finds the release on the feed; installing asks about unsaved changes, then replaces the program and starts it again', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'qel-update-e2e-'));
  const home = makeHome();
  let server = null;
  let app = null;
  let restarted = [];
  try {
    const certificates = makeCertificates(dir);
    run('minisign', ['-G', '-W', '-f', '-p', join(dir, 'release.pub'), '-s', join(dir, 'release.key')]);

    // The program under test is a copy, so that installing replaces only the copy.
    mkdirSync(join(dir, 'bin'));
    const executable = join(dir, 'bin', 'qel-studio-test');
    copyFileSync(APP_BINARY, executable);
    chmodSync(executable, 0o755);

    const feed = join(dir, 'feed');
    mkdirSync(feed);
    const packageFile = join(feed, 'qel-studio-9.9.9');
    const packageBytes = Buffer.concat([readFileSync(executable), Buffer.from('\nrelease 9.9.9\n')]);
    writeFileSync(packageFile, packageBytes);
    run('minisign', ['-S', '-s', join(dir, 'release.key'), '-m', packageFile, '-x', `${packageFile}.minisig`,
      '-t', 'timestamp:0\tfile:qel-studio-9.9.9']);

    server = startReleaseServer(certificates, feed);
    const port = await server.port;
    const url = (path) => `https://127.0.0.1:${port}/files/${path}`;
    writeFileSync(join(feed, 'latest.json'), JSON.stringify({
      version: '9.9.9',
      notes: 'the end-to-end release',
      pub_date: '2026-12-01T00:00:00Z',
      platforms: { 'linux-x86_64': { url: url('qel-studio-9.9.9'), signature: base64(`${packageFile}.minisig`) } }
    }));
    const settings = join(dir, 'updater.json');
    writeFileSync(settings, JSON.stringify({
      endpoints: [url('latest.json')],
      pubkey: base64(join(dir, 'release.pub')),
      ca_file: certificates.ca
    }));

    // The application page asks to relaunch when it hears of the release; the second button of
    // every question answers it: "Later", and "Don't Save" for the close question.
    const script = dialogScript(home);
    script.answer(...Array.from({ length: 8 }, () => ({ dialog: 'ask', button: 1 })));
    app = await startApp(home, { binary: executable, args: [`--updater-settings=${settings}`, script.argument] });
    const { browser } = app;
    const [first] = processesOf(executable);
    assert.ok(first, 'the copy is running');

    // The page answers the menu's request by checking, as the application page does.
    await listenInPage(browser, 'update:ready', 'own', 'ready');
    await listenInPage(browser, 'menu:check-for-updates', 'own', 'menu');
    await listenInPage(browser, 'update:error', 'own', 'error');
    await browser.execute(() => {
      const handler = window.__QEL__.register(() => {
        fetch('/ipc/check_for_updates', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' })
          .then(async (r) => (window.checked = { status: r.status, body: await r.json() }));
      });
      return fetch('/ipc/' + encodeURIComponent('plugin:event|listen'), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ event: 'menu:check-for-updates', target: { kind: 'WebviewWindow', label: 'main' }, handler })
      }).then((r) => r.status);
    });

    // The application menu's entry after About, from the keyboard: F10 opens the bar with
    // nothing selected, the first Down selects About.
    await focusWindow('main');
    pressKeys('F10');
    await sleep(200);
    pressKeys('Down');
    pressKeys('Down');
    pressKeys('Return');
    const checked = await waitFor(() => browser.execute(() => window.checked), { what: 'the reply of the check' });
    assert.deepEqual(checked, { status: 200, body: '9.9.9' });
    // The background check at start announces the release too; the page must hear it after its request.
    const ready = await waitFor(
      async () => {
        const messages = await heard(browser);
        return messages.slice(messages.findIndex((m) => m.tag === 'menu') + 1).find((m) => m.tag === 'ready');
      },
      { what: 'update:ready after the request' }
    );
    assert.equal(ready.payload, '9.9.9');
    assert.equal((await heard(browser)).filter((m) => m.tag === 'error').length, 0);

    // The window asks about its unsaved changes as for Quit; on "Don't Save" it closes, then the
    // program installs and starts anew.
    await pageStarted(browser);
    await changeDocument(browser);
    await browser.execute(() => {
      fetch('/ipc/install_update', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' });
    });
    restarted = await waitFor(
      () => {
        const started = processesOf(executable).filter((pid) => pid !== first);
        return started.length ? started : null;
      },
      { what: 'the installed program to start' }
    );
    assert.ok(readFileSync(executable).equals(packageBytes), 'the executable holds the package');
    const questions = script.shown().filter((d) => d.dialog === 'ask').map((d) => d.message);
    assert.ok(questions.includes('"Untitled" has unsaved changes.'), JSON.stringify(questions));
  } finally {
    for (const pid of restarted) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    await app?.stop();
    server?.stop();
    home.remove();
    rmSync(dir, { recursive: true, force: true });
  }
});
