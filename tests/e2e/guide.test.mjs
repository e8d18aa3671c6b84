import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, test, waitFor } from './harness.mjs';
import { focusWindow, pressKeys, sleep, switchToWindow } from './app-windows.mjs';
import { call } from './bridge.mjs';
import { startProgram } from './scripted-program.mjs';
import { clickOn } from './pointer-input.mjs';

// Screenshots of the guide's steps, for a person to look at.
const SHOTS = join(ROOT, 'build', 'e2e-screens');
// The longest build-up of a drawing, and a little more.
const DRAWN_MS = 3800;

const guideStep = (browser) =>
  browser.execute(() => document.querySelector('[aria-label="Getting started guide"] .step-label')?.textContent ?? null);

test('the guide shows at a first start, walks its five steps with the keys, lets Ctrl+S through, and stays closed next time', async () => {
  const home = makeHome();
  mkdirSync(SHOTS, { recursive: true });
  const file = join(home.dir, 'documents', 'guided.qel');
  let { app, browser, script } = await startProgram({ home, guide: true });
  assert.equal(await guideStep(browser), 'Step 1 of 5');

  // A window made while the flag is still missing shows its own guide.
  await call(browser, 'open_new_window', { x: 200, y: 120 });
  await switchToWindow(browser, 'window-w0000000000000000');
  assert.equal(await guideStep(browser), 'Step 1 of 5');
  await switchToWindow(browser, 'main');

  // The page's shortcuts act while the guide shows.
  script.answer({ dialog: 'save', path: file });
  await focusWindow('main');
  pressKeys('ctrl+s');
  await waitFor(() => existsSync(file), { what: 'the saved file' });
  assert.equal(await guideStep(browser), 'Step 1 of 5');

  pressKeys('Left');
  for (let step = 1; step <= 5; step++) {
    assert.equal(await guideStep(browser), `Step ${step} of 5`);
    await sleep(DRAWN_MS);
    await browser.saveScreenshot(join(SHOTS, `guide-step-${step}.png`));
    if (step < 5) pressKeys('Right');
  }
  assert.equal(await browser.execute(() => document.querySelector('.guide-next').textContent.trim()), 'Finish');
  await clickOn(browser, '.guide-next');
  await waitFor(async () => (await guideStep(browser)) === null, { what: 'the guide to close' });
  assert.equal(await browser.execute(() => localStorage.getItem('qel-guide-seen')), '1');
  // The engine writes local storage back to disk about a second after a change.
  await sleep(1200);
  await app.stop();

  ({ app, browser } = await startProgram({ home, script: false, guide: true }));
  assert.equal(await guideStep(browser), null);
});
