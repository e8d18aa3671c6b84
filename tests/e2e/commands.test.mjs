import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeHome, startApp, test, waitFor, windowNames } from './harness.mjs';
import { call, heard, listenInPage, switchToLabel } from './bridge.mjs';
import { UNANSWERED_DIALOGS } from './dialog-script.mjs';
import { changeDocument, pageStarted } from './page-document.mjs';

async function withApp(body, { args = [] } = {}) {
  const home = makeHome();
  const app = await startApp(home, { args });
  await body(app.browser, home);
  // Ended before a caller looks at what the program did meanwhile.
  await app.stop();
}

test('a page calls shell and facility commands and gets JSON replies and error texts', () =>
  withApp(
    async (browser) => {
      const args = await call(browser, 'get_startup_args');
      assert.equal(args.status, 200);
      assert.match(args.body[0], /qel-studio-test$/);
      assert.deepEqual(args.body.slice(1), ['--a-plain-argument', 'ä b']);

      assert.deepEqual(await call(browser, 'get_pending_file'), { status: 200, body: null });
      assert.deepEqual(await call(browser, 'set_window_file', { path: '/x.qel' }), { status: 200, body: null });
      assert.deepEqual(await call(browser, 'get_pending_file_'), {
        status: 400,
        body: 'command get_pending_file_ not found'
      });
      const wrong = await call(browser, 'set_window_file', { path: 5 });
      assert.equal(wrong.status, 400);
      assert.match(wrong.body, /^invalid args `path` for command `set_window_file`/);
      const unplaced = await call(browser, 'open_new_window', { x: '30', y: 30 });
      assert.equal(unplaced.status, 400);
      assert.match(unplaced.body, /^invalid args `x` for command `open_new_window`/);

      assert.deepEqual(await call(browser, 'plugin:window|set_title', { label: 'main', value: 'QEL Studio — set by the page' }), {
        status: 200,
        body: null
      });
      await waitFor(() => windowNames().includes('QEL Studio — set by the page'), { what: 'the new title' });
      const position = await call(browser, 'plugin:window|outer_position', { label: 'main' });
      assert.deepEqual(Object.keys(position.body), ['x', 'y']);

      assert.deepEqual(await call(browser, 'plugin:dialog|confirm', { message: 'x' }), {
        status: 400,
        body: 'plugin:dialog|confirm is not allowed by the access control'
      });
      assert.deepEqual(await call(browser, 'plugin:window|inner_size', { label: 'main' }), {
        status: 400,
        body: 'plugin:window|inner_size is not available in this program'
      });
      assert.deepEqual(await call(browser, 'plugin:opener|open_url', { url: 'file:///etc/passwd' }), {
        status: 400,
        body: 'not allowed to open file:///etc/passwd: it is outside the opener\'s scope'
      });
    },
    { args: ['--a-plain-argument', 'ä b'] }
  ));

test('a file written through write_text_file holds exactly the bytes sent, and reads back as sent', () =>
  withApp(async (browser, home) => {
    const path = join(home.dir, 'documents', 'new folder ü', 'diagram%20.qel');
    mkdirSync(join(home.dir, 'documents', 'new folder ü'));
    writeFileSync(path, 'an older, longer content that must not survive');
    const bytes = [...Buffer.from('\ufeff<a>ä\r\n\u2028</a>\0', 'utf8'), 0xff];
    const written = await call(browser, 'plugin:fs|write_text_file', {}, {
      raw: bytes,
      headers: { path: encodeURIComponent(path) }
    });
    assert.deepEqual(written, { status: 200, body: null });
    assert.deepEqual([...readFileSync(path)], bytes);
    for (const command of ['plugin:fs|read_text_file', 'plugin:fs|read_file'])
      assert.deepEqual(await call(browser, command, { path }), { status: 200, body: bytes });
  }));

test('reading outside the scope fails, also through .. and links, until the path was picked in a dialog', async () => {
  const outside = mkdtempSync(join(tmpdir(), 'qel-outside-'));
  const secret = join(outside, 'secret.qel');
  writeFileSync(secret, 'not for the page');
  const script = join(outside, 'dialogs.json');
  writeFileSync(script, JSON.stringify({ answers: [{ dialog: 'open', path: secret }] }));
  try {
    await withApp(
      async (browser, home) => {
        symlinkSync(secret, join(home.dir, 'documents', 'link.qel'));
        for (const path of [secret, `${home.dir}/../${outside.split('/').pop()}/secret.qel`, join(home.dir, 'documents', 'link.qel')]) {
          const read = await call(browser, 'plugin:fs|read_text_file', { path });
          assert.deepEqual(read, { status: 400, body: `forbidden path: ${path}` });
        }
        const write = await call(browser, 'plugin:fs|write_text_file', {}, {
          raw: [120],
          headers: { path: encodeURIComponent(secret) }
        });
        assert.equal(write.status, 400);
        assert.equal(readFileSync(secret, 'utf8'), 'not for the page');

        const picked = await call(browser, 'plugin:dialog|open', { options: { title: 'Open Diagram', multiple: false } });
        assert.deepEqual(picked, { status: 200, body: secret });
        // Picked in one window, the file is readable in every window.
        await call(browser, 'test_open_window', { label: 'window-w0000000000000001' });
        await waitFor(async () => (await browser.getWindowHandles()).length === 2, { what: 'the second window' });
        assert.ok(await waitFor(() => switchToLabel(browser, 'window-w0000000000000001'), { what: 'its page' }));
        const read = await call(browser, 'plugin:fs|read_text_file', { path: secret });
        assert.deepEqual(read, { status: 200, body: [...Buffer.from('not for the page')] });
      },
      { args: [`--dialog-script=${script}`] }
    );
  } finally {
    rmSync(outside, { recursive: true, force: true });
  }
});

test('an event sent to one window reaches its own listeners and every Any listener, and none that came later', () =>
  withApp(async (browser) => {
    const other = 'window-w0000000000000001';
    await listenInPage(browser, 't:ping', 'own', 'main-own');
    await listenInPage(browser, 't:ping', { kind: 'Any' }, 'main-any');
    await call(browser, 'test_open_window', { label: other });
    assert.ok(await waitFor(() => switchToLabel(browser, other), { what: 'the second window' }));
    await listenInPage(browser, 't:ping', 'own', 'other-own');
    await listenInPage(browser, 't:ping', { kind: 'Any' }, 'other-any');
    const refused = await browser.execute(() => true).then(() =>
      call(browser, 'plugin:event|listen', { event: 't:ping', target: { kind: 'WebviewWindow', label: 'main' }, handler: 1 })
    );
    assert.equal(refused.body, 'a page can listen only to its own window\'s events, not to window "main"');

    await call(browser, 'test_emit', { event: 't:ping', payload: { n: 1 }, to: other });
    await waitFor(async () => (await heard(browser)).length === 2, { what: 'the event in the second window' });
    await listenInPage(browser, 't:ping', { kind: 'Any' }, 'other-late');
    await call(browser, 'test_emit', { event: 't:pong', payload: 'another name', to: null });
    await new Promise((r) => setTimeout(r, 300));
    const tags = (list) => list.map((h) => `${h.tag}:${JSON.stringify(h.payload)}`).sort();
    assert.deepEqual(tags(await heard(browser)), ['other-any:{"n":1}', 'other-own:{"n":1}']);

    assert.ok(await switchToLabel(browser, 'main'));
    assert.deepEqual(tags(await heard(browser)), ['main-any:{"n":1}']);
    await call(browser, 'test_emit', { event: 't:ping', payload: 2, to: null });
    await waitFor(async () => (await heard(browser)).length === 3, { what: 'the event to all in main' });
    assert.deepEqual(tags(await heard(browser)), ['main-any:2', 'main-any:{"n":1}', 'main-own:2']);
    assert.ok(await switchToLabel(browser, other));
    await waitFor(async () => (await heard(browser)).length === 5, { what: 'the event to all in the second window' });
    assert.deepEqual(tags(await heard(browser)).filter((t) => t.endsWith(':2')), ['other-any:2', 'other-late:2', 'other-own:2']);
  }));

test('a close request is held while the page handles it, and destroy closes the window', () =>
  withApp(
    async (browser) => {
    const held = 'window-w0000000000000001';
    const plain = 'window-w0000000000000002';
    await call(browser, 'test_open_window', { label: held });
    await call(browser, 'test_open_window', { label: plain });
    await waitFor(async () => (await browser.getWindowHandles()).length === 3, { what: 'three windows' });
    assert.ok(await waitFor(() => switchToLabel(browser, held), { what: 'the window to hold' }));
    // With unsaved changes its page asks, and the question stays open.
    await pageStarted(browser);
    await changeDocument(browser);
    await listenInPage(browser, 'window:close-requested', 'own', 'close');
    assert.equal((await call(browser, 'plugin:window|destroy', { label: 'main' })).status, 400);

    assert.ok(await switchToLabel(browser, 'main'));
    await call(browser, 'test_request_close', { label: held });
    await call(browser, 'test_request_close', { label: plain });
    await waitFor(async () => (await browser.getWindowHandles()).length === 2, { what: 'the unheld window to close' });
    assert.equal(await switchToLabel(browser, plain), false);

    assert.ok(await switchToLabel(browser, held));
    await waitFor(async () => (await heard(browser)).some((h) => h.tag === 'close'), { what: 'the close request' });
    // Deferred, so that the driver has the script's result before the window is gone.
    await browser.execute(() => {
      setTimeout(() => {
        fetch('/ipc/' + encodeURIComponent('plugin:window|destroy'), {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ label: window.__QEL__.label })
        });
      }, 100);
    });
    await waitFor(async () => (await browser.getWindowHandles()).length === 1, { what: 'the held window to go' });
    assert.ok(await switchToLabel(browser, 'main'));
    },
    { args: [UNANSWERED_DIALOGS] }
  ));

test('a window does not navigate away from the app origin, nor open other windows', async () => {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    res.end('<!doctype html><p>elsewhere</p>');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const elsewhere = `http://127.0.0.1:${server.address().port}/`;
  try {
    await withApp(async (browser) => {
      for (const address of [elsewhere, 'file:///etc/hostname']) {
        await browser.execute((a) => {
          location.href = a;
        }, address);
        await new Promise((r) => setTimeout(r, 500));
        assert.equal(await browser.execute(() => location.href), 'qel://localhost/', address);
      }
      await browser.execute(() => window.open('file:///etc/hostname'));
      await new Promise((r) => setTimeout(r, 300));
      assert.equal((await browser.getWindowHandles()).length, 1);
      assert.equal(await browser.execute(() => document.querySelector('[data-app-page]') !== null), true);
    });
    assert.deepEqual(requests, []);
  } finally {
    server.close();
  }
});
