import assert from 'node:assert/strict';
import { mkdirSync, symlinkSync, writeFileSync, existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { makeHome, startApp, test } from './harness.mjs';
import { call } from './bridge.mjs';

async function withApp(body) {
  const home = makeHome();
  await body(await startApp(home), home);
}

const bytesOf = (text) => [...Buffer.from(text)];
const header = (path) => ({ path: encodeURIComponent(path) });

test('a page cannot leave its scope through missing folders, "..", links or NUL', { timeout: 60000 }, () =>
  withApp(async ({ browser }, home) => {
    const outside = join(home.dir, '..', `${home.dir.split('/').pop()}-outside`);
    mkdirSync(outside, { recursive: true });
    try {
      writeFileSync(join(outside, 'passwd'), 'secret');
      symlinkSync(outside, join(home.dir, 'link'));
      symlinkSync(join(outside, 'passwd'), join(home.dir, 'linkf'));
      writeFileSync(join(home.dir, 'a.txt'), 'mine');
      for (const path of [
        `${home.dir}/nonexist/../link/passwd`,
        `${home.dir}/a/b/c/../../../link/passwd`,
        `${home.dir}/nonexist/../linkf`,
        `${home.dir}/a.txt\u0000/../../../${outside}/passwd`
      ]) {
        const read = await call(browser, 'plugin:fs|read_text_file', { path });
        assert.equal(read.status, 400, path);
        assert.match(read.body, /^forbidden path: /);
      }
      const escape = await call(browser, 'plugin:fs|write_text_file', {}, {
        raw: bytesOf('x'),
        headers: header(`${home.dir}/nonexist/../link/x`)
      });
      assert.equal(escape.status, 400);
      const cut = await call(browser, 'plugin:fs|write_text_file', {}, {
        raw: bytesOf('x'),
        headers: { path: encodeURIComponent(`${home.dir}/w10.txt`) + '%00.qel' }
      });
      assert.deepEqual(cut, { status: 400, body: 'forbidden path: it holds a NUL byte' });
      assert.ok(!existsSync(join(outside, 'x')) && !existsSync(join(home.dir, 'w10.txt')));
      assert.deepEqual(await call(browser, 'plugin:fs|read_file', { path: `${home.dir}/link/../a.txt` }), {
        status: 400,
        body: `forbidden path: ${home.dir}/link/../a.txt`
      });
      assert.deepEqual(await call(browser, 'plugin:fs|read_file', { path: `${home.dir}/documents/../a.txt` }), {
        status: 200,
        body: bytesOf('mine')
      });
    } finally {
      execFileSync('rm', ['-rf', outside]);
    }
  }));

test('reading a named pipe answers an error at once, and the program still ends with its last window', { timeout: 60000 }, () =>
  withApp(async (app, home) => {
    const fifo = join(home.dir, 'pipe');
    execFileSync('mkfifo', [fifo]);
    const started = Date.now();
    const replies = await Promise.all(
      [1, 2, 3, 4, 5, 6].map(() => call(app.browser, 'plugin:fs|read_file', { path: fifo }))
    );
    for (const reply of replies)
      assert.deepEqual(reply, { status: 400, body: `failed to read ${fifo}: it is a named pipe, not a regular file` });
    writeFileSync(join(home.dir, 'after.txt'), 'still served');
    assert.deepEqual(await call(app.browser, 'plugin:fs|read_text_file', { path: join(home.dir, 'after.txt') }), {
      status: 200,
      body: bytesOf('still served')
    });
    assert.ok(Date.now() - started < 5000);
    await call(app.browser, 'plugin:window|destroy', { label: 'main' }).catch(() => {});
    await app.ended();
  }));
