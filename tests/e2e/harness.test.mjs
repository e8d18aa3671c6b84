// Whatever a test starts ends when the test ends, however the test ends: a file that starts the
// program and then throws, hangs or exits is run with plain `node --test`; it fails, the run
// ends, and none of the processes that it started is left.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { stopWhenTestEnds, test, waitFor } from './harness.mjs';

const FIXTURE = join(import.meta.dirname, 'teardown-fixtures', 'starts-the-program.mjs');

function groupAlive(pgid) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[2]) === pgid && fields[0] !== 'Z') return true;
    } catch {
      // gone meanwhile
    }
  }
  return false;
}

// Runs the fixture under `node --test`, killed (and the test failed) if it outlasts `limit`.
function runFixture(testCase, env, limit) {
  const dir = mkdtempSync(join(tmpdir(), 'qel-teardown-'));
  const pids = join(dir, 'pids');
  const started = Date.now();
  // A run of its own, as from a shell, not a part of this file's run.
  const { NODE_TEST_CONTEXT, ...outer } = process.env;
  const run = spawn(process.execPath, ['--test', FIXTURE], {
    env: { ...outer, ...env, QEL_TEARDOWN_CASE: testCase, QEL_TEARDOWN_PIDS: pids },
    stdio: ['ignore', 'pipe', 'pipe']
  });
  let output = '';
  run.stdout.on('data', (d) => (output += d));
  run.stderr.on('data', (d) => (output += d));
  const timer = setTimeout(() => run.kill('SIGKILL'), limit);
  return new Promise((resolve) =>
    run.once('exit', (code, signal) => {
      clearTimeout(timer);
      let pgid = null;
      try {
        pgid = Number(readFileSync(pids, 'utf8'));
      } catch {
        // the fixture never started the program
      }
      rmSync(dir, { recursive: true, force: true });
      // Should the harness fail at its job, what the fixture left still ends with this test.
      if (pgid > 0)
        stopWhenTestEnds(() => {
          try {
            process.kill(-pgid, 'SIGKILL');
          } catch {
            // gone, as it should be
          }
        });
      resolve({ code, signal, output, pgid, seconds: (Date.now() - started) / 1000 });
    })
  );
}

const CASES = [
  { testCase: 'throws', env: {}, says: 'a failing assertion' },
  { testCase: 'hangs', env: { QEL_E2E_TEST_TIMEOUT: '15000' }, says: 'test timed out after 15000ms' },
  { testCase: 'exits', env: {}, says: 'exitCode: 3' }
];

for (const { testCase, env, says } of CASES) {
  test(`a test that starts the program and ${testCase}: the file fails and ends, and nothing it started is left`, { timeout: 150000 }, async () => {
    const result = await runFixture(testCase, env, 90000);
    assert.equal(result.signal, null, `the run ended by itself:\n${result.output}`);
    assert.notEqual(result.code, 0, result.output);
    assert.ok(result.seconds < 90, `ended after ${result.seconds} s`);
    assert.ok(result.output.includes(says), `the run says "${says}":\n${result.output}`);
    assert.ok(result.pgid > 0, `the fixture started the program:\n${result.output}`);
    await waitFor(() => !groupAlive(result.pgid), { timeout: 5000, what: 'the program and its driver to be gone' });
  });
}
