// Cost of damage in the headless world: microseconds per hit with a point of impact
// (breakUp on another plane: the zones by distance, the effects, the plane's apply;
// goal at most 20 µs), then the heap kept over 10,000 simulation steps while the
// falling pieces stay at their cap of 240 (parts torn off and burning bits; goal: none).
// Run: node --expose-gc tools/bench-damage.mjs
import { PerformanceObserver } from 'node:perf_hooks';
import { Vector3 } from 'three';
import * as W from '../tests/page/fixtures/world.js';
import { breakUp, zonesOf, shed, regrow, BREAKUPS } from '../page/scripts/aircraft/damage.js';
import { MAX_DEBRIS } from '../page/scripts/sim/weapons.js';

const { S } = W;
const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figures)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
let collections = 0;
const obs = new PerformanceObserver((list) => { collections += list.getEntries().length; });
obs.observe({ entryTypes: ['gc'] });

// ---- A hit with a point ----
W.reset({ seed: 3 });
const ids = ['lancer', 'wisp', 'nimbus', 'quasar'];
const planes = ids.map((id, i) => W.add({ foe: true, body: id, x: 400 * i, y: 2500, z: 0, h: 0.3 * i }));
// World points at each zone's centre and a little off it, made before the run.
const points = planes.map((p) => zonesOf(p.craft).flatMap((z) => [0, 0.7, 1.6].map((o) =>
  new Vector3(z.at[0] + o, z.at[1], z.at[2] - o).applyQuaternion(p.q).add(p.pos))));
const info = { at: null };
const whole = (p) => { const s = p.sys; s.L = 1; s.R = 1; s.WL = 1; s.WR = 1; s.HUD = 1; s.TAIL = 1; p.leak = false; p.hp = 60; };

function hits(n) {
  for (let i = 0; i < n; i++) {
    const k = i % planes.length, p = planes[k], list = points[k];
    if (i % 64 === 0) whole(p);
    info.at = list[(i * 7) % list.length];
    breakUp(p, 8 + (i % 24), info);
  }
}
hits(20000); // warm up; the one fin each jet can lose is gone from here on
const N = 200000;
let h0 = used();
let c0 = collections;
let t0 = process.hrtime.bigint();
hits(N);
let t1 = process.hrtime.bigint();
let h1 = process.memoryUsage().heapUsed;
await new Promise((r) => setTimeout(r, 20));
console.log(`breakUp with a point              ${(Number(t1 - t0) / N / 1000).toFixed(2).padStart(7)} µs/hit   heap +${((h1 - h0) / 1024).toFixed(1)} KiB   collections ${collections - c0}   (${N} hits, goal ≤ 20 µs)`);
// The same hits without the plane's own apply at their end: what this module costs.
for (const p of planes) p.apply = undefined;
hits(20000);
h0 = used();
c0 = collections;
t0 = process.hrtime.bigint();
hits(N);
t1 = process.hrtime.bigint();
h1 = process.memoryUsage().heapUsed;
await new Promise((r) => setTimeout(r, 20));
console.log(`  of which without the plane's apply ${(Number(t1 - t0) / N / 1000).toFixed(2).padStart(6)} µs/hit   heap +${((h1 - h0) / 1024).toFixed(1)} KiB   collections ${collections - c0}`);

// ---- 10,000 steps with the falling pieces at their cap ----
W.reset({ seed: 5 });
const wrecks = ['wisp', 'lancer', 'mantis'].map((id, i) => W.add({ foe: true, body: id, x: 300 * i, y: 3000, z: 0 }));
const torn = ['lancer', 'mantis'].map((id, i) => W.add({ foe: true, body: id, x: 300 * i, y: 3200, z: 900 }));
const fins = { lancer: 'finL', mantis: 'finL' };
// Each wreck comes apart once; then its burning bits, and fins torn off and grown back,
// keep the list full.
for (const p of wrecks) BREAKUPS[p.craft.damage.breakup](p, 0);
function feed(i) {
  if (S.debris.length >= MAX_DEBRIS) return;
  const p = wrecks[i % wrecks.length];
  p.pos.set(300 * (i % 3), 3000, 0);
  BREAKUPS.founder(p, 0);
  for (const q of torn) {
    q.sys.TAIL = 1; regrow(q);
    q.sys.TAIL = 0; shed(q, fins[q.craft.id], 'TAIL');
  }
}
function steps(n) {
  for (let i = 0; i < n; i++) {
    for (const p of torn) { p.pos.y = 3200; p.alive = true; }
    feed(i);
    W.frame();
  }
}
steps(1500);
let most = 0, least = Infinity;
h0 = used();
c0 = collections;
t0 = process.hrtime.bigint();
for (let i = 0; i < 10000; i++) {
  steps(1);
  const n = S.debris.length;
  if (n > most) most = n;
  if (n < least) least = n;
}
t1 = process.hrtime.bigint();
await new Promise((r) => setTimeout(r, 20));
h1 = used();
console.log(`10,000 steps, debris ${least}..${most}       ${(Number(t1 - t0) / 10000 / 1000).toFixed(1).padStart(7)} µs/step  heap kept ${((h1 - h0) / 1024).toFixed(1)} KiB   collections ${collections - c0}   (goal: none kept)`);
obs.disconnect();
