// Cost of a fight in the headless world: microseconds per whole simulation step and
// per computer pilot's think with 2, 10 and 30 pilots fighting (stores on, munitions
// in the air kept at the cap), then the heap kept and the collections seen over
// 10,000 steps of a 30-pilot fight. Goal: 30 pilots under 1.5 ms a step on one core.
// Run: node --expose-gc tools/bench-combat.mjs
import { PerformanceObserver } from 'node:perf_hooks';
import * as W from '../tests/page/fixtures/world.js';
import { think } from '../page/scripts/sim/ai.js';
import { step } from '../page/scripts/sim/step.js';
import { arm } from '../page/scripts/arms/index.js';
import { launch, MAX_MSLS, clearMunitions } from '../page/scripts/arms/sim.js';

const { S, DT } = W;
const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figures)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
let collections = 0;
const obs = new PerformanceObserver((list) => { collections += list.getEntries().length; });
obs.observe({ entryTypes: ['gc'] });

const OURS = ['lancer', 'wisp', 'mantis', 'quasar', 'halberd'];
const THEIRS = ['talon', 'umbra', 'nimbus', 'ironback', 'razor', 'bulwark'];
let made = 0;

// A pilot of one side at its own place in a ring round the fight.
function pilot(i, foe) {
  const a = (made++ * 2.4) % (Math.PI * 2);
  const r = 2500 + 90 * (i % 7);
  const x = Math.cos(a) * r, z = Math.sin(a) * r;
  const list = foe ? THEIRS : OURS;
  const p = W.add({ foe, id: (foe ? 'e' : 'w') + made, body: list[i % list.length], x, y: 2600 + 60 * (i % 5), z, h: a + Math.PI / 2 });
  if (!foe) p.aiAlly = true;
  return p;
}

function fight(n) {
  W.reset({ seed: 9 });
  clearMunitions();
  S.wave = 3;
  S.order = 'free';
  for (let i = 0; i < n; i++) pilot(i >> 1, i % 2 === 0);
}

// Dead pilots are replaced and the air is topped up to the munition cap, outside the timing.
function keep(n) {
  let up = 0;
  for (const p of S.planes) if (p.alive) up++;
  for (let i = up; i < n; i++) pilot(i, i % 2 === 0);
  const planes = S.planes;
  for (let i = 0; S.msls.length < MAX_MSLS && i < 200; i++) {
    const o = planes[i % planes.length], t = planes[(i * 7 + 3) % planes.length];
    if (o.alive && t.alive && o.foe !== t.foe) launch(arm('heat'), o, t);
  }
}

for (const n of [2, 10, 30]) {
  fight(n);
  for (let i = 0; i < 600; i++) { keep(n); W.frame(); }
  const steps = 3000;
  let tStep = 0n, tThink = 0n, thinks = 0, munitions = 0;
  for (let i = 0; i < steps; i++) {
    keep(n);
    munitions += S.msls.length;
    const t0 = process.hrtime.bigint();
    step(DT);
    tStep += process.hrtime.bigint() - t0;
    // The pilots once more on their own: what think costs inside that step.
    const t1 = process.hrtime.bigint();
    for (const p of S.planes) if (p.alive && !p.gone) { think(p, DT); thinks++; }
    tThink += process.hrtime.bigint() - t1;
  }
  const us = Number(tStep) / 1e3 / steps;
  const per = Number(tThink) / 1e3 / Math.max(1, thinks);
  console.log(`${String(n).padStart(2)} pilots: ${us.toFixed(1).padStart(7)} µs per step   ${per.toFixed(2).padStart(6)} µs per think   `
    + `${(munitions / steps).toFixed(0)} munitions in the air on average${n === 30 ? '   (goal: under 1500 µs)' : ''}`);
}

// Heap: a 30-pilot fight left to itself (no top-ups, no replacements) for 10,000 steps.
// The recorder keeps its best kill clips whole (a bounded few megabytes of frames), so
// it is emptied at both ends: what is left is what the step itself holds on to.
fight(30);
for (let i = 0; i < 2500; i++) W.frame();
W.rec.clear();
const before = used();
await new Promise((r) => setTimeout(r, 20));
const c0 = collections;
const up0 = S.planes.filter((p) => p.alive).length;
for (let i = 0; i < 10000; i++) W.frame();
await new Promise((r) => setTimeout(r, 20));
const seen = collections - c0;
W.rec.clear();
const grown = used() - before;
const up1 = S.planes.filter((p) => p.alive).length;
console.log(`30-pilot fight, 10,000 steps: heap ${grown >= 0 ? '+' : ''}${(grown / 1024).toFixed(1)} KB kept, ${seen} collections, `
  + `pilots up ${up0} at the start and ${up1} at the end`);
obs.disconnect();
