// Cost of One Take in the headless world on the shipped terrain: milliseconds to build
// the default route, microseconds per step of the player's flying, of the pack with
// ten jets and of `find`, and the heap kept over 10,000 whole steps of a run.
// Run: node --expose-gc tools/bench-take.mjs
import * as F from '../tests/page/take/fixture.js';
import { Route } from '../page/scripts/take/route.js';
import { stick, fly } from '../page/scripts/take/fly.js';
import * as pack from '../page/scripts/take/pack.js';

const { S, K, W } = F;
const DT = F.DT;
const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const us = (t0, n) => Number(process.hrtime.bigint() - t0) / 1e3 / n;

// 1. The route, built from a cold start and again.
W.heights(W.terrain());
let t0 = process.hrtime.bigint();
const R = new Route(F.DAY);
const first = Number(process.hrtime.bigint() - t0) / 1e6;
t0 = process.hrtime.bigint();
const again = new Route(F.DAY + 1);
const second = Number(process.hrtime.bigint() - t0) / 1e6;
console.log(`route: ${first.toFixed(0)} ms cold, ${second.toFixed(0)} ms warm (goal: under 1000; ${R.n} points, checksum ${R.sum()}, next day ${again.sum()})`);

// 2. The player's flying alone, hands off.
const me = F.solo(R, { height: W.terrain() });
S.mode = 'play';
const flyStep = (i) => { stick(DT); fly(DT, 1); if (K.s > R.len - 3000) { K.s = 900; me.pos.copy(R.at(900, me.pos).p); } };
for (let i = 0; i < 5000; i++) flyStep(i);
let n = 10000;
let h0 = used();
t0 = process.hrtime.bigint();
for (let i = 0; i < n; i++) flyStep(i);
const flyUs = us(t0, n);
const flyHeap = used() - h0;

// 3. The pack with ten jets, their drive and the pack's step (no arrivals).
for (let i = 0; i < 10; i++) pack.add(i % 3 ? 'runner' : 'flank');
K.over = 'done';
const packStep = () => {
  S.time += DT;
  K.run += DT;
  for (let j = 0; j < K.pack.length; j++) pack.drive(K.pack[j], DT);
  pack.step(DT);
};
for (let i = 0; i < 5000; i++) packStep();
h0 = used();
t0 = process.hrtime.bigint();
for (let i = 0; i < n; i++) packStep();
const packUs = us(t0, n);
const packHeap = used() - h0;

// 4. find, around the last place, as the pack and the jet call it.
let s = 900;
const p = R.at(20000, null).p.clone();
n = 100000;
t0 = process.hrtime.bigint();
for (let i = 0; i < n; i++) s = R.find(p, 19800 + (i % 50));
const findUs = us(t0, n);
console.log(`fly: ${flyUs.toFixed(1)} µs, pack of ${K.pack.length}: ${packUs.toFixed(1)} µs, find: ${findUs.toFixed(2)} µs per step `
  + `(goal: together under 500; ${(flyUs + packUs + findUs).toFixed(1)}) ${s > 0 ? '' : '!'}`);
console.log(`heap growth over 10,000 steps: fly ${(flyHeap / 1024).toFixed(1)} KB, pack ${(packHeap / 1024).toFixed(1)} KB (goal: none)`);

// 5. The heap over 10,000 whole steps of a run, after a warm-up of as many (compiled
// code, the recorder's window and best clips, the giants and gold jets); arrivals held
// off, since every new jet is a new model.
F.storage.clear();
F.take();
K.length = 1e6;
K.clock = 1e6;
W.run(6000 * DT);
const hold = () => { K.arriveT = 1e9; K.giants = 2; K.golds = 3; };
hold();
for (let i = 0; i < 10000; i++) { W.frame(); hold(); }
const jets = S.planes.length;
const before = used();
for (let i = 0; i < 10000; i++) { W.frame(); hold(); }
const grown = used() - before;
console.log(`heap growth over 10,000 whole steps: ${(grown / 1024).toFixed(1)} KB (goal: none; ${F.flying().length} jets flying, `
  + `${S.planes.length - jets} planes more than before, ${S.msls.length} missiles, ${S.bullets.length} rounds)`);
