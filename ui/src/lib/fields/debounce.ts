export interface Debounced<A extends unknown[]> {
  (...args: A): void;
  /** Runs the waiting call now; nothing happens when none waits. */
  flush(): void;
  /** Drops the waiting call. */
  cancel(): void;
  pending(): boolean;
}

/** Holds calls back until `ms` have passed without another; only the last call runs, with its arguments. */
export function debounce<A extends unknown[]>(fn: (...args: A) => void, ms = 300): Debounced<A> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let waiting: A | undefined;

  const run = () => {
    const args = waiting;
    timer = undefined;
    waiting = undefined;
    if (args) fn(...args);
  };

  const debounced = (...args: A) => {
    if (timer !== undefined) clearTimeout(timer);
    waiting = args;
    timer = setTimeout(run, ms);
  };
  debounced.flush = () => {
    if (timer === undefined) return;
    clearTimeout(timer);
    run();
  };
  debounced.cancel = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    waiting = undefined;
  };
  debounced.pending = () => timer !== undefined;
  return debounced;
}
