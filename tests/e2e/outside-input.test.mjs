// What comes from outside, end to end: a file in another encoding, a picture over the limit,
// a Save into a folder that is gone, and settings switched in two windows at once.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { ROOT, makeHome, serveLocally, test, waitFor, windowNames } from './harness.mjs';
import { dialogWindow, focusWindow, focusX, openByUrlFromMenu, pressKeys, sleep, switchToWindow, xWindow } from './app-windows.mjs';
import { call } from './bridge.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { oneTaskDiagram, tasksDiagram } from './documents.mjs';
import { changeDocument, pageStarted, status } from './page-document.mjs';

const SHOTS = join(ROOT, 'build', 'e2e-screenshots');
const SECOND = 'window-w0000000000000000';
const MiB = 1024 * 1024;
// The longest the page may stop while it takes a picture at the limit, with room for a loaded machine.
const PICTURE_PAUSE_MS = 250;

async function shoot(browser, name) {
  mkdirSync(SHOTS, { recursive: true });
  await browser.saveScreenshot(join(SHOTS, name));
}

/** The whole X screen, native dialogs included. */
function shootScreen(name) {
  mkdirSync(SHOTS, { recursive: true });
  execFileSync('import', ['-window', 'root', join(SHOTS, name)]);
}

const typeText = (text) => execFileSync('xdotool', ['type', '--delay', '15', text]);

async function clickOn(browser, selector) {
  const { x, y } = await waitFor(
    () =>
      browser.execute((s) => {
        const element = [...document.querySelectorAll(s)].find((e) => e.getClientRects().length > 0);
        if (!element) return null;
        const box = element.getBoundingClientRect();
        return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
      }, selector),
    { what: selector }
  );
  await browser.action('pointer').move({ x, y, origin: 'viewport' }).down().pause(30).up().perform();
}

const taskNames = (browser) =>
  browser.execute(() =>
    window.qelAutomation.editor
      .getService('elementRegistry')
      .filter((e) => e.type === 'bpmn:Task')
      .map((e) => e.businessObject.name)
  );

test('an ISO-8859-1 file opened with Ctrl+O reads "Prüfung"; Save writes it back as UTF-8 with the same text', { timeout: 90000 }, async () => {
  const home = makeHome();
  const text = oneTaskDiagram('Prüfung der Größe').replace('encoding="UTF-8"', 'encoding="ISO-8859-1"');
  const file = documentFile(home, 'alt.bpmn', Buffer.from(text, 'latin1'));
  const { browser, script } = await startProgram({ home });
  await openByKeys(script, file);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 alt.bpmn'), { what: 'the file in the window' });
  assert.deepEqual(await taskNames(browser), ['Prüfung der Größe']);

  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(() => readFileSync(file, 'latin1').includes('encoding="UTF-8"'), { what: 'the saved file' });
  const saved = new TextDecoder('utf-8', { fatal: true }).decode(readFileSync(file));
  assert.match(saved, /^<\?xml version="1.0" encoding="UTF-8"\?>/);
  assert.ok(saved.includes('name="Prüfung der Größe"'), saved);
  assert.deepEqual(
    script.shown().map((d) => d.dialog),
    ['open']
  );
});

const IMAGE_DIAGRAM = tasksDiagram({ tasks: [{ id: 'Picture_1', name: 'Picture', attributes: 'qel:stepType="image"', bounds: [300, 200] }] });

/** Starts counting the longest gap between two turns of the page's event loop. */
const startPauseProbe = (browser) =>
  browser.execute(() => {
    const probe = { longest: 0, last: performance.now(), running: true };
    window.__pauseProbe = probe;
    const tick = () => {
      const now = performance.now();
      probe.longest = Math.max(probe.longest, now - probe.last);
      probe.last = now;
      if (probe.running) setTimeout(tick, 5);
    };
    setTimeout(tick, 5);
  });
const stopPauseProbe = (browser) =>
  browser.execute(() => {
    window.__pauseProbe.running = false;
    return Math.round(window.__pauseProbe.longest);
  });

test('a picture over the limit is refused in the field at once; one at the limit is taken while the page keeps answering', { timeout: 120000 }, async () => {
  const home = makeHome();
  const file = documentFile(home, 'pictures.qel', IMAGE_DIAGRAM);
  const huge = documentFile(home, 'huge.png', Buffer.alloc(200 * MiB, 7));
  const atLimit = documentFile(home, 'limit.png', Buffer.alloc(16 * MiB, 9));
  const { browser, script } = await startProgram({ home });
  await openByKeys(script, file);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 pictures.qel'), { what: 'the document' });
  await focusWindow('main');
  pressKeys('ctrl+backslash');
  await clickOn(browser, '.djs-element[data-element-id="Picture_1"]');
  await waitFor(() => browser.execute(() => document.querySelector('.properties-panel .file-btn') !== null), {
    what: 'the image field'
  });

  script.answer({ dialog: 'open', path: huge });
  await startPauseProbe(browser);
  const clicked = Date.now();
  await clickOn(browser, '.properties-panel .file-btn');
  const message = await waitFor(
    () => browser.execute(() => document.querySelector('.properties-panel .field-error')?.textContent ?? null),
    { what: 'the message in the field' }
  );
  const shownAfter = Date.now() - clicked;
  const longestOver = await stopPauseProbe(browser);
  assert.equal(message, 'This picture is larger than 16 MiB. Choose a smaller one.');
  // The shell reads the whole file before it answers; the page takes in none of it.
  assert.ok(shownAfter < 15000, `the message came after ${shownAfter} ms`);
  console.log(`the message came ${shownAfter} ms after the click`);
  const answered = Date.now();
  assert.equal(await browser.execute(() => 1 + 1), 2);
  assert.ok(Date.now() - answered < 1000, 'the page answers at once');
  assert.equal(await browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').get('Picture_1').businessObject.imageSource ?? null), null);
  await shoot(browser, 'image-over-limit.png');

  script.answer({ dialog: 'open', path: atLimit });
  await startPauseProbe(browser);
  await clickOn(browser, '.properties-panel .file-btn');
  await waitFor(() => browser.execute(() => document.querySelector('.properties-panel .preview') !== null), {
    what: 'the preview',
    timeout: 30000
  });
  // The form's write comes 300 ms after the change.
  await waitFor(
    () =>
      browser.execute(
        () => window.qelAutomation.editor.getService('elementRegistry').get('Picture_1').businessObject.imageSource?.length ?? 0
      ),
    { what: 'the picture in the element', timeout: 30000 }
  );
  const longestAt = await stopPauseProbe(browser);
  console.log(`longest pause: over the limit ${longestOver} ms, a picture at the limit ${longestAt} ms`);
  // Taken in pieces and encoded in a worker, the longest pause is about 100 ms on a loaded
  // machine; made whole on the page it was 270 to 570 ms.
  assert.ok(longestAt < PICTURE_PAUSE_MS, `a picture at the limit stopped the page for ${longestAt} ms`);
  assert.equal(await browser.execute(() => document.querySelector('.properties-panel .field-error')), null);
});

/** A home whose documents hold project/plan.qel, for a test that takes the folder away. */
function projectPlan() {
  const home = makeHome();
  const folder = join(home.dir, 'documents', 'project');
  mkdirSync(folder);
  return { home, folder, file: documentFile(home, 'project/plan.qel', oneTaskDiagram('Plan')) };
}

test('Save into a folder that is gone shows the message box and the document stays unsaved', { timeout: 90000 }, async () => {
  const { home, folder, file } = projectPlan();
  const { browser, script } = await startProgram({ home });
  await openByKeys(script, file);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 plan.qel'), { what: 'the document' });
  await changeDocument(browser);
  rmSync(folder, { recursive: true });

  await focusWindow('main');
  pressKeys('ctrl+s');
  const box = await waitFor(() => script.shown().find((d) => d.dialog === 'message'), { what: 'the message box' });
  assert.equal(box.title, 'Save Failed');
  assert.equal(box.level, 'error');
  assert.equal(box.modal, true);
  assert.match(box.message, /^"plan\.qel" could not be saved\.\n\n.+\n\nYour changes are kept here\. Try Save As… to save them elsewhere\.$/);
  // The shell's own reason: a folder that is gone no longer resolves inside the allowed folders.
  assert.ok(box.message.includes(`forbidden path: ${file}`), box.message);
  assert.deepEqual(await status(browser), { path: file, indicator: 'Unsaved changes' });
});

function startServer() {
  const requests = [];
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const seen = { path, closedEarly: false };
    requests.push(seen);
    response.on('close', () => (seen.closedEarly = !response.writableFinished));
    const headers = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/octet-stream' };
    if (path === '/page.html') {
      response.writeHead(200, headers);
      response.end('<!doctype html><html><body><p>Not a diagram</p></body></html>');
    } else if (path === '/latin.qel') {
      response.writeHead(200, headers);
      response.end(Buffer.from(oneTaskDiagram('Prüfung').replace('encoding="UTF-8"', 'encoding="ISO-8859-1"'), 'latin1'));
    } else if (path === '/huge.qel') {
      // Says its size at once, then would take long to send it.
      response.writeHead(200, { ...headers, 'Content-Length': String(300 * MiB) });
      response.write('<');
    } else {
      // /slow.qel: the answer never completes.
      response.writeHead(200, headers);
      response.write('<');
    }
  });
  return serveLocally(server, { requests });
}

test('Open by URL: Escape ends a download, answers over the limit are refused, a page the canvas refuses keeps the dialog', { timeout: 150000 }, async () => {
  const server = await startServer();
  const { browser } = await startProgram();
  await browser.execute(() => (window.qelAutomation.codeHosting = { host: 'code.invalid', rawHost: 'raw.invalid' }));
  const errorShown = () => browser.execute(() => document.querySelector('.error-msg')?.textContent ?? null);
  const dialogShown = () => browser.execute(() => document.querySelector('[aria-label="Open by URL"]') !== null);
  const fetchAddress = async (path) => {
    await focusWindow('main');
    pressKeys('ctrl+a');
    typeText(`${server.base}${path}`);
    pressKeys('Return');
  };

  // Escape while "Downloading…": the request is ended and nothing opens later.
  await openByUrlFromMenu(browser);
  await fetchAddress('/slow.qel');
  await waitFor(() => browser.execute(() => document.querySelector('.btn-open')?.textContent.includes('Downloading')), {
    what: 'Downloading…'
  });
  pressKeys('Escape');
  await waitFor(async () => !(await dialogShown()), { what: 'the dialog to close' });
  await waitFor(() => server.requests.find((r) => r.path === '/slow.qel')?.closedEarly, { what: 'the download to be aborted' });
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });

  await openByUrlFromMenu(browser);
  for (const path of ['/huge.qel']) {
    const started = Date.now();
    await fetchAddress(path);
    const shown = await waitFor(async () => !(await browser.execute(() => document.querySelector('#url-input').disabled)) && errorShown(), {
      what: `the message for ${path}`,
      timeout: 60000
    });
    assert.equal(shown, 'The file is larger than 256 MiB, more than a document can hold.');
    console.log(`${path} refused after ${Date.now() - started} ms`);
  }
  await shoot(browser, 'open-url-too-large.png');

  await fetchAddress('/page.html');
  const refused = await waitFor(
    async () => {
      const text = await errorShown();
      const busy = await browser.execute(() => document.querySelector('#url-input').disabled);
      return !busy && text !== 'The file is larger than 256 MiB, more than a document can hold.' ? text : null;
    },
    { what: 'the reason in the dialog' }
  );
  assert.equal(refused, 'The downloaded file holds no diagram that can be shown. Check the address.');
  assert.equal(await dialogShown(), true);
  assert.deepEqual(await status(browser), { path: 'Untitled', indicator: 'Saved' });
  await shoot(browser, 'open-url-not-a-diagram.png');

  await fetchAddress('/latin.qel');
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 latin.qel'), { what: 'the downloaded document' });
  assert.deepEqual(await taskNames(browser), ['Prüfung']);
});

test('the native message box of a failed Save, as the user sees it', { timeout: 120000 }, async () => {
  const { home, folder, file } = projectPlan();
  // No dialog script: the real GTK dialogs.
  const { browser } = await startProgram({ home, script: false });
  await call(browser, 'open_file_in_new_window', { path: file, x: 60, y: 60 });
  await waitFor(() => xWindow(SECOND), { what: 'the second window' });
  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await waitFor(() => windowNames().includes('QEL Studio 0.5.3 \u2014 plan.qel'), { what: 'the document' });
  await changeDocument(browser);
  rmSync(folder, { recursive: true });
  await focusWindow(SECOND);
  pressKeys('ctrl+s');
  const box = await waitFor(() => dialogWindow('Save Failed'), { what: 'the message box' });
  await sleep(500);
  shootScreen('save-failed-box.png');
  focusX(box);
  pressKeys('Return');
  await waitFor(() => dialogWindow('Save Failed') === null, { what: 'the box to close' });
  assert.equal((await status(browser)).indicator, 'Unsaved changes');
});

/** A WebDriver element click: the automation's own pointer input on the element. */
const press = async (browser, selector) => (await browser.$(selector)).click();

/** Opens the Types panel and unfolds its AI category. */
async function showAiTypes(browser) {
  // The panel that was open last comes back open after a restart.
  if (!(await browser.execute(() => document.querySelector('.types-panel') !== null)))
    await press(browser, '.activity-bar [aria-label="Types"]');
  const index = await waitFor(
    async () => {
      const at = await browser.execute(() =>
        [...document.querySelectorAll('.types-panel .category')].findIndex((c) => c.querySelector('.category-label')?.textContent === 'AI')
      );
      return at >= 0 ? at + 1 : null;
    },
    { what: 'the AI category' }
  );
  await press(browser, `.types-panel .category:nth-of-type(${index}) .collapse`);
  await waitFor(() => browser.execute(() => document.querySelector('.types-panel [aria-label$=" Rule"]') !== null), {
    what: 'the AI types'
  });
}

/** Switches a type of the AI category off in the Types panel. */
async function switchOff(browser, name) {
  await press(browser, `.types-panel [aria-label="Disable ${name}"]`);
  await waitFor(() => browser.execute((n) => document.querySelector(`.types-panel [aria-label="Enable ${n}"]`) !== null, name), {
    what: `${name} switched off`
  });
}

const disabledIds = (browser) =>
  browser.execute(() => JSON.parse(localStorage.getItem('qel-type-registry-v1') ?? '{}').disabledIds ?? []);
const switchedOff = (browser) =>
  browser.execute(() => [...document.querySelectorAll('.types-panel [aria-label^="Enable "]')].map((b) => b.getAttribute('aria-label')));

test('two windows switch off different types; after a restart both stay off', { timeout: 150000 }, async () => {
  const home = makeHome();
  let { app, browser } = await startProgram({ home, script: false });
  await focusWindow('main');
  pressKeys('ctrl+n');
  await waitFor(() => xWindow(SECOND), { what: 'the second window' });

  await switchToWindow(browser, SECOND);
  await pageStarted(browser);
  await showAiTypes(browser);

  await switchToWindow(browser, 'main');
  await showAiTypes(browser);
  await switchOff(browser, 'Rule');

  await switchToWindow(browser, SECOND);
  // The second window already shows the first one's switch.
  await waitFor(async () => (await switchedOff(browser)).includes('Enable Rule'), { what: 'Rule off in the second window' });
  await switchOff(browser, 'Skill');

  await switchToWindow(browser, 'main');
  await waitFor(async () => (await switchedOff(browser)).includes('Enable Skill'), { what: 'Skill off in the first window' });
  assert.equal((await disabledIds(browser)).length, 2);
  await app.stop();

  ({ app, browser } = await startProgram({ home, script: false }));
  await showAiTypes(browser);
  const off = await switchedOff(browser);
  assert.ok(off.includes('Enable Rule') && off.includes('Enable Skill'), JSON.stringify(off));
});
