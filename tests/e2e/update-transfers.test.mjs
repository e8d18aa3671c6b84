// Update transfers against a release server that drips its package a byte at a time: Save,
// Open and new windows answer while four checks download, and the process ends when the user
// ends it.
import assert from 'node:assert/strict';
import { request } from 'node:https';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeHome, startApp, test, waitFor, windowNames } from './harness.mjs';
import { focusWindow, pressKeys, sleep, xWindow } from './app-windows.mjs';
import { dialogScript } from './dialog-script.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { oneTaskDiagram, pageStarted } from './page-document.mjs';
import { base64, makeCertificates, run, startReleaseServer } from './release-feed.mjs';

const SECOND = 'window-w0000000000000000';

// How many answers the release server is dripping or holding at the moment.
function waiting(port, ca) {
  return new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, path: '/waiting', ca: readFileSync(ca) }, (res) => {
      let body = '';
      res.on('data', (d) => (body += d));
      res.on('end', () => done(Number(body)));
    });
    req.on('error', fail);
    req.end();
  });
}

// A feed whose newer release has a package that drips, served from a folder made for the run.
async function dripFeed() {
  const dir = mkdtempSync(join(tmpdir(), 'qel-transfers-e2e-'));
  const certificates = makeCertificates(dir);
  run('minisign', ['-G', '-W', '-f', '-p', join(dir, 'release.pub'), '-s', join(dir, 'release.key')]);
  const root = join(dir, 'feed');
  mkdirSync(root);
  writeFileSync(join(root, 'package'), 'the package');
  run('minisign', ['-S', '-s', join(dir, 'release.key'), '-m', join(root, 'package'), '-x', join(root, 'package.minisig')]);
  const server = startReleaseServer(certificates, root);
  const port = await server.port;
  writeFileSync(join(root, 'latest.json'), JSON.stringify({
    version: '9.9.9',
    platforms: {
      'linux-x86_64': { url: `https://127.0.0.1:${port}/drip/100000`, signature: base64(join(root, 'package.minisig')) }
    }
  }));
  const settings = join(dir, 'updater.json');
  writeFileSync(settings, JSON.stringify({
    endpoints: [`https://127.0.0.1:${port}/files/latest.json`],
    pubkey: base64(join(dir, 'release.pub')),
    ca_file: certificates.ca
  }));
  return {
    port,
    ca: certificates.ca,
    argument: `--updater-settings=${settings}`,
    remove() {
      server.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  };
}

// The application menu's entries from the keyboard: F10 opens the bar with nothing selected.
async function applicationMenu(...keys) {
  pressKeys('F10');
  await sleep(200);
  for (const key of keys) pressKeys(key);
}

const quit = () => applicationMenu('Up', 'Return');  // Up wraps to Quit
const checkForUpdates = () => applicationMenu('Down', 'Down', 'Return');  // About, then the check

test('Save, Open and a new window answer while the start-up check and three picks of Check for Updates… download', async () => {
  const home = makeHome();
  const saved = join(home.dir, 'documents', 'first.qel');
  const opened = join(home.dir, 'documents', 'second.bpmn');
  let feed = null;
  let app = null;
  try {
    feed = await dripFeed();
    const script = dialogScript(home);
    app = await startApp(home, { args: [feed.argument, script.argument] });
    await pageStarted(app.browser);
    await waitFor(async () => (await waiting(feed.port, feed.ca)) === 1, { what: 'the start-up check to download' });
    for (let pick = 1; pick <= 3; ++pick) {
      await focusWindow('main');
      await checkForUpdates();
      await waitFor(async () => (await waiting(feed.port, feed.ca)) === 1 + pick, { what: `check ${pick} to download` });
    }

    script.answer({ dialog: 'save', path: saved });
    await focusWindow('main');
    pressKeys('ctrl+s');
    await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 first.qel'), { timeout: 3000, what: 'the save' });
    assert.match(readFileSync(saved, 'utf8'), /<bpmn:definitions/);

    writeFileSync(opened, oneTaskDiagram('Second task'));
    await openByKeys(script, opened);
    await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 second.bpmn'), {
      timeout: 5000,
      what: 'the new window with the opened file'
    });
    assert.ok(xWindow(SECOND), 'the file opened in a new window');
    assert.equal(await waiting(feed.port, feed.ca), 4, 'the downloads go on');
  } finally {
    await app?.stop();
    feed?.remove();
    home.remove();
  }
});

const endings = [
  ['closing the last window', () => pressKeys('ctrl+w')],
  ['Quit', quit]
];

for (const [ending, endIt] of endings) {
  test(`${ending} during a download ends the process within a second and aborts the transfer`, async () => {
    const home = makeHome();
    let feed = null;
    let app = null;
    try {
      feed = await dripFeed();
      const { port, ca } = feed;
      app = await startApp(home, { args: [feed.argument] });
      await waitFor(async () => (await waiting(port, ca)) === 1, { what: 'the start-up check to download' });

      await focusWindow('main');
      await endIt();
      await waitFor(() => xWindow('main') === null, { what: 'the window to close', interval: 10 });
      const closed = Date.now();
      await app.ended(5000);
      const took = Date.now() - closed;
      assert.ok(took < 1000, `the process ended ${took} ms after its last window`);
      await waitFor(async () => (await waiting(port, ca)) === 0, {
        timeout: 2000,
        what: 'the download to be aborted'
      });
    } finally {
      await app?.stop();
      feed?.remove();
      home.remove();
    }
  });
}
