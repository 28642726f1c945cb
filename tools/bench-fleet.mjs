// Prints the fleet's flight figures and model costs as the test console gives them:
// for each aircraft its cruise and burner speeds, seconds to 300 m/s, sustained and best
// turn, roll rate and stall speed (each trial on a fresh grey plane at 1/60 s), its
// triangles and draw calls, and how long the trials took. Run:
//   node tools/bench-fleet.mjs
import { Scene } from 'three';
import { S } from '../page/scripts/core/state.js';
import { AIRCRAFT } from '../page/scripts/aircraft/index.js';
import { flight } from '../page/scripts/aircraft/testing-flight.js';
import { cost } from '../page/scripts/aircraft/build.js';

S.scene = new Scene();
S.fxs = new Scene();

const cols = ['id', 'cruise', 'to300', 'burner', 'sustained', 'held', 'best', 'bestAt', 'roll', 'stall', 'tris', 'calls', 'ms'];
console.log(cols.map((c) => c.padStart(10)).join(''));
let total = 0;
for (const d of AIRCRAFT) {
  const t0 = performance.now();
  const r = flight(d.id);
  const ms = performance.now() - t0;
  total += ms;
  const row = { ...r, ...cost(d), ms: ms.toFixed(0) };
  console.log(cols.map((c) => String(row[c]).padStart(10)).join(''));
}
console.log(`all ${AIRCRAFT.length} measured in ${total.toFixed(0)} ms (speeds m/s, turns and roll °/s, to300 s; 60 s: never reached)`);
