// What the hot-call benchmarks share: a run of n calls after a warm-up, printed as
// nanoseconds per call, heap growth and the collections seen meanwhile. Without
// --expose-gc the heap figures include garbage left from before the run.
import { PerformanceObserver } from 'node:perf_hooks';

const gc = globalThis.gc;
if (!gc) console.log('(run with --expose-gc for exact heap figures)');

let collections = 0;
let obs = null;

export async function measure(name, n, fn) {
  if (obs === null) {
    obs = new PerformanceObserver((list) => { collections += list.getEntries().length; });
    obs.observe({ entryTypes: ['gc'] });
  }
  for (let i = 0; i < 100000; i++) fn(i);          // warm up the optimiser
  if (gc) gc();
  await new Promise((r) => setTimeout(r, 20));     // the forced collection is reported first
  const c0 = collections;
  const h0 = process.memoryUsage().heapUsed;
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < n; i++) fn(i);
  const t1 = process.hrtime.bigint();
  const h1 = process.memoryUsage().heapUsed;
  await new Promise((r) => setTimeout(r, 20));     // the observer reports collections late
  const ns = Number(t1 - t0) / n;
  console.log(`${name.padEnd(38)} ${ns.toFixed(1).padStart(8)} ns/call   heap +${((h1 - h0) / 1024).toFixed(1)} KiB   collections ${collections - c0}   (${n} calls)`);
}

// Ends the count of collections, so the process can exit.
export function done() {
  if (obs !== null) obs.disconnect();
  obs = null;
}
