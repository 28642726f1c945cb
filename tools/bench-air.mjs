// Cost of the air law on the player's jet in the headless world: microseconds per
// `law` with 1 and 30 other jets to scan for wakes (a few of them just ahead, so
// the wake and slipstream sums run too), and the heap kept over 100,000 steps.
// Run: node --expose-gc tools/bench-air.mjs
import { fleet, S, DT } from '../tests/page/fixtures/world.js';
import { law, reset, air } from '../page/scripts/sim/air.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };

// The flight table as the integrator fills it: one record, refilled key by key.
let I = null;
function fill(me, t) {
  const F = me.craft.flight;
  if (I === null) I = { ...F, p: 0, e: 0, y: 0, wy: 0, burn: false, slow: F.brake, brake: false };
  for (const k in F) I[k] = F[k];
  I.slow = F.brake;
  // Hard turns on the brake and the burner now and then, so every branch runs.
  I.p = 0.3 * Math.sin(t * 0.7);
  I.e = F.pitch * (0.5 + 0.5 * Math.sin(t * 0.3));
  I.y = 0; I.wy = 0;
  I.brake = Math.sin(t * 0.45) > 0.3;
  I.burn = Math.sin(t * 0.2) > 0.6;
  return I;
}

function scene(others) {
  const me = fleet(others + 1);
  reset();
  me.place(10000, 2400, 10000, 0, 280);
  // Three of the others straight ahead at 60, 150 and 400 m.
  for (let i = 1; i <= Math.min(3, others); i++) {
    const p = S.planes[i];
    p.foe = false;
    p.place(10000 + 4 * i, 2400, 10000 - [60, 150, 400][i - 1], 0, 280);
  }
  return me;
}

function run(me, n) {
  for (let i = 0; i < n; i++) {
    S.time += DT;
    law(me, DT, fill(me, S.time));
    // Held in place: the bench measures the air, not the flying.
    me.pos.y = 2400;
    me.sp = 280;
  }
}

for (const others of [1, 30]) {
  const me = scene(others);
  run(me, 20000); // warm up the optimiser
  const n = 200000;
  const t0 = process.hrtime.bigint();
  run(me, n);
  const us = Number(process.hrtime.bigint() - t0) / 1e3 / n;
  console.log(`law with ${String(others).padStart(2)} other jets: ${us.toFixed(2)} µs per step (looks every 0.12 s), slip ${air.slip.toFixed(2)}`);
}

const me = scene(30);
run(me, 20000);
const before = used();
run(me, 100000);
const grown = used() - before;
console.log(`heap growth over 100,000 steps of law with 30 other jets: ${(grown / 1024).toFixed(1)} KiB (goal: none)`);
