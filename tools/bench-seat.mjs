// Cost of a Last Seat match in the headless world: microseconds per whole step of a
// 30-pilot, 23-jet match, the share of the seat modules (the mode's step hook: the
// bodies, rounds, storm, rivals and the match's end), and the heap kept over 10,000
// steps. Run: node --expose-gc tools/bench-seat.mjs
import { W, S, L, match, empties } from '../tests/page/seat/fixture.js';
import { last } from '../page/scripts/modes/last.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const DT = W.DT;
const count = () => `${L.P.filter((P) => P.alive).length} pilots alive, ${S.planes.filter((p) => p.alive && p !== L.dummy).length} jets`;

// Whole steps, from the drop on: the fall, the grabs, the fights.
match({ seed: 21 });
console.log(`at the drop: ${L.P.length} pilots, ${S.planes.length - 1} jets (${empties().length} flying empty)`);
W.run(60 * DT);
let steps = 3000;
let t0 = process.hrtime.bigint();
for (let i = 0; i < steps; i++) W.frame();
let us = Number(process.hrtime.bigint() - t0) / 1e3 / steps;
console.log(`whole step: ${us.toFixed(1)} µs (${count()})`);

// The seat modules alone, on a fresh match whose jets stand still.
match({ seed: 21 });
W.run(60 * DT);
steps = 10000;
const seatOnly = () => { S.time += DT; last.run.step(DT, true); };
for (let i = 0; i < 600; i++) seatOnly();
const h0 = used();
t0 = process.hrtime.bigint();
for (let i = 0; i < steps; i++) seatOnly();
us = Number(process.hrtime.bigint() - t0) / 1e3 / steps;
const h1 = used() - h0;
console.log(`seat modules: ${us.toFixed(1)} µs per step (goal: under 150; ${count()}), heap growth ${(h1 / 1024).toFixed(1)} KB`);

// The heap over 10,000 whole steps, after a warm-up.
match({ seed: 21 });
W.run(5000 * DT); // warm up: compiled code, the recorder's window and its best clips
const before = used();
for (let i = 0; i < 10000; i++) W.frame();
const grown = used() - before;
console.log(`heap growth over 10,000 steps: ${(grown / 1024).toFixed(1)} KB (goal: none; ${count()})`);
