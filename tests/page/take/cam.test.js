// One Take's camera on the headless world: the chase behind the jet by afterburner,
// brake, slow motion, skimming and the jet's width; the shots of the body in the air,
// on the cable, riding and climbing in, of a fall and after the run; the glide from
// the jet to the body and back (no cut), what cuts (snap, the next take after a
// fall), and a seeded run that plays the same with or without the camera.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { setRandom, seeded } from '../../../page/scripts/core/math.js';
import { camera as frameCamera } from '../../../page/scripts/render/camera.js';
import { camera, snap, kindShown } from '../../../page/scripts/take/cam.js';
import { wipe } from '../../../page/scripts/take/leap.js';

const { S, K, DT } = F;
const close = (a, b, e, what) => assert.ok(Math.abs(a - b) <= e, `${what}: ${a} is not within ${e} of ${b}`);
const rel = (p) => S.cam.position.clone().sub(p);
const view = () => S.cam.getWorldDirection(new Vector3());
const frames = (n, dt = DT) => { for (let i = 0; i < n; i++) assert.equal(camera(dt), true, 'placed'); };
const UP = new Vector3(0, 1, 0);

// A run with the player's jet held level along its heading at 285 m/s, nothing
// stepping: the camera alone moves.
function level({ burn = 0, brake = 0, slow = false, skim = false, span } = {}) {
  F.take();
  F.wait(() => K.run > 0.5, 2, 'half a second of the run');
  const me = S.me;
  const d = new Vector3(me.f.x, 0, me.f.z).normalize();
  me.vel.copy(d).multiplyScalar(285);
  if (span !== undefined) me.craft = { ...me.craft, size: { ...me.craft.size, span } };
  Object.assign(me, { burn, brakeT: brake });
  Object.assign(K, { slow, skim, lean: 0, roll: null });
  return { me, d };
}

// A body 2.4 m above the jet, leaving it at its speed and 53 m/s up.
function body(me) {
  K.B = { pos: me.pos.clone().addScaledVector(UP, 2.4), vy: 53, vl: 0, sp: me.vel.length(), roll: 0, t: 0, why: 'jump' };
  return K.B;
}
const enter = (ph) => { K.ph = ph; K.t = 0; };

afterEach(() => { setRandom(seeded(1)); S.shake = 0; });

describe('flying: the chase behind the jet', () => {
  // [what, set-up, metres behind, metres up, field of view]
  const big = (span) => span / 2 / 7.4;
  const cases = [
    ['cruising, a narrow jet', { span: 10.6 }, 20, 7.4, 68],
    ['half afterburner', { burn: 0.5, span: 10.6 }, 22, 7.4, 74.5],
    ['full afterburner', { burn: 1, span: 10.6 }, 24, 7.4, 81],
    ['a jet 26 m across, cruising', { span: 26 }, 20 * big(26), 7.4 * big(26), 68],
    ['a jet 21 m across, full afterburner', { burn: 1, span: 21 }, 24 * big(21), 7.4 * big(21), 81],
    ['braking', { brake: 1, span: 10.6 }, 17, 7.4, 68],
    ['in slow motion', { slow: true, span: 10.6 }, 20 * 0.72, 7.4 * 0.72, 55],
    ['skimming the snow on afterburner', { skim: true, burn: 1, span: 10.6 }, 24, 4.8, 85],
  ];
  for (const [what, o, back, up, fov] of cases) {
    test(`${what}: ${back.toFixed(2)} m behind, ${up.toFixed(2)} m up, ${fov}°`, () => {
      const { me, d } = level(o);
      frames(240);
      assert.equal(kindShown(), 'fly');
      const r = rel(me.pos);
      close(-r.dot(d), back, 1e-3, 'behind along the flight path');
      close(r.y, up, 1e-3, 'above');
      close(S.fov, fov, 1e-3, 'field of view');
      const at = me.pos.clone().addScaledVector(d, 70).addScaledVector(UP, 3.5).sub(S.cam.position).normalize();
      assert.ok(view().angleTo(at) < 4e-3, `looking 70 m ahead and 3.5 m up: ${view().angleTo(at)}`);
    });
  }

  test('the picture leans with a bank, one way for each, and not during a roll', () => {
    const tilts = [];
    for (const [lean, roll] of [[0.8, null], [-0.8, null], [0.8, { t: 0, d: 1 }]]) {
      const { me } = level({ span: 10.6 });
      Object.assign(K, { lean, roll });
      frames(240);
      const right = new Vector3(1, 0, 0).applyQuaternion(S.cam.quaternion);
      tilts.push(Math.asin(-right.y));
      assert.ok(S.cam.position.distanceTo(me.pos) < 30);
    }
    close(tilts[0], 0.24, 0.01, 'a bank to the right');
    close(tilts[1], -0.24, 0.01, 'a bank to the left');
    close(tilts[2], 0, 0.01, 'a roll');
  });
});

describe('the body\'s shots, a fall and the end', () => {
  // [what, set-up (returns the thing to check against), frames, check]
  const cases = [
    ['in the air without a jet in reach', (me) => { body(me); enter('leap'); K.cand = null; return null; }, 120, () => {
      const a = K.R.at(K.s + 120, K.B.pos);
      const d = a.d.clone().sub(new Vector3(0, 0.16, 0)).normalize();
      const o = rel(K.B.pos);
      close(o.dot(d), -5.4 + 2.4 * d.y, 0.05, 'behind along the dipped route');
      assert.ok(o.y > 2, 'above the body');
      assert.ok(view().dot(d) > 0.98, 'looking down the route, dipped');
      close(S.fov, 80, 0.01, 'field of view');
    }],
    ['in the air with a jet in reach', (me) => {
      body(me); enter('leap');
      const e = K.pack[0];
      e.p.pos.copy(K.B.pos).add(new Vector3(120, -30, 0));
      K.cand = e;
      return e.p;
    }, 120, (p) => {
      const a = K.R.at(K.s + 120, K.B.pos);
      const to = p.pos.clone().sub(K.B.pos).normalize();
      const d = a.d.clone().lerp(to, 0.55).normalize();
      assert.ok(view().dot(d) > 0.98, 'looking between the route and the jet');
      assert.ok(view().dot(to) > view().dot(a.d) - 0.3, 'bent towards the jet');
    }],
    ['on the cable', (me) => {
      body(me); enter('reel');
      const e = K.pack[0];
      e.p.pos.copy(K.B.pos).add(new Vector3(60, -20, -80));
      K.on_ = e;
      return e.p;
    }, 120, (p) => {
      const to = p.pos.clone().sub(K.B.pos).normalize();
      const o = rel(K.B.pos);
      close(o.dot(to), -5 + 2 * to.y, 0.05, 'behind the body on the line to the jet');
      assert.ok(view().dot(to) > 0.99, 'looking along the cable');
      close(S.fov, 92, 0.01, 'field of view');
    }],
    ['riding a jet', (me) => {
      body(me); enter('ride');
      const e = K.pack[0];
      K.B.pos.copy(e.p.pos).addScaledVector(e.p.u, 1.5);
      K.on_ = e;
      return e.p;
    }, 240, (p) => {
      assert.ok(Math.abs(p.f.y) > 0.05 || Math.abs(p.u.y) < 0.99, 'a jet not flying level, so its axes and the world\'s differ');
      const side = rel(K.B.pos).addScaledVector(p.f, 7.5).sub(new Vector3(0, 3.4, 0));
      const r = new Vector3(-p.f.z, 0, p.f.x).normalize();
      close(side.clone().projectOnVector(r).distanceTo(side), 0, 0.01, '7.5 m behind it along its direction, 3.4 m up, then sideways');
      assert.ok(side.length() <= 3.61, `swaying at most 3.6 m: ${side.length()}`);
      close(S.fov, 76, 0.01, 'field of view');
    }],
    ['climbing in', (me) => {
      body(me); enter('take');
      const e = K.pack[0];
      K.B.pos.copy(e.p.pos).addScaledVector(e.p.u, 1.5);
      K.on_ = e;
      return e.p;
    }, 240, (p) => {
      const r = new Vector3(-p.f.z, 0, p.f.x).normalize();
      const want = p.f.clone().multiplyScalar(6.5).addScaledVector(r, 5.5).add(new Vector3(0, 2.6, 0));
      close(rel(K.B.pos).distanceTo(want), 0, 0.01, '6.5 m ahead of it, 5.5 m right, 2.6 m up');
      close(S.fov, 62, 0.01, 'field of view');
    }],
    ['fallen', (me) => {
      enter('wipe');
      K.wipeAt = me.pos.clone().add(new Vector3(0, -20, -30));
      return S.cam.position.clone();
    }, 600, (was) => {
      assert.ok(S.cam.position.distanceTo(was) < 1e-6, 'staying where it was');
      const at = K.wipeAt.clone().addScaledVector(UP, 4).sub(S.cam.position).normalize();
      assert.ok(view().angleTo(at) < 0.01, 'looking 4 m above the point');
      close(S.fov, 58, 0.01, 'field of view');
    }],
    ['after the run', (me) => { S.mode = 'over'; return me; }, 1200, (me) => {
      const o = rel(me.pos);
      close(Math.hypot(o.x, o.z), 25 * Math.max(1, me.craft.size.span / 14.8), 0.2, 'circling');
      close(S.fov, 46, 0.01, 'field of view');
    }],
  ];
  for (const [what, setup, n, check] of cases) {
    test(what, () => {
      const { me } = level();
      snap();
      frames(1);
      const o = setup(me);
      frames(n);
      check(o);
      const p = S.cam.position, q = S.cam.quaternion;
      assert.ok([p.x, p.y, p.z, q.x, q.y, q.z, q.w, S.fov].every(Number.isFinite), 'a finite camera');
      K.wipeAt = undefined;
    });
  }
});

// Moves the jet and the body on for a frame as they fly.
function move(me, dt = DT) {
  me.pos.addScaledVector(me.vel, dt);
  const B = K.B;
  if (!B) return;
  if (K.ph === 'leap') {
    B.vy -= 34 * dt;
    B.pos.addScaledVector(me.vel, dt);
    B.pos.y += B.vy * dt;
    return;
  }
  if (!K.on_) return;
  const seat = K.on_.p.pos.clone().addScaledVector(K.on_.p.u, 1.5);
  if (K.ph === 'reel') {
    // Pulled onto the seat over 0.4 s, moving with the jet.
    K.on_.p.pos.addScaledVector(K.on_.p.vel, dt);
    B.pos.addScaledVector(K.on_.p.vel, dt);
    K.t += dt;
    B.pos.lerp(seat.addScaledVector(K.on_.p.vel, dt), Math.min(1, dt / Math.max(dt, 0.4 - K.t)));
  } else {
    K.on_.p.pos.addScaledVector(K.on_.p.vel, dt);
    B.pos.copy(seat).addScaledVector(K.on_.p.vel, dt);
  }
}

// The most the camera moved in a frame beyond what the subject it films moved.
function jumps(me, phases, { cutAt = -1 } = {}) {
  let most = 0, first = 0;
  for (let i = 0; i < phases.length; i++) {
    const [ph, n, setup] = phases[i];
    if (setup) setup(me);
    enter(ph);
    if (i === cutAt) snap();
    for (let j = 0; j < n; j++) {
      const subj = () => (K.ph === 'fly' ? me.pos : K.B.pos).clone();
      const c0 = S.cam.position.clone();
      const s0 = subj();
      move(me);
      camera(DT);
      const d = S.cam.position.clone().sub(c0).sub(subj().sub(s0)).length();
      if (j === 0 && i === (cutAt < 0 ? 1 : cutAt)) first = d;
      most = Math.max(most, d);
    }
  }
  return { most, first };
}

describe('no cuts between the jet and the body', () => {
  const ride = () => {
    const e = K.pack[0];
    e.p.pos.copy(K.B.pos).add(new Vector3(30, -8, -40));
    e.p.vel.copy(S.me.vel);
    K.on_ = e;
  };
  // [what, the phases in turn: phase, frames, set-up]
  const cases = [
    ['the jump out of the jet', [['fly', 30], ['leap', 90, body]]],
    ['the jump, the cable, the ride and climbing in', [['fly', 30], ['leap', 40, body], ['reel', 25, ride], ['ride', 60], ['take', 25]]],
    ['back into the jet after climbing in', [['fly', 30], ['leap', 30, body], ['reel', 25, ride], ['take', 60], ['fly', 90, (me) => {
      me.pos.copy(K.on_.p.pos);
      K.B = null;
      K.on_ = null;
    }]]],
  ];
  for (const [what, phases] of cases) {
    test(`${what}: no frame moves the camera 5 m beyond its subject`, () => {
      const { me } = level();
      snap();
      frames(60);
      const { most, first } = jumps(me, phases);
      assert.ok(most < 5, `a jump of ${most.toFixed(2)} m`);
      assert.ok(first < 3, `${first.toFixed(2)} m as the subject changes`);
    });
  }

  test('the same jump after snap is a cut (the measure sees one)', () => {
    const { me } = level();
    snap();
    frames(60);
    const { first } = jumps(me, [['fly', 30], ['leap', 10, body]], { cutAt: 1 });
    assert.ok(first > 5, `the cut moved ${first.toFixed(2)} m`);
  });

  test('after the glide the camera is in the air shot', () => {
    const { me } = level();
    snap();
    frames(60);
    jumps(me, [['fly', 10], ['leap', 120, body]]);
    assert.ok(rel(K.B.pos).length() < Math.hypot(5.4, 1.9, 2.4) + 1, 'close to the body');
    close(S.fov, 80, 0.1, 'the air shot\'s lens');
  });
});

describe('what cuts', () => {
  // [how the next frame is told, jumps to the wish]
  const cases = [
    ['snap', () => snap(), true],
    ['nothing', () => {}, false],
  ];
  for (const [how, tell, cuts] of cases) {
    test(`the afterburner lit, after ${how}: ${cuts ? 'the new place at once' : 'eased toward it'}`, () => {
      const { me, d } = level();
      frames(240);
      me.burn = 1;
      tell();
      frames(1);
      const back = -rel(me.pos).dot(d);
      if (cuts) { close(back, 24, 1e-6, 'behind'); close(S.fov, 81, 1e-6, 'field of view'); } else assert.ok(back > 20 && back < 21, `eased: ${back}`);
    });
  }

  test('the next take after a fall starts on a cut', () => {
    const { me, d } = level();
    frames(60);
    enter('wipe');
    K.wipeAt = me.pos.clone().add(new Vector3(0, -40, 0));
    frames(20);
    me.pos.addScaledVector(UP, 90);
    enter('fly');
    K.wipeAt = undefined;
    frames(1);
    const r = rel(me.pos);
    close(-r.dot(d), 20, 1e-6, 'behind the fresh jet');
    close(r.y, 7.4, 1e-6, 'above it');
  });
});

describe('the shake', () => {
  test('the camera shakes off its look line and holds still at dt 0', () => {
    const { me, d } = level();
    S.shake = 1;
    snap();
    frames(1);
    const at = me.pos.clone().addScaledVector(d, 70).addScaledVector(UP, 3.5).sub(S.cam.position).normalize();
    assert.ok(view().angleTo(at) > 1e-4, 'shaken');
    const q = S.cam.quaternion.clone();
    camera(0);
    assert.ok(S.cam.quaternion.equals(q), 'the same picture at dt 0');
  });

  test('a seeded run plays the same whether the camera runs every frame or not', () => {
    const run = (drawn) => {
      F.take({ seed: 9 });
      let n = 0;
      const src = seeded(42);
      setRandom(() => { n++; return src(); });
      for (let i = 0; i < 360; i++) {
        S.shake = 1.2;
        if (i === 120) F.hold('ShiftLeft');
        // Out of the jet for the rest: the air, the cable, the ride.
        if (i === 200) { F.hit.KeyV = true; F.hold('ShiftLeft', false); }
        F.frame();
        if (drawn) frameCamera(DT);
      }
      return { n, ph: K.ph, at: S.planes.map((p) => p.pos.toArray().join()).join(';') + ';' + (K.B ? K.B.pos.toArray().join() : '') };
    };
    const a = run(true), b = run(false);
    assert.ok(a.n > 0, 'the run drew at all');
    assert.notEqual(a.ph, 'fly', 'out of the jet at the end');
    assert.equal(a.n, b.n, 'draws');
    assert.equal(a.at, b.at, 'every jet where it was');
  });
});

describe('a real run out of the jet and back', () => {
  const subject = () => (K.ph === 'fly' ? S.me.pos : K.ph === 'wipe' ? K.wipeAt : K.B.pos).clone();
  // Frames of the run with the game's camera until done(); the most the camera moved
  // in a frame beyond its subject, the shots seen in turn.
  function film(done, seconds, what, act = () => {}) {
    let most = 0;
    const seen = [kindShown()];
    const n = Math.ceil(seconds / DT);
    for (let i = 0; i < n && !done(); i++) {
      const code = act();
      if (code) { F.hit[code] = true; F.key[code] = true; }
      const s0 = subject(), c0 = S.cam.position.clone(), ph = K.ph;
      F.frame();
      if (code) delete F.key[code];
      frameCamera(DT);
      if (ph !== 'wipe' && K.ph !== 'wipe' || ph === K.ph) {
        most = Math.max(most, S.cam.position.clone().sub(c0).sub(subject().sub(s0)).length());
      }
      if (seen[seen.length - 1] !== kindShown()) seen.push(kindShown());
    }
    assert.ok(done(), `never happened within ${seconds} s: ${what}`);
    return { most, seen };
  }
  const start = () => {
    F.take();
    F.wait(() => K.run > 6, 8, 'six seconds of the run');
    frameCamera(DT);
  };
  const once = (code, when) => { let done = false; return () => (!done && when() ? ((done = true), code) : null); };

  test('jump, hook, ride, steal and fly the stolen jet: no frame moves the camera 5 m beyond its subject', () => {
    start();
    const was = S.me;
    const { most, seen } = film(() => K.ph === 'fly' && S.me !== was && K.t > 1, 20, 'the stolen jet flown',
      (() => { const v = once('KeyV', () => true), s = once('Space', () => K.ph === 'ride' && K.t > 0.5); return () => v() || s(); })());
    assert.deepEqual(seen, ['fly', 'leap', 'reel', 'ride', 'take', 'fly']);
    assert.ok(most < 5, `a jump of ${most.toFixed(2)} m`);
    F.wait(() => K.t > 2, 3, 'two seconds in the stolen jet', DT);
    for (let i = 0; i < 120; i++) frameCamera(DT);
    assert.ok(rel(S.me.pos).length() > 15, 'the chase again');
  });

  test('a fall into the snow holds the picture, and the next take starts on a cut behind the fresh jet', () => {
    start();
    const { most } = film(() => K.ph === 'leap' && K.t > 0.5, 3, 'half a second in the air', once('KeyV', () => true));
    assert.ok(most < 5, `a jump of ${most.toFixed(2)} m`);
    wipe(K.B.pos, false);
    const held = film(() => K.ph === 'fly', 2, 'the next take');
    assert.ok(held.most < 0.01, `the camera moved ${held.most.toFixed(2)} m while cut`);
    const r = rel(S.me.pos);
    close(r.length(), Math.hypot(20, 7.4) * Math.max(1, S.me.craft.size.span / 14.8), 0.5, 'straight at the chase place');
  });
});
