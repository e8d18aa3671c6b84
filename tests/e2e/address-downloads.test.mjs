import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer as netServer } from 'node:net';
import { join } from 'node:path';
import { ROOT, endWithTest, makeHome, serveLocally, test, waitFor, windowNames } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { focusWindow, openByUrlFromMenu, pressKeys, sleep, switchToWindow } from './app-windows.mjs';
import { oneTaskDiagram, tasksDiagram } from './documents.mjs';
import { pageStarted } from './page-document.mjs';
import { clickOn } from './pointer-input.mjs';

const SECOND = 'window-w0000000000000000';
const SHOTS = join(ROOT, 'build', 'e2e-screens');
const MiB = 1024 * 1024;
const TOO_LARGE = 'This picture is larger than 16 MiB. Choose a smaller one.';

const pictureDiagram = (address) =>
  tasksDiagram({ tasks: [{ id: 'Picture_1', attributes: `qel:stepType="image" qel:imageSource="${address}"`, bounds: [200, 200, 160, 120] }] });

/** A picture server whose answers never end: 4 MiB a second of picture-like bytes, counted per path. */
function startEndlessServer() {
  const streams = {};
  const server = createServer((request, response) => {
    const stream = (streams[request.url] = { sent: 0, closed: false });
    response.writeHead(200, { 'Content-Type': 'image/png' });
    const chunk = Buffer.alloc(256 * 1024, 0x89);
    const timer = setInterval(() => {
      response.write(chunk);
      stream.sent += chunk.length;
    }, 62);
    response.on('close', () => {
      clearInterval(timer);
      stream.closed = true;
    });
  });
  return serveLocally(server, { streams });
}

/** Python's own file server on a port of its choosing: no cross-origin headers, a log line per request. */
async function startPlainServer(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder], {
    stdio: ['ignore', 'pipe', 'pipe']
  });
  const stop = endWithTest(server);
  let out = '';
  let log = '';
  server.stdout.on('data', (d) => (out += d));
  server.stderr.on('data', (d) => (log += d));
  const port = await waitFor(() => out.match(/port (\d+)/)?.[1], { what: 'the python file server' });
  return {
    base: `http://127.0.0.1:${port}`,
    log: () => log,
    stop
  };
}

/** A port on 127.0.0.1 where nothing listens. */
function closedPort() {
  return new Promise((resolve) => {
    const probe = netServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '15', text]);
const dialogShown = (browser) => browser.execute(() => document.querySelector('[aria-label="Open by URL"]') !== null);
const idleMessage = (browser) =>
  browser.execute(() => (document.querySelector('#url-input')?.disabled ? null : (document.querySelector('.error-msg')?.textContent ?? null)));

/** File › Open by URL… through the native menu bar, with the keyboard, then the address typed and Enter. */
async function openByUrl(browser, address) {
  if (!(await dialogShown(browser))) await openByUrlFromMenu(browser);
  await focusWindow('main');
  pressKeys('ctrl+a');
  typeText(address);
  pressKeys('Return');
}

/** Round trips to the page while `busy` holds: the slowest one. */
async function slowestAnswer(browser, busy) {
  let slowest = 0;
  while (await busy()) {
    const started = Date.now();
    await browser.execute(() => document.title);
    slowest = Math.max(slowest, Date.now() - started);
    await sleep(100);
  }
  return slowest;
}

test('pictures and documents from addresses come through the shell: capped, said in words, no window for a refusal', { timeout: 180000 }, async () => {
  const home = makeHome();
  const pictures = await startEndlessServer();
  const folder = join(home.dir, 'served');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'pictures.qel'), pictureDiagram(`${pictures.base}/endless.png`));
  writeFileSync(join(folder, 'flow.qel'), oneTaskDiagram('Plain server task'));
  writeFileSync(join(folder, 'page.html'), '<!DOCTYPE html><html><head><title>Hello</title></head><body><p>Not a diagram</p></body></html>');
  const plain = await startPlainServer(folder);
  const { browser } = await startProgram({ home });
  await browser.execute(() => (window.qelAutomation.codeHosting = { host: 'code.invalid', rawHost: 'raw.invalid' }));

  // A document whose image task names an address that never ends: it opens, and the picture
  // stops at the cap while the page keeps answering.
  await openByUrl(browser, `${plain.base}/pictures.qel`);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 pictures.qel'), { what: 'the picture document' });
  const failedDrawing = () =>
    browser.execute(() => {
      const placeholder = document.querySelector('[data-element-id="Picture_1"] [data-qel-img-failed]');
      return placeholder && { kind: placeholder.getAttribute('data-qel-img-failed'), text: [...placeholder.querySelectorAll('text')].at(-1).textContent };
    });
  const slowest = await slowestAnswer(browser, async () => !(await failedDrawing()));
  assert.deepEqual(await failedDrawing(), { kind: 'too-large', text: 'Picture too large' });
  assert.ok(slowest < 1000, `the page answered within ${slowest} ms while the picture streamed`);
  const stream = pictures.streams['/endless.png'];
  await waitFor(() => stream.closed, { what: 'the shell to let the endless picture go' });
  assert.ok(stream.sent >= 16 * MiB && stream.sent < 32 * MiB, `${stream.sent} bytes were sent before the download ended`);
  assert.equal(await browser.execute(() => document.querySelector('[data-element-id="Picture_1"] image')), null);

  // The task's field says the same; a second endless address typed into its box ends the same way.
  await clickOn(browser, '.djs-element[data-element-id="Picture_1"] .djs-hit');
  await focusWindow('main');
  pressKeys('ctrl+backslash');
  const fieldError = () => browser.execute(() => document.querySelector('.properties-panel .field-error')?.textContent ?? null);
  assert.equal(await waitFor(fieldError, { what: 'the field message' }), TOO_LARGE);
  await clickOn(browser, '.properties-panel input[placeholder="Paste image URL…"]');
  pressKeys('ctrl+a');
  typeText(`${pictures.base}/typed.png`);
  await waitFor(() => pictures.streams['/typed.png'], { what: 'the typed picture to be asked for' });
  const typedSlowest = await slowestAnswer(browser, async () => (await fieldError()) !== TOO_LARGE);
  assert.ok(typedSlowest < 1000, `the page answered within ${typedSlowest} ms while the typed picture streamed`);
  await waitFor(() => pictures.streams['/typed.png'].closed, { what: 'the typed picture to be let go' });
  assert.ok(pictures.streams['/typed.png'].sent < 32 * MiB);
  // The task, drawn again for the typed address, says it too.
  const typedSource = () =>
    browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Picture_1').businessObject.imageSource);
  await waitFor(async () => (await typedSource()) === `${pictures.base}/typed.png`, { what: 'the typed address in the task' });
  assert.deepEqual(await waitFor(failedDrawing, { what: 'the task drawn for the typed address' }), { kind: 'too-large', text: 'Picture too large' });
  mkdirSync(SHOTS, { recursive: true });
  await browser.saveScreenshot(join(SHOTS, 'address-picture-too-large.png'));

  // A refused connection says so.
  const closed = await closedPort();
  await openByUrl(browser, `http://127.0.0.1:${closed}/flow.qel`);
  assert.equal(
    await waitFor(() => idleMessage(browser), { what: 'the refused connection message' }),
    'Could not fetch URL: no server answered at this address. Check the address and your connection.'
  );

  // This window holds a document: a web page is refused before any window is opened for it.
  const handles = (await browser.getWindowHandles()).length;
  const names = windowNames().length;
  await openByUrl(browser, `${plain.base}/page.html`);
  await waitFor(() => plain.log().includes('"GET /page.html HTTP/1.1" 200'), { what: 'the page request' });
  assert.equal(
    await waitFor(async () => {
      const message = await idleMessage(browser);
      return message?.includes('holds no diagram') && message;
    }, { what: 'the not-a-diagram message' }),
    'The downloaded file holds no diagram that can be shown. Check the address.'
  );
  await sleep(1500);
  assert.equal(await dialogShown(browser), true);
  assert.equal((await browser.getWindowHandles()).length, handles);
  assert.equal(windowNames().length, names);
  await browser.saveScreenshot(join(SHOTS, 'address-page-refused.png'));

  // A server that sends no cross-origin headers: the document opens, here in a new window.
  await openByUrl(browser, `${plain.base}/flow.qel`);
  await waitFor(() => plain.log().includes('"GET /flow.qel HTTP/1.1" 200'), { what: 'the document request' });
  await waitFor(async () => (await browser.getWindowHandles()).length === handles + 1, { what: 'the new window' });
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  assert.deepEqual(
    await waitFor(() =>
      browser.execute(() => {
        const tasks = window.qelAutomation.editor.getService('elementRegistry').filter((e) => e.type === 'bpmn:Task');
        return tasks.length ? tasks.map((e) => e.businessObject.name) : null;
      })
    ),
    ['Plain server task']
  );
});
