// Cost of Last Seat's match clock in the headless world: microseconds per step of the
// rounds (with Bombardment's nine shells coming, Lights out and Nerve rush on), of the
// storm and of the nerve powers, with thirty pilots; and the heap kept over 10,000
// steps of the three. Then the wall's and the veil's cost to draw in chromium
// (tools/bench-storm-render.mjs), unless --no-render. Prints figures; asserts nothing.
//   node --expose-gc tools/bench-storm.mjs [--no-render]
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { W, S, L, match } from '../tests/page/seat/fixture.js';
import { rec } from '../page/scripts/core/state.js';
import * as R from '../page/scripts/seat/rounds.js';
import * as storm from '../page/scripts/seat/storm.js';
import * as powers from '../page/scripts/seat/nerve.js';
import { copyShell, MOST } from '../page/scripts/seat/twists.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figure)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const DT = W.DT;

// A match in round three's scramble with three twists on and the shells kept at nine.
function setUp() {
  match({ seed: 21 });
  W.run(60 * DT);
  const ro = L.ro;
  ro.n = 3; ro.ph = 'scramble'; ro.t = ro.len = 1e9;
  ro.tw.length = 0; ro.tw.push('guns', 'dark', 'rush'); ro.twist = 'guns';
  ro.from = 5000; ro.to = 2800; ro.moveT = 0;
}
function topUp() {
  const me = L.me.pos;
  for (let k = R.shells.length; k < MOST; k++) copyShell(me.x + 200 * k, me.z - 150 * k, me.y - 300);
}

function time(name, steps, fn) {
  for (let i = 0; i < 2000; i++) fn();
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < steps; i++) fn();
  const us = Number(process.hrtime.bigint() - t0) / 1e3 / steps;
  console.log(`${name.padEnd(30)} ${us.toFixed(2).padStart(7)} µs a step`);
  return us;
}

setUp();
const alive = L.P.filter((P) => P.alive).length;
console.log(`${L.P.length} pilots (${alive} alive), ${S.planes.length - 1} jets, shells kept at ${MOST}`);
const rounds = time('rounds (3 twists, 9 shells)', 20000, () => { topUp(); R.step(DT); R.frame(DT); });
const stormUs = time('storm', 20000, () => { storm.step(DT); storm.frame(null, DT); });
const nerveUs = time('nerve powers', 20000, () => { powers.step(DT); powers.time(DT); });
console.log(`all three: ${(rounds + stormUs + nerveUs).toFixed(1)} µs a step (goal: under 60)`);

// The heap over 10,000 steps, twice: as played, and with the film recorder's event
// log (every shell's explosion, kept for the replay's window) left out.
function heap() {
  setUp();
  for (let i = 0; i < 2000; i++) { topUp(); R.step(DT); storm.step(DT); powers.step(DT); }
  const h0 = used();
  for (let i = 0; i < 10000; i++) { topUp(); R.step(DT); R.frame(DT); storm.step(DT); storm.frame(null, DT); powers.step(DT); powers.time(DT); }
  return (used() - h0) / 1024;
}
const played = heap();
const event = rec.event;
rec.event = () => null;
const own = heap();
rec.event = event;
console.log(`heap growth over 10,000 steps: ${own.toFixed(1)} KB of the match's own (goal: none); ` +
  `${played.toFixed(1)} KB with the film recorder's log of the explosions, which its window bounds`);

if (!process.argv.includes('--no-render')) {
  const script = fileURLToPath(new URL('./bench-storm-render.mjs', import.meta.url));
  const r = spawnSync(process.execPath, [script], { stdio: 'inherit', timeout: 15 * 60 * 1000 });
  if (r.error || r.status !== 0) console.log(`the drawing figures did not come: ${r.error ? r.error.message : 'status ' + r.status}`);
}
process.exit(0);
