// Run at document start in every app page: the shell sends this key behind the keys typed
// before a menu shortcut, and holds the shortcut until the page reports it taken. The key
// itself goes no further.
(() => {
  const MARK = 135; // F24: the engine names no such key, only its code
  let taken = 0;
  const take = (event) => {
    if (event.keyCode !== MARK) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.type === 'keydown') window.webkit.messageHandlers.qelMarksTaken.postMessage(++taken);
  };
  window.addEventListener('keydown', take, true);
  window.addEventListener('keyup', take, true);
})();
