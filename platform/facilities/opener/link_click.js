// The opener's link-click handling, run at document start in every page of an app window:
// a link that is to open somewhere new (target "_blank", or Ctrl or Shift held) with a web,
// mail or telephone address goes to the system's default handler instead.
(function () {
  const OPENED_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

  function linkOf(event) {
    for (const node of event.composedPath()) {
      if (node instanceof Element && node.localName === 'a') return node;
    }
    return null;
  }

  // The address to open, or null when the click is left to the web view.
  function addressToOpen(event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return null;
    const link = linkOf(event);
    if (!link || !link.hasAttribute('href')) return null;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return null;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return null;
    }
    return OPENED_SCHEMES.includes(url.protocol) ? url.href : null;
  }

  window.addEventListener('click', (event) => {
    const address = addressToOpen(event);
    if (!address) return;
    event.preventDefault();
    fetch('/ipc/' + encodeURIComponent('plugin:opener|open_url'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ url: address })
    }).catch(() => {});
  });
})();
