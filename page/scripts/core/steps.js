// Start-up timing: each step of the start routine becomes a performance mark at
// its start and a measure over its length, so the start-up benchmark and the test
// console can read where the time went. Nothing here touches the page.
export const STEP_PREFIX = 'skarvel-boot ';

// A timer for one run of steps: `step(name)` ends the step before it and starts
// this one; `end()` ends the last. `list` holds { name, at, ms } in order, `at`
// in milliseconds since navigation.
export function stepTimer(perf = globalThis.performance) {
  const list = [];
  let open = null;
  const now = () => (perf && typeof perf.now === 'function' ? perf.now() : Date.now());
  const close = (t) => {
    if (!open) return;
    open.ms = t - open.at;
    try {
      if (perf && perf.measure) perf.measure(STEP_PREFIX + open.name, { start: open.at, end: t });
    } catch {
      // An old timeline without measure options: the list still holds the figure.
    }
    open = null;
  };
  return {
    list,
    step(name) {
      const t = now();
      close(t);
      open = { name, at: t, ms: 0 };
      list.push(open);
      try {
        if (perf && perf.mark) perf.mark(STEP_PREFIX + name, { startTime: t });
      } catch {
        // As above.
      }
    },
    end() { close(now()); },
  };
}
