// One window of the program under a rendering policy, for the benchmarks that measure inside the
// page: a fresh home, the program started, `work` given its WebDriver session and the pid under
// which the program's processes run, all of it stopped and removed afterwards.
import { makeHome, startApp, waitFor } from '../tests/e2e/harness.mjs';
import { renderingEnv } from './renderings.mjs';

export async function inProgramWindow(rendering, work, startOptions = {}) {
  const home = makeHome();
  Object.assign(home.env, renderingEnv(rendering));
  const app = await startApp(home, startOptions);
  try {
    return await work(app.browser, app.pid);
  } finally {
    await app.stop();
    home.remove();
  }
}

export const pageStarted = (browser) =>
  waitFor(() => browser.execute(() => window.qelAutomation?.started === true), { what: 'the page start-up' });
