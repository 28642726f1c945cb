// Cost of one whole simulation step in the headless world: microseconds per step
// with 1, 10 and 30 planes, and the heap kept after 10,000 steps with 30.
// Run: node --expose-gc tools/bench-step.mjs
import { fleet, frame, run, DT, S } from '../tests/page/fixtures/world.js';
import { step } from '../page/scripts/sim/step.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };

for (const n of [1, 10, 30]) {
  fleet(n);
  run(600 * DT); // warm up: compiled code and a full recorder window
  const steps = 5000;
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < steps; i++) step(DT);
  const us = Number(process.hrtime.bigint() - t0) / 1e3 / steps;
  const alive = S.planes.filter((p) => p.alive).length;
  console.log(`${String(n).padStart(2)} planes: ${us.toFixed(1)} µs per step (goal with 30: under 1500), ${alive} still flying`);
}

fleet(30);
run(2500 * DT);
const before = used();
for (let i = 0; i < 10000; i++) frame();
const grown = used() - before;
console.log(`heap growth over 10,000 steps with 30 planes: ${(grown / 1024).toFixed(1)} KB (goal: none)`);
