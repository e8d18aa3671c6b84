// The process ends when the user ends it, while the start-up check downloads a package that
// the release server drips a byte at a time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:https';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeHome, startApp, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep, xWindow } from './app-windows.mjs';
import { base64, makeCertificates, run, startReleaseServer } from './release-feed.mjs';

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

async function quit() {
  // The application menu's last item, from the keyboard: F10 opens the bar, Up wraps to Quit.
  pressKeys('F10');
  await sleep(200);
  pressKeys('Up');
  pressKeys('Return');
}

const endings = [
  ['closing the last window', () => pressKeys('ctrl+w')],
  ['Quit', quit]
];

for (const [ending, endIt] of endings) {
  test(`${ending} during a download ends the process within a second and aborts the transfer`, async () => {
    const dir = mkdtempSync(join(tmpdir(), 'qel-transfers-e2e-'));
    const home = makeHome();
    let server = null;
    let app = null;
    try {
      const certificates = makeCertificates(dir);
      run('minisign', ['-G', '-W', '-f', '-p', join(dir, 'release.pub'), '-s', join(dir, 'release.key')]);
      const feed = join(dir, 'feed');
      mkdirSync(feed);
      writeFileSync(join(feed, 'package'), 'the package');
      run('minisign', ['-S', '-s', join(dir, 'release.key'), '-m', join(feed, 'package'), '-x', join(feed, 'package.minisig')]);
      server = startReleaseServer(certificates, feed);
      const port = await server.port;
      writeFileSync(join(feed, 'latest.json'), JSON.stringify({
        version: '9.9.9',
        platforms: {
          'linux-x86_64': { url: `https://127.0.0.1:${port}/drip/100000`, signature: base64(join(feed, 'package.minisig')) }
        }
      }));
      const settings = join(dir, 'updater.json');
      writeFileSync(settings, JSON.stringify({
        endpoints: [`https://127.0.0.1:${port}/files/latest.json`],
        pubkey: base64(join(dir, 'release.pub')),
        ca_file: certificates.ca
      }));

      app = await startApp(home, { args: [`--updater-settings=${settings}`] });
      await waitFor(async () => (await waiting(port, certificates.ca)) === 1, { what: 'the start-up check to download' });

      await focusWindow('main');
      await endIt();
      await waitFor(() => xWindow('main') === null, { what: 'the window to close', interval: 10 });
      const closed = Date.now();
      await app.ended(5000);
      const took = Date.now() - closed;
      assert.ok(took < 1000, `the process ended ${took} ms after its last window`);
      await waitFor(async () => (await waiting(port, certificates.ca)) === 0, {
        timeout: 2000,
        what: 'the download to be aborted'
      });
    } finally {
      await app?.stop();
      server?.stop();
      home.remove();
      rmSync(dir, { recursive: true, force: true });
    }
  });
}
