// The valley flying the player's jet and the chasing pack, on the headless world: no
// hands follows the line and its height, the stick against a wall turns back, a cliff
// ends the take where a slope only bounces, missiles come back one every 2.6 s, the
// snap roll shakes off what is coming, and the pack's kinds, arrivals, giants and gold
// jets keep to their numbers.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as F from './fixture.js';
import { stick, fly } from '../../../page/scripts/take/fly.js';
import * as pack from '../../../page/scripts/take/pack.js';
import { fireMissile } from '../../../page/scripts/sim/weapons.js';

const { S, K, W } = F;
const DT = F.DT;

function steps(seconds, hands = 1, each) {
  const n = Math.round(seconds / DT);
  for (let i = 0; i < n; i++) {
    stick(DT);
    const ok = fly(DT, hands);
    for (const k of Object.keys(F.hit)) delete F.hit[k];
    if (each && each(ok, i * DT) === false) return i * DT;
  }
  return seconds;
}

describe('the valley flies the jet', () => {
  test('no hands: a minute down the day\'s valley within the rooms, over the snow, near the line', () => {
    W.heights(W.terrain());
    const R = F.route(F.DAY);
    const me = F.solo(R, { height: W.terrain() });
    let out = -Infinity, low = Infinity, hi = -Infinity, lo = Infinity;
    steps(60, 1, (ok, t) => {
      assert.ok(ok, `into a wall at ${t} s`);
      const a = R.at(K.s, me.pos);
      out = Math.max(out, Math.abs(K.lat) - (K.lat >= 0 ? a.right : a.left));
      low = Math.min(low, K.agl);
      if (t > 3) { hi = Math.max(hi, me.pos.y - a.p.y); lo = Math.min(lo, me.pos.y - a.p.y); }
    });
    assert.ok(out < 0, `${out} m beyond the room`);
    assert.ok(low > 11, `${low} m over the snow`);
    assert.ok(lo > -15 && hi < 200, `between ${lo} and ${hi} m from the line's height`);
    assert.ok(K.s > 900 + 60 * 270, `only ${K.s} m along`);
  });

  test('the stick held into a wall turns the jet back along the line past the room + 40 m', () => {
    const R = F.straight({ y: 600, r: 150, l: 150 });
    const me = F.solo(R, { height: W.flat(560) });
    F.hold('ArrowRight');
    let most = 0;
    steps(14, 1, () => { most = Math.max(most, K.lat); });
    F.hold('ArrowRight', false);
    assert.ok(most > 150 + 40, `only ${most} m out`);
    assert.ok(most < 150 + 40 + 90, `${most} m out`);
    assert.ok(Math.abs(me.vel.x) / me.sp < 0.05, 'flying along the line again');
  });

  test('into the ground below 5 m: a cliff ends the take, a slope bounces the jet to 5 m', () => {
    const zc = 24000 - 900 - 60;
    const cases = [
      // [what, ground beyond zc, fly's answer, height above the ground after]
      ['cliff', () => 1400, false, null],
      ['slope', (z) => 560 + 0.55 * (zc - z), true, 5],
    ];
    for (const [what, beyond, want, agl] of cases) {
      const R = F.straight({ y: 600 });
      const me = F.solo(R, { height: (x, z) => (z < zc ? beyond(z) : 560), up: -37 });
      S.shake = 0;
      let got = true;
      steps(1.5, 0, (ok) => { if (!ok) { got = false; return false; } return true; });
      assert.equal(got, want, what);
      if (agl !== null) {
        assert.ok(S.shake >= 0.3, `${what}: the camera shook (${S.shake})`);
        assert.ok(me.pos.y - W.groundH(me.pos.x, me.pos.z) >= agl - 1e-6, what);
      }
    }
  });

  test('three missiles, then a click; one comes back every 2.6 s', () => {
    const R = F.straight({ y: 600 });
    const me = F.solo(R);
    S.mode = 'play';
    const e = pack.add('runner', { rel: 700, lat: 0, high: 42, kind: 'talon' });
    e.p.held = true;
    const n0 = S.msls.length;
    for (let i = 0; i < 4; i++) { F.hit.KeyF = true; steps(DT); }
    assert.equal(S.target, e.p, 'the jet ahead is the target');
    assert.equal(S.msls.length - n0, 3, 'three launched, the fourth clicked');
    assert.equal(K.msl, 0);
    steps(2.5);
    assert.equal(K.msl, 0);
    steps(0.2);
    assert.equal(K.msl, 1);
    assert.ok(me.alive);
  });

  test('the snap roll: a full turn in 0.55 s, and every missile aimed at the jet within 900 m loses it', () => {
    const R = F.straight({ y: 600 });
    const me = F.solo(R);
    S.mode = 'play';
    const foe = pack.add('hunter', { rel: -500, lat: 0, high: 42, kind: 'talon' });
    const near = fireMissile(foe.p, me, 'heat');
    const far = fireMissile(foe.p, me, 'heat');
    far.pos.copy(me.pos).add({ x: 0, y: 0, z: 1200 });
    F.hit.KeyZ = true;
    steps(DT);
    assert.ok(K.roll, 'rolling');
    assert.equal(near.tgt, null);
    assert.equal(far.tgt, me, 'too far to shake');
    const t = steps(1, 1, () => (K.roll ? true : false));
    assert.ok(t > 0.5 && t < 0.6, `rolled for ${t} s`);
  });
});

describe('the pack', () => {
  test('the first 25 s bring only talons and razors; later every kind', () => {
    F.take();
    const kinds = (run) => {
      K.run = run;
      const got = new Set();
      for (let i = 0; i < 60; i++) got.add(pack.add('runner').p.craft.id);
      return [...got].sort();
    };
    assert.deepEqual(kinds(10), ['razor', 'talon']);
    assert.ok(kinds(30).length > 4);
  });

  test('arrivals hold at seven, two giants at most, one gold jet at a time and three at most', () => {
    F.storage.clear();
    F.take();
    let most = 0, golds = 0, giants = 0;
    const seen = new Set();
    F.wait(() => {
      let n = 0, g = 0;
      for (const e of F.flying()) {
        if (!seen.has(e.p)) { seen.add(e.p); if (e.role === 'giant') giants++; if (e.role === 'gold' && e.p.skin === 'gold') golds++; }
        if (e.role === 'gold') g++;
        else if (e.role !== 'giant') n++;
      }
      most = Math.max(most, n);
      assert.ok(g <= 1, 'one gold jet at a time');
      // The gold jet leaves at 90 s, so the next may come.
      if (K.run > 90 && K.run < 90.02) for (const e of F.flying()) if (e.role === 'gold') pack.blow(e);
      return K.run > 170;
    }, 175, 'the run at 170 s');
    assert.ok(most >= 5 && most <= 7, `${most} from arrivals`);
    assert.equal(giants, 2);
    assert.equal(golds, 2, 'the second gold jet at 90 s; the third waits for it to leave');
    assert.equal(K.giants, 2);
    assert.ok(F.W.said('The gold one! Get me the gold one!'));
  });

  test('a jet killed under the player is made alive with 1 hit point, whole, not broken up', () => {
    F.take();
    F.wait(() => K.run > 1, 2, 'a second');
    const me = S.me;
    me.kill(K.pack[0].p, 'gun');
    me.fireT = 4;
    F.frame();
    assert.deepEqual([me.alive, me.hp, me.spin, me.wingOff, me.fireT], [true, 1, null, -1, 0]);
    // Shot down, the player is out of it and in the air.
    assert.equal(K.ph, 'leap');
  });

  test('hurt that would finish the jet leaves it at 6 hit points, burning; a collision never kills', () => {
    const cases = [['missile', 500], ['collision', 1], ['gun', 9]];
    for (const [how, d] of cases) {
      F.take();
      K.safe = 0;
      const me = S.me;
      me.hp = how === 'gun' ? 40 : 100;
      me.hurt(d, K.pack[0].p, how);
      if (how === 'gun') assert.equal(me.hp, 31, 'other damage goes through');
      else assert.deepEqual([me.alive, me.hp, me.fireT > 0], [true, 6, true], how);
    }
  });

  test('hunters fire only after the run\'s first 7 s, 22 rounds a second of 9 damage while the player is in their cone', () => {
    F.take();
    K.pack.forEach((e) => pack.blow(e));
    K.arriveT = 1e9;
    const h = pack.add('hunter', { rel: -300, lat: 0, high: 42, kind: 'talon' });
    h.turn = 1e9; // no change of mind: before 9 s a hunter's would make it a flanker
    const mine = () => S.bullets.filter((b) => b.o === h.p);
    const counted = [];
    F.wait(() => {
      K.arriveT = 1e9;
      K.safe = 1;
      counted.push([K.run, mine().length]);
      return K.run > 12;
    }, 13, 'twelve seconds');
    const before = counted.filter(([t]) => t < 7).reduce((m, [, n]) => Math.max(m, n), 0);
    assert.equal(before, 0, 'no rounds in the first 7 s');
    assert.ok(counted.some(([t, n]) => t > 7 && n > 0), 'rounds after 7 s');
    assert.ok(mine().every((b) => b.dmg === 9 && b.foe !== false), '9 damage each, an enemy\'s');
  });

  test('a ram kills its prey within 24 m as the player\'s collision and goes up with it; a ghost blows up after 14 s', () => {
    F.take();
    F.wait(() => K.run > 1, 2, 'a second');
    const prey = K.pack[0];
    const ram = pack.add('ghost', { rel: prey.s - K.s - 200, lat: prey.lat, high: prey.up, kind: 'talon' });
    ram.role = 'ram';
    ram.prey = prey;
    ram.p.foe = false;
    const kills = [];
    const was = prey.p.kill.bind(prey.p);
    prey.p.kill = (from, how) => { kills.push([from, how]); was(from, how); };
    F.wait(() => !prey.p.alive, 6, 'the prey rammed');
    assert.deepEqual(kills, [[S.me, 'collision']]);
    assert.equal(prey.rammed, true);
    assert.ok(ram.p.gone && !K.pack.includes(ram), 'the ram went up with it');
    const ghost = pack.add('ghost', { rel: 6, lat: 26, high: 40, kind: 'talon' });
    ghost.p.foe = false;
    const t = F.wait(() => ghost.p.gone, 16, 'the ghost blown');
    assert.ok(t > 13.9 && t < 14.2, `after ${t} s`);
  });
});
