// Prints the cost of one projectile step (rounds, munitions, friends' copies, decoys)
// with 70 munitions, 2,000 rounds, 40 decoys and 30 planes in the air, and the heap
// growth over 10,000 steps. What ends is replaced between the timed steps, so the
// numbers stay. Run:
//   node --expose-gc tools/bench-arms.mjs [steps]
import { Vector3 } from 'three';
import * as W from '../tests/page/fixtures/world.js';
import { arm } from '../page/scripts/arms/index.js';
import { rounds, munitions, remotes, decoys, launch, addBullet, decoy, clearMunitions } from '../page/scripts/arms/sim.js';
import { random } from '../page/scripts/core/math.js';
import { rec } from '../page/scripts/core/state.js';

const STEPS = Number(process.argv[2]) || 10000;
// The flight recorder keeps every event until its own step trims them; that step is
// not part of the projectile step, so the recorder's events are counted, not kept.
let events = 0;
const DT = 1 / 60;
const gc = globalThis.gc;
if (!gc) console.log('(run with --expose-gc for exact heap figures)');

W.reset({ height: W.flat(600), seed: 9 });
const { S } = W;
rec.event = () => { events++; };
S.still = true;
clearMunitions();
const me = W.addMe({ x: 10000, y: 3000, z: 20000, h: 0, sp: 250 });
const planes = [me];
for (let i = 0; i < 29; i++) {
  const a = (i / 29) * Math.PI * 2;
  planes.push(W.add({ foe: i % 3 !== 0, x: 10000 + Math.cos(a) * 2500, y: 2600 + (i % 5) * 200, z: 20000 + Math.sin(a) * 2500, h: a, sp: 250 }));
}
// Nobody dies, so the sky stays as full as it started.
for (const p of planes) p.hurt = () => {};

const KINDS = ['heat', 'longshot', 'hail', 'icicle', 'hound', 'thunder', 'blackout'].map(arm);
const foeOf = (p) => { for (;;) { const q = planes[Math.floor(random() * planes.length)]; if (q.foe !== p.foe) return q; } };
const dir = new Vector3();

function fill() {
  while (S.msls.length < 70) {
    const o = planes[Math.floor(random() * planes.length)];
    launch(KINDS[Math.floor(random() * KINDS.length)], o, foeOf(o), { quiet: true });
  }
  const cannon = arm('cannon');
  while (S.bullets.length < 2000) {
    const o = planes[Math.floor(random() * planes.length)];
    dir.set(random() - 0.5, random() - 0.5, random() - 0.5).normalize().multiplyScalar(1050).add(o.vel);
    addBullet(o.pos.x, o.pos.y, o.pos.z, dir.x, dir.y, dir.z, o.foe, random() < 0.25, 7, o, cannon);
  }
  const fl = arm('flares');
  while (S.flares.length < 40) decoy(fl, planes[Math.floor(random() * planes.length)]);
}

function step() {
  rounds(DT);
  munitions(DT);
  remotes(DT);
  decoys(DT);
}

for (let i = 0; i < 300; i++) { fill(); step(); }
if (gc) gc();
const h0 = process.memoryUsage().heapUsed;
let ns = 0, worst = 0;
const counts = { m: 0, b: 0, d: 0 };
for (let i = 0; i < STEPS; i++) {
  fill();
  counts.m += S.msls.length; counts.b += S.bullets.length; counts.d += S.flares.length;
  const t0 = process.hrtime.bigint();
  step();
  const t = Number(process.hrtime.bigint() - t0);
  ns += t;
  if (t > worst) worst = t;
}
if (gc) gc();
const h1 = process.memoryUsage().heapUsed;
console.log(`projectile step: ${(ns / STEPS / 1000).toFixed(1)} µs mean, ${(worst / 1000).toFixed(0)} µs worst over ${STEPS} steps`);
console.log(`in the air on average: ${(counts.m / STEPS).toFixed(0)} munitions, ${(counts.b / STEPS).toFixed(0)} rounds, ${(counts.d / STEPS).toFixed(0)} decoys, ${planes.length} planes`);
console.log(`heap growth over ${STEPS} steps: ${((h1 - h0) / 1024).toFixed(1)} KiB (${events} recorder events made)`);
