// Cost of the film journal's step in the headless world: microseconds per `step`
// with 30 jets to watch (some on the player's tail, some passing head-on, missiles
// aimed at him, the player low and pulling, so every watcher runs), the heap kept over
// 100,000 steps in which nothing is noted, and the cost of keeping a kill's footage.
// Run: node --expose-gc tools/bench-journal.mjs
import { Vector3 } from 'three';
import { fleet, S, rec, DT, run, groundH } from '../tests/page/fixtures/world.js';
import { journal, take } from '../page/scripts/film/journal.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };

const me = fleet(31);
journal.reset();
run(3);
// A few on his tail and ahead of him, a few head-on, two missiles coming.
S.planes.forEach((p, i) => {
  if (p === me || !p.foe) return;
  if (i % 4 === 0) p.pos.copy(me.pos).addScaledVector(me.f, -300 - 20 * i);
  else if (i % 4 === 1) p.pos.copy(me.pos).addScaledVector(me.f, 2000 + 30 * i);
  p.q.copy(me.q); p.axes();
  if (i % 4 === 1) p.vel.copy(me.f).multiplyScalar(-250); else p.vel.copy(me.vel);
});
for (let i = 0; i < 2; i++) {
  S.msls.push({ id: 'b' + i, arm: 'heat', tgt: me, o: S.planes[1], pos: me.pos.clone().addScaledVector(me.f, 3000),
    f: new Vector3(0, 0, 1), t: 0, sp: 300 });
}
me.g = 5;

// Watching only: the clock stands, so nothing waits long enough to be kept and the
// gaps keep most marks away after the first.
const step = journal.run.step;
for (let i = 0; i < 2000; i++) step(DT, true);
const N = 100000;
const h0 = used();
const t0 = process.hrtime.bigint();
for (let i = 0; i < N; i++) step(DT, true);
const t1 = process.hrtime.bigint();
const h1 = used();
console.log(`journal step, 30 jets and 2 missiles: ${(Number(t1 - t0) / 1e3 / N).toFixed(2)} µs`);
console.log(`heap kept over ${N} steps: ${((h1 - h0) / 1024).toFixed(1)} KiB`);
// Allocation: the heap read without collecting, over few enough steps that no
// collection of the young space is likely to run in between.
const M = 10000;
used();
const a0 = process.memoryUsage().heapUsed;
for (let i = 0; i < M; i++) step(DT, true);
const a1 = process.memoryUsage().heapUsed;
console.log(`allocated per step: ${Math.max(0, (a1 - a0) / M).toFixed(2)} bytes (over ${M} steps)`);
// The same while pulling 9 g, 50 m over the snow at 300 m/s: the watchers keep
// asking to note moments that their gaps refuse.
me.g = 9;
me.sp = 300;
me.pos.y = groundH(me.pos.x, me.pos.z) + 50;
for (let i = 0; i < 20000; i++) step(DT, true);
used();
const b0 = process.memoryUsage().heapUsed;
for (let i = 0; i < M; i++) step(DT, true);
const b1 = process.memoryUsage().heapUsed;
console.log(`allocated per step, pulling low: ${Math.max(0, (b1 - b0) / M).toFixed(2)} bytes`);

// Keeping: a kill's 16 s of footage cut from the recorder at the hand-over.
run(14);
S.planes.find((p) => p.foe && p.alive).kill(me, 'gun');
const k0 = process.hrtime.bigint();
const log = take();
const k1 = process.hrtime.bigint();
const kill = log.moments.find((m) => m.kind === 'kill');
console.log(`take with a waiting kill (${kill ? kill.f.length : 0} frames, ${log.moments.length} moments): ${(Number(k1 - k0) / 1e6).toFixed(2)} ms`);
console.log(`recorder clock ${rec.t.toFixed(1)} s`);
