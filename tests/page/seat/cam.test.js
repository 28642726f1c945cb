// The seat camera on the headless world: who places the camera in each situation,
// the carrier shot at the drop, the orbit after the end and whom it circles, cuts
// against eased changes of shot, the shake, and a seeded match that runs the same
// with or without frames drawn.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { ask } from '../../../page/scripts/core/plug.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { camera as frameCamera } from '../../../page/scripts/render/camera.js';
import { sit, out } from '../../../page/scripts/seat/seats.js';
import * as B from '../../../page/scripts/seat/bodies.js';
import { snap, kindShown } from '../../../page/scripts/seat/cam.js';
import { SHOT } from '../../../page/scripts/seat/shots.js';
import { riding } from '../../../page/scripts/seat/nerve.js';

const { L, S } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const fwd = (h) => new Vector3(Math.sin(h), 0, -Math.cos(h));
const right = (h) => new Vector3(Math.cos(h), 0, Math.sin(h));
const view = () => S.cam.getWorldDirection(new Vector3());
const rel = (p) => S.cam.position.clone().sub(p);
// The mode's answer for one frame, as the game's camera asks it.
const seat = (dt = F.DT) => ask('camera', dt);
// One frame of the game's camera (the seat camera's answer, else the jet's own).
const frames = (n, step = false) => { for (let i = 0; i < n; i++) { if (step) F.W.frame(); frameCamera(F.DT); } };

// The player standing on the snow where he is.
function onFoot() {
  const me = L.me;
  me.ph = 'foot';
  me.t = 0;
  me.chute = false;
  me.vel.set(0, 0, 0);
  me.pos.y = groundH(me.pos.x, me.pos.z);
  me.cand = null;
  return me;
}

// A rival flying jet k of the empty ones, held where it was placed.
function flown(k = 0, who = 1) {
  const p = F.empties()[k];
  sit(L.P[who], p);
  p.held = true;
  return p;
}

beforeEach(() => { F.match({ seed: 11 }); F.W.run(2); });
afterEach(() => { setRandom(seeded(1)); F.alone(); });

describe('who places the camera', () => {
  // [situation, set up (returns what to check against), placed, check]
  const cases = [
    ['falling after the drop', () => { F.W.run(1.5); return L.me; }, true, (me) => {
      assert.equal(kindShown(), 'fall');
      assert.ok(S.cam.position.distanceTo(me.pos) < 9, 'close behind the body');
      assert.ok(view().dot(fwd(me.yaw)) > 0.5, 'looking the way he falls');
      assert.ok(rel(me.pos).dot(fwd(me.yaw)) < 0, 'behind him');
    }],
    ['on foot', () => onFoot(), true, (me) => {
      const o = rel(me.pos);
      close(o.dot(fwd(me.yaw)), -4.8, 1e-6, 'behind');
      close(o.dot(right(me.yaw)), 0.9, 1e-6, 'to the right');
      close(o.y, 2.3, 1e-6, 'above the snow');
    }],
    ['reeling in to a jet', () => {
      const me = L.me, p = F.empties()[0];
      p.held = true;
      p.pos.set(me.pos.x + 150, me.pos.y - 40, me.pos.z);
      B.hook(me, p);
      return p;
    }, true, (p) => {
      assert.equal(kindShown(), 'reel');
      assert.ok(S.cam.position.distanceTo(p.pos) > L.me.pos.distanceTo(p.pos), 'the jet ahead, beyond the body');
    }],
    ['riding a jet with a pilot', () => {
      const p = flown();
      B.hook(L.me, p);
      Object.assign(L.me, { ph: 'ride', t: 0, grip: 1, prying: 0, buckT: 99, view: 0 });
      return p;
    }, true, (p) => {
      assert.equal(kindShown(), 'ride');
      const o = rel(p.pos);
      assert.ok(o.dot(p.f) < -5 && o.dot(p.r) < -2, 'behind and to the left, on the jet\'s axes');
    }],
    ['on a missile', () => {
      sit(L.me, F.empties()[0]);
      L.me.nerve = 1;
      F.tap('Digit1');
      const m = riding();
      assert.ok(m && L.me.ph === 'missile', 'riding a missile');
      return m;
    }, true, (m) => {
      assert.equal(kindShown(), 'missile');
      const d = new Vector3(Math.sin(m.yaw) * Math.cos(m.pit), Math.sin(m.pit), -Math.cos(m.yaw) * Math.cos(m.pit));
      assert.ok(rel(L.me.pos).dot(d) < -6 && view().dot(d) > 0.95, 'behind it, looking where it goes');
      assert.equal(S.cam.fov, 94);
    }],
    ['flying a jet', () => { const p = F.empties()[0]; sit(L.me, p); return p; }, undefined, (p) => {
      assert.equal(kindShown(), 'jet');
      assert.ok(rel(p.pos).dot(p.f) < -10, 'the jet\'s own chase camera behind it');
    }],
    ['in a jet after winning', () => {
      const p = F.empties()[0];
      sit(L.me, p);
      L.over = { win: true, t: 0, done: false };
      return p;
    }, true, (p) => {
      assert.equal(kindShown(), 'orbit');
      // The offset eases after the turning circle, a little inside it.
      close(S.cam.position.distanceTo(p.pos), Math.hypot(25, 5), 0.15, 'circling the jet');
    }],
  ];
  for (const [what, setup, placed, check] of cases) {
    test(`${what}: ${placed ? 'the seat camera' : 'the jet\'s camera'}`, () => {
      const o = setup();
      snap();
      assert.equal(seat(), placed);
      frames(30);
      check(o);
      const p = S.cam.position, q = S.cam.quaternion;
      assert.ok([p.x, p.y, p.z, q.x, q.y, q.z, q.w].every(Number.isFinite), 'a finite camera');
    });
  }

  test('without a match pilot nothing is done', () => {
    const me = L.me;
    L.me = null;
    S.cam.position.set(1, 2, 3);
    try {
      assert.equal(seat(), undefined);
      assert.deepEqual(S.cam.position.toArray(), [1, 2, 3]);
    } finally { L.me = me; }
  });
});

describe('the carrier shot at the drop', () => {
  test('84 degrees from below and ahead of the body, looking back at the carrier, for 1.5 s; then behind the fall', () => {
    F.match({ seed: 11 });
    const me = L.me;
    let seen = 0;
    while (L.t < 1.5 - 1e-9) {
      frames(1);
      assert.equal(S.cam.fov, 84, `the lens at ${L.t.toFixed(2)} s`);
      const o = rel(me.pos);
      assert.ok(o.y < -3 && o.dot(fwd(me.yaw)) > 8 && view().dot(fwd(me.yaw)) < 0, `below, ahead and looking back at ${L.t.toFixed(2)} s`);
      seen++;
      F.W.frame();
    }
    assert.ok(seen >= 89, 'every frame of the first 1.5 s');
    frames(60, true);
    assert.ok(S.cam.fov < 84, 'the fall\'s own lens');
    assert.ok(rel(me.pos).dot(fwd(me.yaw)) < 0 && view().dot(fwd(me.yaw)) > 0.5, 'behind the body, looking ahead');
  });
});

describe('the orbit after the end', () => {
  const body = Math.hypot(17, 7), jet = Math.hypot(25, 5);
  // [what becomes of the killer's jet, whom the camera circles]
  const cases = [
    ['it flies on', () => {}, 'jet'],
    ['it is shot down', (K, p) => { p.alive = false; }, 'body'],
    ['it goes and the step disposes of it', (K, p) => {
      p.gone = true;
      p.gt = 13;
      F.W.frame();
      assert.ok(!S.planes.includes(p), 'disposed');
    }, 'body'],
    ['it is disposed, its flags untouched', (K, p) => { p.dispose(); S.planes.splice(S.planes.indexOf(p), 1); }, 'body'],
    ['he jumps out of it', (K) => { out(K, 'jump'); }, 'body'],
  ];
  for (const [what, change, after] of cases) {
    test(`the killer's jet: ${what}; the camera circles the ${after}`, () => {
      const me = L.me;
      const p = flown();
      const K = p.pilot;
      p.pos.set(me.pos.x + 600, me.pos.y, me.pos.z);
      B.die(me, 'shot', K);
      frames(1);
      assert.equal(kindShown(), 'orbit');
      close(S.cam.position.distanceTo(p.pos), jet, 1e-6, 'circling the killer\'s jet');
      // Once the eased offset trails the circle steadily, it turns at the circle's rate.
      const bearing = () => Math.atan2(S.cam.position.x - p.pos.x, S.cam.position.z - p.pos.z);
      frames(180);
      const a0 = bearing();
      frames(60);
      close(bearing() - a0, 0.17, 0.005, 'the turn in a second');
      close(S.cam.position.distanceTo(p.pos), jet, 0.2, 'still circling the jet');
      change(K, p);
      frames(1);
      if (after === 'jet') close(S.cam.position.distanceTo(p.pos), jet, 0.2, 'still the jet');
      else close(S.cam.position.distanceTo(me.pos), body, 1e-6, 'back to the body');
      assert.equal(S.cam.fov, 48);
    });
  }

  test('the last rival flying is the one to watch, when the killer is out too', () => {
    const me = L.me;
    const p = flown(0, 1), W = flown(1, 2);
    p.pos.set(me.pos.x + 600, me.pos.y, me.pos.z);
    W.pos.set(me.pos.x - 600, me.pos.y, me.pos.z);
    B.die(me, 'shot', p.pilot);
    for (const P of L.P) if (P !== W.pilot) P.alive = false;
    frames(1);
    close(S.cam.position.distanceTo(W.pos), jet, 1e-6, 'circling the winner');
  });
});

describe('cuts and eased changes', () => {
  // [how the next frame is told, jumps]
  const cases = [['snap', () => snap(), true], ['a camera cut', () => { L.cut = true; }, true], ['nothing', () => {}, false]];
  for (const [how, tell, jumps] of cases) {
    test(`on foot, turned round, after ${how}: ${jumps ? 'the shot at once' : 'eased toward it'}`, () => {
      const me = onFoot();
      snap();
      seat();
      me.yaw += Math.PI / 2;
      tell();
      seat();
      const o = rel(me.pos);
      const at = o.dot(fwd(me.yaw)) === -4.8 || Math.abs(o.dot(fwd(me.yaw)) + 4.8) < 1e-6;
      assert.equal(at, jumps);
      assert.equal(L.cut, false, 'the cut is spent');
    });
  }

  // [how far the new subject is from the camera, keeps the picture]
  for (const [d, keeps] of [[12, true], [200, false]]) {
    test(`a change of shot ${d} m away ${keeps ? 'glides from where the camera is' : 'cuts'}`, () => {
      const me = onFoot();
      snap();
      seat();
      const was = S.cam.position.clone();
      me.ph = 'fall';
      me.why = 'jump';
      me.t = 2;
      me.pos.y += d;
      seat();
      const place = SHOT.at.clone().add(SHOT.off);
      if (keeps) assert.ok(S.cam.position.distanceTo(was) < 0.25 * place.distanceTo(was), 'a small part of the way from where it was');
      else close(S.cam.position.distanceTo(me.pos), SHOT.off.length(), 1e-6, 'at the fall\'s own place');
    });
  }
});

describe('the shake', () => {
  test('the camera shakes off its look line, and holds still while paused', () => {
    onFoot();
    S.shake = 1;
    snap();
    seat();
    const off = () => {
      const want = SHOT.at.clone().add(SHOT.look).sub(S.cam.position).normalize();
      return view().angleTo(want);
    };
    assert.ok(off() > 1e-4, 'shaken');
    const q = S.cam.quaternion.clone();
    seat(0);
    assert.ok(S.cam.quaternion.equals(q), 'the same picture at dt 0');
  });

  test('a seeded match draws the same whether the camera runs every frame or not', () => {
    const run = (drawn) => {
      F.match({ seed: 5 });
      let n = 0;
      const src = seeded(42);
      setRandom(() => { n++; return src(); });
      S.shake = 1.2;
      for (let i = 0; i < 360; i++) { F.W.frame(); if (drawn) frameCamera(F.DT); }
      return { n, at: L.P.map((P) => P.pos.toArray().join()).join(';') };
    };
    const a = run(true), b = run(false);
    assert.ok(a.n > 0, 'the match drew at all');
    assert.equal(a.n, b.n, 'draws');
    assert.equal(a.at, b.at, 'every pilot where he was');
  });
});
