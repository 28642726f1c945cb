// Cost of the signature moves in the headless world: microseconds per flight step of
// all 30 planes with none of their moves on, against the same sky with eight moves
// running (one of each kind, held inside their time so they never end), and the heap
// kept over the moving steps.
// Goal: the eight moves add at most 5 % to a step.
// Run: node --expose-gc tools/bench-moves.mjs
import { fleet, frame, S, DT } from '../tests/page/fixtures/world.js';
import { use } from '../page/scripts/aircraft/moves.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };

const KINDS = ['snap', 'flick', 'dash', 'mend', 'cloak', 'flip', 'jam', 'blink'];

fleet(30, { seed: 3 });
// One plane of each move's kind, the player's jet aside.
const movers = [];
for (const k of KINDS) {
  const p = S.planes.find((q) => q !== S.me && q.craft.moves === k && !movers.includes(q));
  if (p) movers.push(p);
}
if (movers.length < KINDS.length) console.log(`(only ${movers.length} of the eight kinds fly in this fleet)`);

// Every round starts the same sky again, so both ways fly the same planes from the
// same places: each plane back at its start, straight and level, moves off.
const START = S.planes.map((p) => [p.pos.clone(), p.q.clone(), p.sp]);
function again() {
  S.planes.forEach((p, i) => {
    p.pos.copy(START[i][0]); p.q.copy(START[i][1]); p.sp = START[i][2]; p.axes();
    p.vel.copy(p.f).multiplyScalar(p.sp); p.w.set(0, 0, 0);
    p.alive = true; p.hp = 100; p.veil = 0; p.sweepSet = 0;
    p.mv.on = false; p.mv.t = 0; p.mv.cool = 0;
  });
}

// One step of flight for all 30 planes, the way the simulation flies them.
function stepAll(on) {
  for (const p of movers) {
    if (!on) continue;
    if (!p.mv.on) { p.mv.cool = 0; p.hp = 50; use(p); }
    // Kept early in its time: the flip in its half-turn, the blink still jumping.
    if (p.mv.t > 0.2) p.mv.t = 0.05;
  }
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) planes[i].fly(DT, 0.1, 0.2, 0, 0, false, false);
}

function time(on, steps) {
  again();
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < steps; i++) stepAll(on);
  return Number(process.hrtime.bigint() - t0) / 1e3 / steps;
}

// Warm up both ways, then alternate rounds so drift hits both alike.
time(false, 600); time(true, 600);
const base = [], moving = [];
for (let r = 0; r < 15; r++) {
  base.push(time(false, 600));
  moving.push(time(true, 600));
}
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
const b = median(base), m = median(moving);
const on = movers.filter((p) => p.mv.on).length;
console.log(`flight step, 30 planes, no moves:        ${b.toFixed(1)} µs`);
console.log(`flight step, 30 planes, ${on} moves running: ${m.toFixed(1)} µs (${((m / b - 1) * 100).toFixed(1)} %, goal ≤ +5 %)`);

// The same added time against the whole simulation step of that sky (computer pilots,
// weapons, plug-ins and all), which is what a frame pays.
again();
for (let i = 0; i < 300; i++) frame(DT);
const t0 = process.hrtime.bigint();
for (let i = 0; i < 1200; i++) frame(DT);
const whole = Number(process.hrtime.bigint() - t0) / 1e3 / 1200;
console.log(`whole step, 30 planes, no moves:        ${whole.toFixed(1)} µs; the moves add ${((m - b) / whole * 100).toFixed(1)} % to it`);

const h0 = used();
time(true, 10000);
const h1 = used();
console.log(`heap kept over 10,000 moving steps: ${((h1 - h0) / 1024).toFixed(0)} KiB`);
