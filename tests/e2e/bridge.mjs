// Calling the shell from a page of the program, as the page's bridge does: a POST to the
// IPC path. Used by the end-to-end tests of commands, events, grants and dialogs.

// Calls a command from the current window's page; gives {status, body}, the body as JSON,
// as a list of bytes or as text. With `raw` (a list of bytes) the body is raw, with headers.
export function call(browser, command, args = {}, { raw = null, headers = {} } = {}) {
  return browser.executeAsync(
    (command, args, raw, headers, done) => {
      const init =
        raw === null
          ? { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) }
          : {
              method: 'POST',
              headers: { ...headers, 'Content-Type': 'application/octet-stream' },
              body: new Uint8Array(raw)
            };
      fetch('/ipc/' + encodeURIComponent(command), init).then(
        async (response) => {
          const type = response.headers.get('Content-Type') || '';
          let body;
          if (type.startsWith('application/json')) body = await response.json();
          else if (type.startsWith('application/octet-stream')) body = [...new Uint8Array(await response.arrayBuffer())];
          else body = await response.text();
          done({ status: response.status, body });
        },
        (error) => done({ status: -1, body: String(error) })
      );
    },
    command,
    args,
    raw,
    headers
  );
}

// Registers a listener in the current window's page; what it hears is kept in the page
// under `window.heard` with the tag. Gives the listener's id.
export async function listenInPage(browser, event, target, tag) {
  const reply = await browser.executeAsync(
    (event, target, tag, done) => {
      window.heard = window.heard || [];
      const handler = window.__QEL__.register((message) => window.heard.push({ tag, ...message }));
      const own = { kind: 'WebviewWindow', label: window.__QEL__.label };
      fetch('/ipc/' + encodeURIComponent('plugin:event|listen'), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ event, target: target === 'own' ? own : target, handler })
      }).then(async (r) => done({ status: r.status, body: await r.text() }));
    },
    event,
    target,
    tag
  );
  if (reply.status !== 200) throw new Error(`listen failed: ${reply.body}`);
  return Number(reply.body);
}

export const heard = (browser) => browser.execute(() => window.heard || []);

// Switches to the window whose page has this label; false when there is none.
export async function switchToLabel(browser, label) {
  for (const handle of await browser.getWindowHandles()) {
    await browser.switchToWindow(handle);
    const has = await browser.execute(() => (window.__QEL__ ? window.__QEL__.label : null)).catch(() => null);
    if (has === label) return true;
  }
  return false;
}
