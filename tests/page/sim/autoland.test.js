// The landing autopilot from wherever a fight leaves the jet: every heading, near and
// far, low and at 12,000 ft, fast and banked. Every flight must end on the runway in
// time, and none may orbit anything on the way (the entry gate once held a jet that
// crossed the runway's line inside its own turning circle for as long as it flew).
import test from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as W from '../fixtures/world.js';
import { seeded } from '../../../page/scripts/core/math.js';

const HEADINGS = 8;
const DISTANCES = [3000, 8000, 15000];
const HEIGHTS = [1500, 3660];
const LIMIT = 240;                  // seconds of game time to the wheels
const FINAL_BY = 200;               // seconds to the final approach
const MOST_TURN = 2.5 * 2 * Math.PI; // heading change over the whole flight
const Zaxis = new Vector3(0, 0, 1);
const deg = (r) => Math.round((r * 180) / Math.PI);
const compass = (r) => (deg(r) % 360 + 360) % 360;

// One case per heading, distance and height. The heading is taken against the runway;
// the jet's bearing from the touchdown point turns by 135° a heading and by 80° a
// distance, so every distance sees the jet on every side of the field; jitter, speed
// and bank come from the case's own seeded source.
function cases() {
  const out = [];
  let n = 0;
  for (const [k, d] of DISTANCES.entries()) {
    for (const y of HEIGHTS) {
      for (let i = 0; i < HEADINGS; i++) {
        const rnd = seeded(1 + n);
        out.push({
          n: n++, d, y, base: n % W.BASES.length,
          heading: (i * 2 * Math.PI) / HEADINGS + (rnd() - 0.5) * 0.3,
          bearing: ((i * 135 + k * 80) * Math.PI) / 180 + (rnd() - 0.5) * 0.5,
          sp: 230 + 100 * rnd(),
          bank: (rnd() - 0.5) * 2.4,
        });
      }
    }
  }
  return out;
}

// Presses G from the case's place and flies hands off until the wheels touch, the jet
// dies or the time is up; answers what happened on the way.
function fly(body, c, height) {
  W.reset({ seed: 100 + c.n, height });
  const b = W.BASES[c.base];
  const v = W.baseWorld(b, W.TD + Math.cos(c.bearing) * c.d, Math.sin(c.bearing) * c.d, c.y, null, new Vector3());
  // Over mountains the lower start is at least 500 m above the ground.
  v.y = Math.max(v.y, W.groundH(v.x, v.z) + 500);
  const me = W.addMe({ body, x: v.x, y: v.y, z: v.z, h: b.h + c.heading, sp: c.sp });
  me.q.multiply(me.q.clone().setFromAxisAngle(Zaxis, -c.bank));
  me.axes();
  W.press('KeyG');
  let turn = 0, last = Math.atan2(me.f.x, -me.f.z), final = Infinity;
  const t = W.until(() => !me.alive || me.gs === 'roll', LIMIT, W.DT, (at) => {
    const h = Math.atan2(me.f.x, -me.f.z);
    turn += Math.abs(h - last - 2 * Math.PI * Math.round((h - last) / (2 * Math.PI)));
    last = h;
    if (me.ap === 'final' && final === Infinity) final = at;
  });
  return { me, t, turn, final, reentries: W.calls.filter((k) => k.key === 're').length };
}

const GROUNDS = [['the rolling valleys', W.rolling], ["the game's mountains", W.terrain()]];

for (const [where, height] of GROUNDS) for (const body of ['lancer', 'bulwark']) {
  test(`${body} over ${where}: autoland from every heading, 3 to 15 km out, low and at 12,000 ft, lands in time without circling`, (t) => {
    const bad = [];
    let worst = 0, most = 0, reentries = 0;
    for (const c of cases()) {
      const { me, t: took, turn, final, reentries: re } = fly(body, c, height);
      const name = `${c.d / 1000} km, ${c.y} m, heading ${compass(c.heading)}°, bearing ${compass(c.bearing)}°`;
      reentries += re;
      if (!me.alive) bad.push(`${name}: crashed`);
      else if (!(took < LIMIT)) bad.push(`${name}: no touchdown in ${LIMIT} s (phase ${me.ap}, turned ${deg(turn)}°)`);
      else if (me.belly || Math.abs(me.lr) > 25) bad.push(`${name}: touched down ${me.belly ? 'on its belly' : me.lr.toFixed(0) + ' m off the centreline'}`);
      if (turn > MOST_TURN) bad.push(`${name}: turned through ${deg(turn)}°`);
      if (!(final < FINAL_BY)) bad.push(`${name}: no final approach in ${FINAL_BY} s`);
      if (took < LIMIT) worst = Math.max(worst, took);
      most = Math.max(most, turn);
    }
    t.diagnostic(`slowest touchdown ${worst.toFixed(0)} s, most turning ${deg(most)}°, ${reentries} re-entries`);
    assert.deepEqual(bad, []);
  });
}

// Starts the autopilot cannot make good from where it is: the tower says so, the jet
// goes out and comes back in, and it still lands. [case, aircraft, along the runway
// from the touchdown point (m out), right of it (m), above the glide path (m), heading
// against the runway (°), its turns scaled (a stand-in for a jet that turns far wider
// than the pattern expects)].
const TIGHT = [
  ['high on the centreline inside the gate', 'lancer', 3000, 0, 700, 0, 1],
  ['high on the centreline inside the gate', 'bulwark', 3000, 0, 700, 0, 1],
  ['a third of the turn, across the line beyond the gate', 'lancer', 4500, 0, 100, 90, 0.3],
  ['a third of the turn, flying out two km abeam', 'lancer', 6000, 2000, 0, 180, 0.3],
  ['a third of the turn, across the line inside the gate', 'lancer', 2000, 0, 200, 90, 0.3],
];

test('a start it cannot make good: the tower takes it out and back in, and it lands', () => {
  for (const [name, body, out, right, dy, heading, turn] of TIGHT) {
    const what = `${name} (${body})`;
    W.reset();
    const b = W.BASES[0];
    const a = W.TD - out;
    const v = W.baseWorld(b, a, right, W.pathY(a) + dy, null, new Vector3());
    const me = W.addMe({ body, x: v.x, y: v.y, z: v.z, h: b.h + (heading * Math.PI) / 180, sp: 220 });
    me.craft = { ...me.craft, flight: { ...me.craft.flight, aiPitch: me.craft.flight.aiPitch * turn } };
    W.press('KeyG');
    const t = W.until(() => !me.alive || me.gs === 'roll', LIMIT);
    assert.ok(W.said("Can't make the gate from there."), `${what}: the tower said nothing`);
    assert.ok(me.alive && t < LIMIT, `${what}: no touchdown in ${LIMIT} s`);
    assert.equal(me.belly, false, what);
  }
});
