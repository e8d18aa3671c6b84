import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, serveLocally, test, waitFor, windowNames } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { focusWindow, openByUrlFromMenu, pressKeys, switchToWindow, xWindow } from './app-windows.mjs';
import { oneTaskDiagram } from './documents.mjs';
import { pageStarted, status } from './page-document.mjs';

const SECOND = 'window-w0000000000000000';
const SHOTS = join(ROOT, 'build', 'e2e-screens');
const DIAGRAM = oneTaskDiagram('Fetched task');

// What the local server answers, by path.
const ROUTES = {
  '/flows/review.qel': { status: 200, body: DIAGRAM },
  '/flows/second.qel': { status: 200, body: oneTaskDiagram('Second fetched task') },
  '/missing.qel': { status: 404, body: 'no such file' },
  '/empty.qel': { status: 200, body: '' },
  '/data.json': { status: 200, body: '{"definitions": "<bpmn/>"}' }
};

function startServer() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push({ url: request.url });
    const route = ROUTES[new URL(request.url, 'http://127.0.0.1').pathname] ?? { status: 404, body: '' };
    response.writeHead(route.status, { 'Content-Type': 'text/plain; charset=utf-8' });
    response.end(route.body);
  });
  return serveLocally(server, { requests });
}

const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '15', text]);
const dialogShown = (browser) => browser.execute(() => document.querySelector('[aria-label="Open by URL"]') !== null);
const errorShown = (browser) => browser.execute(() => document.querySelector('.error-msg')?.textContent ?? null);
const titled = (title) => waitFor(() => windowNames().includes(title), { what: `the window title "${title}"` });

async function fetchAddress(browser, label, address) {
  await openByUrlFromMenu(browser, label);
  typeText(address);
  pressKeys('Return');
}

test('Open by URL: a fetched diagram opens in a free window, then in a new one; each refusal shows its message', async () => {
  const server = await startServer();
  const { browser } = await startProgram();
  // Code-hosting file pages on the local server would go to a raw host; these addresses are not such pages.
  await browser.execute(() => (window.qelAutomation.codeHosting = { host: '127.0.0.1', rawHost: '127.0.0.1:1' }));

  // Escape closes the dialog without fetching anything.
  await openByUrlFromMenu(browser, 'main');
  pressKeys('Escape');
  await waitFor(async () => !(await dialogShown(browser)), { what: 'the dialog to close' });

  const refusals = [
    ['/missing.qel', 'Download failed: 404 Not Found'],
    ['/empty.qel', 'The URL returned an empty response.'],
    ['/data.json', 'The URL does not appear to contain a diagram file.']
  ];
  await openByUrlFromMenu(browser, 'main');
  for (const [index, [path, message]] of refusals.entries()) {
    await focusWindow('main');
    pressKeys('ctrl+a');
    typeText(`  ${server.base}${path} `);
    pressKeys('Return');
    await waitFor(() => server.requests.length === index + 1, { what: `the request for ${path}` });
    const shown = await waitFor(
      async () => !(await browser.execute(() => document.querySelector('#url-input').disabled)) && errorShown(browser),
      { what: `the message for ${path}` }
    );
    if (message instanceof RegExp) assert.match(shown, message);
    else assert.equal(shown, message);
  }
  assert.deepEqual(
    server.requests.map((r) => r.url),
    refusals.map(([path]) => path)
  );
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });
  mkdirSync(SHOTS, { recursive: true });
  await browser.saveScreenshot(join(SHOTS, 'open-url-refused.png'));
  pressKeys('Escape');
  await waitFor(async () => !(await dialogShown(browser)), { what: 'the dialog to close' });

  // A diagram: it opens here, named after the address, with unsaved changes.
  await fetchAddress(browser, 'main', `${server.base}/flows/review.qel?v=2`);
  await titled('QEL Studio 0.5.3 \u2014 review.qel');
  assert.equal(await dialogShown(browser), false);
  assert.deepEqual(await status(browser), { path: 'review.qel', indicator: 'Unsaved changes' });
  const names = () =>
    browser.execute(() =>
      window.qelAutomation.editor
        .getService('elementRegistry')
        .filter((e) => e.type === 'bpmn:Task')
        .map((e) => e.businessObject.name)
    );
  assert.deepEqual(await names(), ['Fetched task']);

  // This window now holds a document: the next one opens in a new, untitled window.
  await fetchAddress(browser, 'main', `${server.base}/flows/second.qel`);
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await waitFor(() => xWindow(SECOND), { what: 'the new window' });
  assert.deepEqual(await names(), ['Second fetched task']);
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Unsaved changes' });
  await titled('QEL Studio 0.5.3');
  await switchToWindow(browser, 'main');
  assert.deepEqual(await names(), ['Fetched task']);
  assert.deepEqual(await status(browser), { path: 'review.qel', indicator: 'Unsaved changes' });
});
