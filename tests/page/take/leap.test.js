// Leaving the jet in One Take on the real step: the jump and the fall, the seat on a
// jet's back and the jet within reach, the cable and its time, the ride with the
// steal and the bomb, boarding, the snow cutting to the next take, the jet left with
// nobody to ram, and the lists that must not grow.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Group, Vector3 } from 'three';
import * as F from './fixture.js';
import { said } from '../fixtures/world.js';
import { on, ask } from '../../../page/scripts/core/plug.js';
import * as pack from '../../../page/scripts/take/pack.js';
import * as leap from '../../../page/scripts/take/leap.js';
import { figures, seat, thrownCount, THROWN_LIFE } from '../../../page/scripts/take/body.js';
import { BOARD_HP, BOARD_SPEED, BOARD_SAFE } from '../../../page/scripts/take/board.js';

// The pilot model is not loaded in Node: a plain group stands in for each figure.
figures.make = () => new Group();

const { S, K } = F;

// The plug-in events heard; a case may set the speed boarding finds the jet at.
const heard = [];
let boardSp = NaN;
on('board', (p, old, r) => { if (Number.isFinite(boardSp)) p.sp = boardSp; heard.push(['board', p, old, r.own]); });
on('swap', (p, old) => heard.push(['swap', p, old]));

// A run a second in, its pack gone and no more coming: cases place their own jets.
function empty() {
  F.take();
  F.wait(() => K.run > 1, 2, 'the first second');
  K.pack.forEach((e) => pack.blow(e));
  F.frame();
  K.arriveT = 1e9;
  K.golds = 9; K.giants = 9;
  return S.me;
}

// Jet e put `ahead`, `right` and `high` metres from the body, flying like the body.
function put(e, ahead, right, high) {
  const a = K.R.at(K.R.find(K.B.pos, K.s), K.B.pos);
  e.p.pos.copy(K.B.pos).addScaledVector(new Vector3(a.d.x, 0, a.d.z).normalize(), ahead)
    .addScaledVector(new Vector3(a.r.x, 0, a.r.z).normalize(), right);
  e.p.pos.y += high;
}

const jump = () => { F.tap('KeyV'); assert.equal(K.ph, 'leap', 'V leaves the jet'); };
const settle = () => F.wait(() => K.B.t > 0.2, 1, 'the body clear of the jet');

// Jumps, hooks the jet within reach and waits until riding it.
function rideOn(kind = 'talon', role = 'runner') {
  const me = empty();
  const e = pack.add(role, { rel: 120, lat: 0, high: 40, kind });
  e.turn = 1e9;
  jump();
  settle();
  F.wait(() => K.cand === e, 2, 'the jet within reach');
  F.tap('KeyV');
  assert.equal(K.ph, 'reel', 'the cable caught');
  F.wait(() => K.ph === 'ride', 2, 'riding');
  return { me, e };
}

describe('leaving the jet', () => {
  test('V or a shot sends the body up out of the jet; the empty jet flies on as a ghost, or a husk that blows apart', () => {
    // [why, how, role of the jet left, lift above the jet's climb]
    const cases = [['jump', () => F.tap('KeyV'), 'ghost', 53], ['shot', () => leap.leap('shot'), 'husk', 60]];
    for (const [why, how, role, lift] of cases) {
      const me = empty();
      const climb = Math.max(-30, Math.min(60, me.vel.y));
      const y0 = me.pos.y;
      how();
      assert.equal(K.ph, 'leap', why);
      assert.equal(K.B.why, why);
      assert.ok(Math.abs(K.B.vy - (climb + lift)) < 1e-6, `${why}: ${K.B.vy} m/s up`);
      assert.ok(K.B.pos.y > y0 + 1, `${why}: above the jet`);
      assert.equal(pack.entry(me).role, role, why);
      assert.equal(leap.swept(), pack.entry(me));
      assert.equal(me.J.pilot ? me.J.pilot.visible : false, false, `${why}: nobody in the cockpit`);
      if (why === 'shot') {
        F.wait(() => !pack.entry(me), 1, 'the husk blowing apart');
        assert.ok(K.B.t > 0.7 && K.B.t < 0.8, `gone at ${K.B.t.toFixed(2)} s`);
        assert.equal(me.away, true);
      }
    }
  });

  test('the body falls faster when diving and slower when flaring, and shows to the recorder as a pose', () => {
    // [keys held, fastest fall in m/s]
    const cases = [[[], 60], [['KeyW'], 120], [['KeyS'], 34]];
    for (const [keys, most] of cases) {
      empty();
      jump();
      // High above the snow and level, so the fall reaches its limit in the air.
      K.B.pos.y += 600;
      K.B.vy = 0;
      keys.forEach((k) => F.hold(k));
      F.wait(() => K.B.t > 2.5, 3, 'two and a half seconds falling');
      keys.forEach((k) => F.hold(k, false));
      assert.ok(Math.abs(K.B.vy + most) < 1e-6, `${keys}: ${K.B.vy} m/s`);
      const s = leap.seen();
      assert.deepEqual([s.length, s[7]], [8, 0]);
      assert.ok(Math.abs(Math.hypot(s[3], s[4], s[5], s[6]) - 1) < 1e-6, 'an orientation');
    }
  });
});

describe('the seat and the jet within reach', () => {
  test('the seat is on the centre line, 3.4 m behind the eye, on the jet\'s back, found once per type', () => {
    F.take();
    const kinds = ['talon', 'razor', 'lancer'];
    for (const kind of kinds) {
      const a = pack.add('runner', { kind }), b = pack.add('runner', { kind });
      const s = seat(a.p), eye = a.p.J.eye;
      assert.equal(seat(b.p), s, `${kind}: one seat for the type`);
      assert.equal(s.x, 0);
      assert.ok(Math.abs(s.z - (eye.z + 3.4)) < 1e-9, kind);
      assert.ok(s.y > eye.y - 3 && s.y < eye.y + 6, `${kind}: ${s.y.toFixed(2)} m up, eye at ${eye.y}`);
      assert.notEqual(s.y, eye.y - 0.3, `${kind}: the ray met the body`);
    }
    const bare = { craft: { id: 'no model' }, J: { eye: new Vector3(0, 2, -3) } };
    assert.deepEqual(seat(bare).toArray().map((v) => Math.round(v * 1e6) / 1e6), [0, 1.7, 0.4], 'nothing met: 0.3 m below the eye');
  });

  test('ahead beats close, leaning picks the side, the gold jet beats a plain one, reach is 290 m at the start', () => {
    // [what, jets: [ahead, right, high, role], keys held, index of the jet chosen or -1]
    const cases = [
      ['close behind or ahead', [[-70, 0, 0], [120, 0, 0]], [], 1],
      ['leaning right', [[80, -60, 0], [80, 60, 0]], ['KeyD'], 1],
      ['leaning left', [[80, -60, 0], [80, 60, 0]], ['KeyA'], 0],
      ['the gold jet a little farther', [[90, 0, 0], [200, 0, 0, 'gold']], [], 1],
      ['beyond reach', [[300, 0, 0]], [], -1],
      ['just inside it', [[285, 0, 0]], [], 0],
    ];
    for (const [what, jets, keys, want] of cases) {
      empty();
      jump();
      const list = jets.map(([, , , role = 'runner']) => pack.add(role, { kind: 'talon' }));
      keys.forEach((k) => F.hold(k));
      for (let i = 0; i < 30; i++) {
        jets.forEach(([ahead, right, high], j) => put(list[j], ahead, right, high));
        leap.step(F.DT);
        if (K.ph !== 'leap') break;
        // The stick follows the keys as the mode's flying does.
        S.sx = keys.includes('KeyD') ? 1 : keys.includes('KeyA') ? -1 : 0;
      }
      keys.forEach((k) => F.hold(k, false));
      assert.equal(K.cand ? list.indexOf(K.cand) : -1, want, what);
    }
  });
});

describe('the cable and the ride', () => {
  test('the cable reels in over 0.32 s + far / 900 (0.35 to 0.75 s), drawn to the seat', () => {
    // [metres to the jet, seconds the pull lasts]
    const cases = [[20, 0.35], [200, 0.32 + 200 / 900], [285, 0.32 + 285 / 900]];
    for (const [far, dur] of cases) {
      const me = empty();
      const e = pack.add('runner', { kind: 'talon' });
      jump();
      settle();
      put(e, far, 0, 0);
      F.tap('KeyV');
      assert.equal(K.ph, 'reel', `${far} m: caught`);
      assert.ok(Math.abs(K.B.far - far) < 8, `${far} m: ${K.B.far.toFixed(1)} m of cable`);
      const streaks = [];
      leap.lights({ put: (...a) => streaks.push(a) });
      assert.deepEqual(streaks.map((s) => s.slice(6)), [[0.035, 9, 8, 6]], 'one streak while reeling');
      const took = F.wait(() => K.ph !== 'reel', 1, 'the end of the pull');
      assert.ok(Math.abs(took + F.DT - dur) < 2.5 * F.DT, `${far} m: ${took.toFixed(3)} s for ${dur.toFixed(3)}`);
      assert.equal(K.ph, me === e.p ? 'take' : 'ride');
      assert.ok(K.grip > 4.5, 'the grip of a run\'s start');
    }
  });

  test('riding: the body on the seat, the thinner cable ahead while the grip lasts; the grip runs out', () => {
    const { e } = rideOn();
    const streaks = [];
    leap.lights({ put: (...a) => streaks.push(a) });
    assert.deepEqual(streaks.map((s) => s.slice(6)), [[0.03, 6, 5, 4]]);
    assert.ok(K.B.pos.distanceTo(e.p.pos) < 8, 'on its back');
    assert.equal(leap.seen()[7], 1);
    F.wait(() => K.ph === 'leap', 6, 'thrown off when the grip runs out');
    assert.equal(K.B.why, 'thrown');
  });

  test('Space steals: the pilot thrown out, the jet the player\'s at 100 hit points and 230..330 m/s, safe 1.4 s', () => {
    // [speed of the jet ridden, speed after boarding]
    const cases = [[200, BOARD_SPEED[0]], [290, 290], [420, BOARD_SPEED[1]]];
    for (const [sp, want] of cases) {
      const { me, e } = rideOn();
      heard.length = 0;
      boardSp = sp;
      e.p.hp = 20;
      const n0 = thrownCount();
      F.tap('Space');
      assert.equal(K.ph, 'take');
      assert.equal(thrownCount(), n0 + 1, 'its pilot thrown out');
      F.wait(() => K.ph === 'fly', 1, 'climbed in');
      boardSp = NaN;
      const seen = heard;
      assert.equal(S.me, e.p, 'the stolen jet is the player\'s');
      assert.deepEqual([e.p.hp, e.p.foe, e.p.human, me.human, K.safe], [BOARD_HP, false, true, false, BOARD_SAFE]);
      assert.ok(Math.abs(e.p.sp - want) < 1, `${sp} m/s in: ${e.p.sp}`);
      assert.ok(!pack.entry(e.p), 'out of the pack');
      assert.deepEqual(seen.map((s) => s[0]), ['board', 'swap']);
      assert.deepEqual([seen[0][1], seen[0][2], seen[0][3]], [e.p, me, false]);
      assert.equal(K.B, null);
    }
  });

  test('time off the seat: 0.75 on the cable, at most 0.8 riding, 0.03 in the steal\'s freeze, 0.6 climbing in, 0.35 wiped', () => {
    const me = empty();
    const e = pack.add('runner', { kind: 'talon' });
    jump();
    F.wait(() => K.B.t > 2.5, 3, 'the breath of the jump let out');
    put(e, 285, 0, 0);
    F.tap('KeyV');
    // As the page does: the time factor asked once a frame, the step that much film.
    const seen = {};
    const frame = () => F.frame(F.DT * ask('time', F.DT));
    const last = (ph, more = () => true) => {
      for (let i = 0; i < 600 && K.ph === ph && more(); i++) { frame(); seen[ph] = K.ts; }
      assert.notEqual(seen[ph], undefined, `never in ${ph}`);
    };
    last('reel');
    last('ride', () => K.t < 0.6);
    F.tap('Space');
    seen.freeze = ask('time', F.DT);
    last('take');
    jump();
    K.B.pos.y -= 1000;
    F.wait(() => K.ph === 'wipe', 1, 'the snow');
    last('wipe', () => K.t < 0.3);
    const want = { reel: 0.75, ride: 0.8, freeze: 0.03, take: 0.6, wipe: 0.35 };
    for (const [ph, ts] of Object.entries(want)) assert.ok(Math.abs(seen[ph] - ts) < 0.03, `${ph}: ${seen[ph]} for ${ts}`);
    assert.equal(S.me === me, false);
  });

  test('each steal adds 4, 3, 2, then 1 s of film; the gold jet 15 s', () => {
    // [role ridden, steals before, seconds added]
    const cases = [['runner', 0, 4], ['runner', 1, 3], ['runner', 2, 2], ['runner', 3, 1], ['runner', 6, 1], ['gold', 3, 15]];
    for (const [role, before, add] of cases) {
      rideOn('talon', role);
      // The steals this run has made so far.
      K.steals = before;
      K.list.steal = before;
      F.tap('Space');
      const c0 = K.clock;
      F.wait(() => K.ph === 'fly', 1, 'climbed in');
      assert.equal(K.bonus.s, add, `${role} after ${before} steals`);
      assert.ok(Math.abs(K.clock - c0 - add) < 0.5, `${role}: the clock ${c0.toFixed(2)} to ${K.clock.toFixed(2)}`);
    }
  });

  test('F on an enemy\'s back plants a charge: the player leaps off and the jet goes up 0.85 s later', () => {
    const { e } = rideOn();
    F.tap('KeyF');
    assert.equal(K.ph, 'leap');
    assert.equal(K.B.why, 'bomb');
    assert.equal(e.bombed, true);
    F.wait(() => !e.p.alive, 1.2, 'the jet blown up');
    assert.ok(K.B.t > 0.8 && K.B.t < 0.9, `${K.B.t.toFixed(2)} s after the charge`);
  });

  test('the jet ridden blowing up under the player sends him back into the air, 52 m/s up', () => {
    const { e } = rideOn();
    pack.blow(e);
    F.frame();
    assert.equal(K.ph, 'leap');
    assert.ok(K.B.vy > 45, `${K.B.vy} m/s`);
  });
});

describe('after the jet is taken or the snow wins', () => {
  test('the jet left behind rams the nearest enemy; with none left it stays a ghost and the pack flies on', () => {
    // [what, enemies besides the one ridden, role of the jet left]
    const cases = [['an enemy near', 1, 'ram'], ['nobody to ram', 0, 'ghost']];
    for (const [what, others, role] of cases) {
      const { me } = rideOn();
      for (let i = 0; i < others; i++) pack.add('runner', { kind: 'razor' });
      F.tap('Space');
      F.wait(() => K.ph === 'fly', 1, 'climbed in');
      const left = pack.entry(me);
      assert.equal(left.role, role, what);
      F.wait(() => K.run > 6, 6, `${what}: five more seconds`);
      if (role === 'ghost') assert.ok(left.p.alive && !left.p.gone, 'still flying');
    }
  });

  test('a fall into the snow cuts, and 0.36 s later the next take: whole, 90 m above the line, 300 m/s, safe 2 s', () => {
    const me = empty();
    K.clock = 60;
    me.hp = 40;
    jump();
    F.hold('KeyW');
    F.wait(() => K.ph === 'wipe', 30, 'the snow');
    F.hold('KeyW', false);
    assert.ok(said('Cut!'));
    assert.equal(leap.seen(), null, 'no body after the cut');
    const cut = F.wait(() => K.ph === 'fly', 1, 'the next take');
    assert.ok(cut > 0.33 && cut < 0.4, `${cut.toFixed(3)} s`);
    const a = K.R.at(K.s, me.pos);
    assert.deepEqual([K.takes, me.hp, Math.round(me.sp), K.safe > 1.9, me.alive, me.away, !!pack.entry(me)], [2, 100, 300, true, true, false, false]);
    assert.ok(Math.abs(me.pos.y - a.p.y - 90) < 6, `${(me.pos.y - a.p.y).toFixed(1)} m above the line`);
    assert.ok(said('Okay. Going again.'));
  });

  test('the lists stay bounded: thrown pilots gone after 9 s, fire points after 1.2 s', () => {
    rideOn();
    F.tap('Space');
    assert.ok(thrownCount() >= 1);
    F.wait(() => thrownCount() === 0, THROWN_LIFE + 0.5, 'the thrown pilot gone');
    assert.ok(K.run > THROWN_LIFE, 'not before 9 s');
    const e = pack.add('runner', { rel: 300, kind: 'talon' });
    e.p.kill(S.me, 'gun');
    F.frame();
    assert.equal(K.fires.length, 1, 'a fire to fly through');
    F.wait(() => K.fires.length === 0, 1.5, 'the fire point gone');
  });

  test('re-centring moves the body and the wipe point with the world', () => {
    empty();
    jump();
    const p = K.B.pos.clone();
    leap.shift(100, -50);
    assert.deepEqual(K.B.pos.toArray(), [p.x - 100, p.y, p.z + 50]);
    leap.wipe(K.B.pos, false);
    const w = K.wipeAt.clone();
    leap.shift(10, 10);
    assert.deepEqual(K.wipeAt.toArray(), [w.x - 10, w.y, w.z - 10]);
  });
});
