// Cost of each mission in the headless world: microseconds per whole simulation step
// and the mission's own share of it (its run, step and HUD hooks), with the two AI
// wingmen sent home on their trips; Leviathan's draw calls, merged and as built; the
// heap kept after 10,000 steps of each.
// Run: node --expose-gc tools/bench-missions.mjs
import { S, W, fly, alone } from '../tests/page/modes/fixture.js';
import { net } from '../page/scripts/core/state.js';
import { leviathan } from '../page/scripts/things/models.js';
import { carrier } from '../page/scripts/modes/carrier.js';
import { drawCalls } from '../page/scripts/modes/carrier-model.js';
import { mission } from '../page/scripts/modes/index.js';
import * as wingmen from '../page/scripts/features/wingmen.js';

const gc = globalThis.gc;
if (typeof gc !== 'function') console.log('(run with --expose-gc for the heap figures)');
const used = () => { if (gc) { gc(); gc(); } return process.memoryUsage().heapUsed; };
const quiet = console.error;

// The mission's own hooks timed inside the real step.
let own = 0n;
function timed(g, name) {
  const f = g[name];
  if (typeof f !== 'function') return () => {};
  g[name] = function (...a) {
    const t = process.hrtime.bigint();
    try { return f.apply(this, a); } finally { own += process.hrtime.bigint() - t; }
  };
  return () => { g[name] = f; };
}

const HUD = { timers: [], marks: [], targets: [] };

function flight(id) {
  S.replays = false;
  const squad = id === 'versus';
  const me = fly(id, squad ? { pilots: 2, wingmen: 0 } : {});
  if (squad) {
    // The other team's pilot, as the squad link would show it.
    net.peers[1].presence.tm = 1;
    const p = W.add({ foe: true, id: 'peer1', x: me.pos.x + 4000, y: 4000, z: me.pos.z });
    p.human = true;
    p.remote = true;
  }
  // Nothing ends the flight: the player's jet takes no harm and stays high.
  me.hurt = () => {};
  me.pos.y = Math.max(me.pos.y, 4200);
  for (const p of S.planes) {
    if (!p.aiAlly) continue;
    if (typeof wingmen.goHome === 'function') wingmen.goHome(p, 'dry');
    else p.hp = 40;
  }
  return me;
}

function bench(id) {
  console.error = () => {};
  let line;
  try {
    flight(id);
    W.run(30);                       // the first groups sent, code compiled
    const restore = [timed(S.game, 'run'), timed(S.game, 'step'), timed(S.game, 'hud')];
    const trips = S.planes.filter((p) => p.aiAlly && p.trip).length;
    const steps = 3000;
    own = 0n;
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < steps; i++) { W.frame(); mission.run.hud(HUD); HUD.timers.length = 0; HUD.marks.length = 0; }
    const us = Number(process.hrtime.bigint() - t0) / 1e3 / steps;
    const mine = Number(own) / 1e3 / steps;
    for (const r of restore) r();
    const before = used();
    for (let i = 0; i < 10000; i++) { W.frame(); mission.run.hud(HUD); HUD.timers.length = 0; HUD.marks.length = 0; }
    const grown = used() - before;
    const planes = S.planes.filter((p) => p.alive && !p.gone).length;
    line = `${id.padEnd(8)} ${us.toFixed(1).padStart(7)} µs per step, mission's own ${mine.toFixed(1).padStart(6)} µs`
      + ` (goal under 200)   heap after 10,000 steps ${(grown / 1024).toFixed(1).padStart(7)} KB (goal: none)`
      + `   ${planes} planes up, ${trips} wingmen on trips, mode ${S.mode}`;
  } catch (err) {
    line = `${id.padEnd(8)} failed: ${err && err.message}`;
  } finally {
    console.error = quiet;
  }
  console.log(line);
}

for (const id of ['canyon', 'escort', 'defend', 'carrier', 'versus', 'waves']) bench(id);
alone();

flight('carrier');
const built = leviathan(null);
let meshes = 0;
built.traverse((o) => { if (o.isMesh) meshes++; });
console.log(`Leviathan: ${drawCalls(carrier.model)} draw calls merged (as built by the set piece: ${meshes})`);
mission.run.reset();
