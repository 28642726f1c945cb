// Prints the cost of the plug-in registry's hot calls: nanoseconds per each('step')
// over 21 plug-ins and per ask, and the heap growth and collections over a million
// calls of each. Also the recorder's step with a full sky. Run:
//   node --expose-gc tools/bench-plug.mjs
import { PerformanceObserver } from 'node:perf_hooks';
import { plug, each, ask, emit, ORDER } from '../page/scripts/core/plug.js';
import { Recorder } from '../page/scripts/features/replay-director.js';
import { Vector3, Quaternion } from 'three';

const gc = globalThis.gc;
if (!gc) console.log('(run with --expose-gc for exact heap figures)');

let sink = 0;
for (const id of ORDER) {
  plug({
    id,
    step(dt, playing) { if (playing) sink = (sink + 1) | 0; },  // small integers: no heap numbers
    on: { kill(p, k, how) { sink = (sink + p.n) | 0; } },
    // Every plug-in but the last has no opinion, so ask walks the whole list.
    ask: { target: id === 'turntable' ? (p) => p : () => undefined },
  });
}

let collections = 0;
const obs = new PerformanceObserver((list) => { collections += list.getEntries().length; });
obs.observe({ entryTypes: ['gc'] });

async function measure(name, n, fn) {
  for (let i = 0; i < 100000; i++) fn(i);          // warm up the optimiser
  if (gc) gc();
  await new Promise((r) => setImmediate(r));
  const c0 = collections;
  const h0 = process.memoryUsage().heapUsed;
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < n; i++) fn(i);
  const t1 = process.hrtime.bigint();
  const h1 = process.memoryUsage().heapUsed;
  await new Promise((r) => setImmediate(r));       // let the observer report
  const ns = Number(t1 - t0) / n;
  console.log(`${name.padEnd(34)} ${ns.toFixed(1).padStart(8)} ns/call   heap +${((h1 - h0) / 1024).toFixed(1)} KiB   collections ${collections - c0}   (${n} calls)`);
}

const victim = { n: 1 };
await measure('each("step") over 21 plug-ins', 1e6, () => each('step', 1 / 60, true));
await measure('ask("target") through 21 answers', 1e6, () => ask('target', victim));
await measure('emit("kill") to 21 handlers', 1e6, () => emit('kill', victim, null, 'gun'));
await measure('each("frame"), nobody has it', 1e6, () => each('frame', 1 / 60));

// The recorder: 24 planes and 12 munitions, 45 frames a second kept for 19 s.
const planes = Array.from({ length: 24 }, (_, i) => ({
  id: i, foe: i % 2 === 0, alive: true, hp: 100, gs: '', pos: new Vector3(i * 100, 800, 0),
  vel: new Vector3(0, 0, -230), q: new Quaternion(), g: 1, burn: 0, aoa: 0, sp: 230, sf: { el: 0, rl: 0 },
}));
const msls = Array.from({ length: 12 }, (_, i) => ({
  id: 'x' + i, arm: { id: 'heat' }, o: planes[0], pos: new Vector3(), f: new Vector3(0, 0, -1), t: 1, sp: 600,
}));
const rec = new Recorder();
for (let i = 0; i < 60 * 30; i++) rec.step(1 / 60, planes, msls);   // fill the window first
await measure('rec.step (24 planes, 12 munitions)', 2e5, () => rec.step(1 / 60, planes, msls));
console.log(`recorder holds ${rec.f.length} frames after ${rec.t.toFixed(0)} s (the window is 19 s at 45 a second)`);

obs.disconnect();
if (sink === 0.5) console.log('');
