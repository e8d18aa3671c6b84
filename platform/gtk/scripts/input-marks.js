// Run at document start in every app page: the shell sends this key behind the input that must
// reach the page before what the shell holds (a command, a click), and holds that until the page
// reports the key taken. The key itself goes no further. The count starts anew with each page,
// which says so first.
(() => {
  const MARK = 135; // F24: the engine names no such key, only its code
  const report = (count) => window.webkit.messageHandlers.qelMarksTaken.postMessage(count);
  let taken = 0;
  const take = (event) => {
    if (event.keyCode !== MARK) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.type === 'keydown') report(++taken);
  };
  window.addEventListener('keydown', take, true);
  window.addEventListener('keyup', take, true);
  report(0);
})();
