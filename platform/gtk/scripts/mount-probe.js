// Test builds only: tells the host the moment the application page has mounted.
(() => {
  const report = () => window.webkit.messageHandlers.qelPageMounted.postMessage(performance.now());
  if (document.querySelector('[data-app-page]')) return report();
  const observer = new MutationObserver(() => {
    if (!document.querySelector('[data-app-page]')) return;
    observer.disconnect();
    report();
  });
  observer.observe(document, { childList: true, subtree: true });
})();
