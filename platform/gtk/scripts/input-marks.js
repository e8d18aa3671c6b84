// Run at document start in every app page: the shell sends this key behind the input that must
// reach the page before what the shell holds (a command, a click), and holds that until the page
// reports the key taken. The key itself goes no further. The page also reports each button it
// takes (pointerdown and pointerup fire even where a handler stops the mouse events), and the
// shell holds the keys after a button until then. The counts start anew with each page, which
// says so first.
(() => {
  const MARK = 135; // F24: the engine names no such key, only its code
  let marks = 0;
  let buttons = 0;
  const report = () => window.webkit.messageHandlers.qelMarksTaken.postMessage({ marks, buttons });
  const take = (event) => {
    if (event.keyCode !== MARK) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.type === 'keydown') {
      marks++;
      report();
    }
  };
  const count = (event) => {
    if (!event.isTrusted) return;
    buttons++;
    report();
  };
  window.addEventListener('keydown', take, true);
  window.addEventListener('keyup', take, true);
  window.addEventListener('pointerdown', count, true);
  window.addEventListener('pointerup', count, true);
  report();
})();
