// Large bodies between a page and the shell: the cap on request bodies, 10 MB each way, and
// a second window whose calls keep being answered meanwhile. Prints what it measures.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, startApp, test } from './harness.mjs';
import { pageStarted } from './page-document.mjs';
import { besideACallingWindow, callsOfTheCallingWindow, during, timed } from './large-bodies.mjs';


test('large bodies: the cap answers at once, 10 MB go each way, and another window is answered meanwhile', { timeout: 400000 }, async () => {
  const home = makeHome();
  const { browser } = await startApp(home);
  await browser.setTimeout({ script: 150000 });  // a loaded machine moves 300 MB slowly
  await pageStarted(browser);
  assert.deepEqual(await besideACallingWindow(browser), { status: 200, body: null });

  const file = join(home.dir, 'documents', 'ten.bin');
  const runs = {};
  runs.write10 = await timed(browser, 'write', file, 10 * 1024 * 1024);
  assert.deepEqual(runs.write10.result, { ok: true });
  const written = readFileSync(file);
  assert.equal(written.length, 10 * 1024 * 1024);
  assert.equal(written[8192], 8192 % 251);
  runs.read10 = await timed(browser, 'read', file);
  assert.deepEqual(runs.read10.result, { ok: true, size: 10 * 1024 * 1024, sample: [0, 4096 % 251, 8192 % 251] });
  runs.json100 = await timed(browser, 'jsonBody', file, 100 * 1024 * 1024);
  assert.deepEqual(runs.json100.result, { ok: true, size: 10 * 1024 * 1024 });
  runs.raw300 = await timed(browser, 'write', join(home.dir, 'big.bin'), 300 * 1024 * 1024);
  assert.deepEqual(runs.raw300.result, {
    ok: false,
    text: 'the request body is larger than 256 MiB, the most a command takes'
  });

  const { pings, timerGap } = await callsOfTheCallingWindow(browser);
  for (const [name, run] of Object.entries(runs)) {
    const other = during(pings, run);
    console.log(`${name}: ${run.ms.toFixed(1)} ms; the other window's calls meanwhile: ${other.calls}, slowest ${other.slowest.toFixed(1)} ms`);
    if (run.ms > 200) assert.ok(other.calls > 0, `the other window was answered during ${name}`);
  }
  console.log(`the other window's 4 ms timer: longest gap ${timerGap.toFixed(1)} ms`);
});
