// Run at document start in every app page: the shell sends this key behind the input that must
// reach the page before what the shell holds (a command, a click), and holds that until the page
// reports the key taken. The key itself goes no further. The page also reports each button it
// takes, pressed or let go, and the shell holds the keys after a button until then: the engine
// gives a press a pointerdown, a mousedown or both (a handler may stop the mouse events; a
// second button gets no pointerdown), both with the time of the press. The counts start anew
// with each page, which says so first.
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
  const last = { down: -Infinity, up: -Infinity };
  const count = (which) => (event) => {
    if (!event.isTrusted || Math.abs(event.timeStamp - last[which]) < 0.5) return;
    last[which] = event.timeStamp;
    buttons++;
    report();
  };
  window.addEventListener('keydown', take, true);
  window.addEventListener('keyup', take, true);
  for (const type of ['pointerdown', 'mousedown']) window.addEventListener(type, count('down'), true);
  for (const type of ['pointerup', 'mouseup']) window.addEventListener(type, count('up'), true);
  report();
})();
