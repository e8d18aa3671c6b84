/**
 * A function that runs `run` once, `ms` after its last call, with that call's arguments;
 * each call cancels the run still pending.
 */
export function debounce<A extends unknown[]>(run: (...args: A) => void, ms = 300): (...args: A) => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return (...args: A) => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      run(...args);
    }, ms);
  };
}
