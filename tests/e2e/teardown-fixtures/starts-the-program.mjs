// A test file that starts the program and then goes wrong in the way QEL_TEARDOWN_CASE names:
// "throws", "hangs" or "exits" (the test process ends in the middle of the test). The process
// group of the program is written to QEL_TEARDOWN_PIDS, for the test that runs this file.
import { writeFileSync } from 'node:fs';
import { makeHome, startApp, test } from '../harness.mjs';

test(`starts the program, then ${process.env.QEL_TEARDOWN_CASE}`, async () => {
  const app = await startApp(makeHome());
  writeFileSync(process.env.QEL_TEARDOWN_PIDS, String(app.pid));
  switch (process.env.QEL_TEARDOWN_CASE) {
    case 'throws':
      throw new Error('a failing assertion');
    case 'hangs':
      await new Promise(() => {});
      break;
    case 'exits':
      process.exit(3);
  }
});
