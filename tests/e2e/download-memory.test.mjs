// Open by URL of a 200 MiB body: the shell holds one copy of it at a time. Its peak resident
// memory during the download, over what it held before, stays within the body and 32 MiB.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { serveLocally, test, waitFor } from './harness.mjs';
import { startProgram } from './scripted-program.mjs';
import { openByUrlFromMenu, pressKeys } from './app-windows.mjs';

const MiB = 1024 * 1024;
const BODY = 200 * MiB;

// A document of BODY bytes, its length announced: a diagram's start, then blanks.
function startLargeServer() {
  let sent = false;
  const server = createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'application/xml', 'Content-Length': BODY });
    const head = Buffer.from('<?xml version="1.0" encoding="UTF-8"?>\n<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL">');
    const chunk = Buffer.alloc(MiB, 0x20);
    let left = BODY - head.length;
    response.write(head);
    const pump = () => {
      while (left > 0) {
        const part = chunk.subarray(0, Math.min(chunk.length, left));
        left -= part.length;
        if (!response.write(part)) return response.once('drain', pump);
      }
      response.end();
      sent = true;
    };
    pump();
  });
  return serveLocally(server, { sent: () => sent });
}

const statusField = (pid, field) => Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`${field}:\\s+(\\d+) kB`))[1]) * 1024;
const program = (driverPid) => Number(readFileSync(`/proc/${driverPid}/task/${driverPid}/children`, 'utf8').trim().split(/\s+/)[0]);

test('Open by URL of a 200 MiB body: the shell\'s peak resident memory grows by at most the body and 32 MiB', { timeout: 90000 }, async () => {
  const server = await startLargeServer();
  const { app, browser } = await startProgram();
  const shell = program(app.pid);
  await openByUrlFromMenu(browser, 'main');
  execFileSync('xdotool', ['type', '--delay', '15', `${server.base}/large.qel`]);
  const before = statusField(shell, 'VmRSS');
  writeFileSync(`/proc/${shell}/clear_refs`, '5');  // the peak starts again from here
  pressKeys('Return');
  await waitFor(() => server.sent(), { timeout: 30000, what: 'the body to be sent' });
  // The shell has handed the body on once it holds no more than it did before; the page takes
  // it in at its own pace.
  // A shell that holds on to it is measured all the same.
  await waitFor(() => statusField(shell, 'VmRSS') - before < 32 * MiB, { timeout: 8000, interval: 50 }).catch(() => {});
  const grown = statusField(shell, 'VmHWM') - before;
  assert.ok(grown <= BODY + 32 * MiB, `the shell grew by ${Math.round(grown / MiB)} MiB for a body of ${BODY / MiB} MiB`);
});
