// Real pointer input at the program's smallest window, 800 by 500: clicks and drags through
// WebDriver actions, the mouse wheel through xdotool, and where things are on the page.
import { execFileSync } from 'node:child_process';
import { waitFor } from './harness.mjs';
import { focusWindow, geometry, moveAndResize, sleep } from './app-windows.mjs';

export const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' }).trim();
export const pointer = (browser) => browser.action('pointer', { parameters: { pointerType: 'mouse' } });

export function rectOf(browser, selector) {
  return browser.execute((s) => {
    const element = document.querySelector(s);
    if (!element) return null;
    const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
    return { left, top, right, bottom, width, height, x: Math.round(left + width / 2), y: Math.round(top + height / 2) };
  }, selector);
}

export const at = (browser, selector) => waitFor(() => rectOf(browser, selector), { what: selector });

export async function clickOn(browser, selector) {
  const { x, y } = await at(browser, selector);
  await pointer(browser).move({ x, y, origin: 'viewport' }).down().pause(30).up().perform();
}

/** Press on `from`, move in steps to `to`, release, as a hand drags. */
export async function dragTo(browser, from, to) {
  let chain = pointer(browser).move({ x: from.x, y: from.y, origin: 'viewport' }).down().pause(50);
  for (let i = 1; i <= 8; i++)
    chain = chain.move({ x: Math.round(from.x + ((to.x - from.x) * i) / 8), y: Math.round(from.y + ((to.y - from.y) * i) / 8), origin: 'viewport', duration: 20 });
  await chain.pause(50).up().perform();
}

export const inside = (inner, outer) =>
  inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;

/** The main window at 800 by 500, at the screen's top left corner, focused. */
export async function smallWindow(browser) {
  const id = await focusWindow('main');
  moveAndResize(id, { x: 0, y: 0, width: 800, height: 500 });
  await waitFor(() => browser.execute(() => innerWidth === 800 && innerHeight <= 500), { what: 'the page at 800 wide' });
  await sleep(300);
  return id;
}

/**
 * Where page point (0, 0) is on the screen: the X pointer is moved by xdotool and the page
 * reports where the move arrived.
 */
export async function pageOrigin(browser, windowId) {
  await browser.execute(() => {
    window.__e2ePointer = null;
    addEventListener('mousemove', (e) => (window.__e2ePointer = { x: e.clientX, y: e.clientY }), { capture: true });
  });
  const { x, y } = geometry(windowId);
  xdotool('mousemove', x + 400, y + 300);
  await sleep(50);
  xdotool('mousemove', x + 401, y + 301);
  const seen = await waitFor(() => browser.execute(() => window.__e2ePointer), { what: 'the pointer in the page' });
  return { x: x + 401 - seen.x, y: y + 301 - seen.y };
}

/** Turns the mouse wheel over a page point: button 5 scrolls down, 4 up. */
export async function wheel(origin, point, button, turns) {
  xdotool('mousemove', origin.x + point.x, origin.y + point.y);
  await sleep(50);
  for (let i = 0; i < turns; i++) {
    xdotool('click', button);
    await sleep(40);
  }
  await sleep(150);
}
