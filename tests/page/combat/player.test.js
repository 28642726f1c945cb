// The player's trigger finger at a fixed step: target order, the seeker's lock and
// what blocks or drains it, the trigger, painting, the store keys, the radio calls,
// the gun's lead, and the projectile step's debris, crash and slide services.
import test from 'node:test';
import assert from 'node:assert/strict';
import { Object3D, Quaternion as Quaternion1, Vector3 } from 'three';
import * as W from './fixture.js';
import {
  weapons, leadPoint, pickTarget, projectiles, crash, slide, shootFrom, dropFlares, fireMissile, shootGun,
  BV, LOCKS, NEXT, PREV, MAX_DEBRIS,
} from '../../../page/scripts/sim/weapons.js';
import { arm } from '../../../page/scripts/arms/index.js';
import { Prop } from '../../../page/scripts/sim/props.js';
import { groundH } from '../../../page/scripts/render/world.js';
import { SIZE } from '../../../page/scripts/render/gl.js';

const { S, DT, hit, key } = W;

// A world where the player flies north at 2000 m and nothing else moves: the weapon
// control is stepped alone, so the geometry is exactly what each test sets.
function sky(o = {}) {
  W.fresh({ height: o.height || W.flat(500), diff: o.diff === undefined ? 1 : o.diff });
  return W.addMe({ x: 0, y: 2000, z: 0, h: 0, body: o.body });
}
const foe = (x, z, o = {}) => W.add({ foe: true, x, y: o.y || 2000, z, h: o.h || 0, body: o.body || 'talon' });
function run(seconds, each) {
  const n = Math.round(seconds / DT);
  for (let i = 0; i < n; i++) {
    weapons(DT);
    // The rack's own clocks, as the projectile step runs them.
    if (S.me.arms) S.me.arms.run(DT);
    for (const k of Object.keys(hit)) delete hit[k];
    if (each && each(i) === false) return i + 1;
  }
  return n;
}
// Seconds of weapon control until the lock is complete.
const lockTime = (limit = 4) => run(limit, () => (S.me.lock === 2 ? false : undefined)) * DT;
const press = (code) => { hit[code] = true; weapons(DT); delete hit[code]; };
const turnTo = (me, h) => { me.q.setFromAxisAngle(new Vector3(0, 1, 0), -h); me.axes(); };

test('Tab and R step through the foes by distance after the current one, wrapping; none without foes', () => {
  const me = sky();
  assert.equal(S.target, null);
  press('Tab');
  assert.equal(S.target, null, 'no foes, no target');
  // All well ahead, so that no foe nearer the nose takes over after a step.
  const far = foe(0, -4000, { y: 2100 }), near = foe(300, -1200), mid = foe(-1500, -2000);
  weapons(DT);
  assert.equal(S.target, near, 'the best ahead is picked at once');
  const seen = [];
  for (let i = 0; i < 4; i++) { press(i % 2 ? 'KeyR' : 'Tab'); seen.push(S.target.id); }
  assert.deepEqual(seen, [mid.id, far.id, near.id, mid.id]);
  assert.equal(S.lockT, 0);
  const side = foe(-3000, 0);
  assert.equal(pickTarget([far, side]), far, 'ahead beats beside at a similar distance');
  // Tabbed to a foe off to the side, a foe near the nose takes over at once, unless V holds it.
  press('Tab');
  assert.equal(S.target, near);
  key.KeyV = true;
  press('Tab'); press('Tab');
  assert.equal(S.target, side);
  delete key.KeyV;
  weapons(DT);
  assert.equal(S.target, near);
  mid.kill(null, 'gun');
  weapons(DT);
  assert.notEqual(S.target, mid, 'a dead target is replaced');
  assert.ok(me.alive);
});

test('lock time by difficulty, a seeker\'s own triple, 0 raised to 0.01 s, and a bright target locks sooner', () => {
  for (const d of [0, 1, 2]) {
    sky({ diff: d });
    foe(0, -2000);
    const t = lockTime();
    assert.ok(Math.abs(t - LOCKS[d]) <= 2 * DT, `difficulty ${d}: ${t}`);
    assert.equal(S.me.lockP, 1);
  }
  const heat = arm('heat').seek;
  const own = heat.lock;
  try {
    heat.lock = [0.3, 0.4, 0.5];
    sky({ diff: 2 });
    foe(0, -2000);
    assert.ok(Math.abs(lockTime() - 0.5) <= 2 * DT, 'own triple');
    heat.lock = [0, 0, 0];
    sky();
    foe(0, -2000);
    weapons(DT);
    assert.equal(S.me.lock, 2, 'one step of 1/60 s beats 0.01 s');
    assert.ok(S.me.lockP === 1 && Number.isFinite(S.me.lockP));
  } finally {
    heat.lock = own;
  }
  sky();
  const hot = foe(0, -2000);
  hot.sig.heat = 5;
  const t = lockTime();
  assert.ok(Math.abs(t - 0.9 / 1.8) <= 2 * DT, `shine is capped at 1.8: ${t}`);
});

test('a ridge in the cone says NO LOCK: RIDGE and the lock does not grow; out of range or cone it never starts', () => {
  // A wall across the world tile at z = −1500 (the field is filled over 0..SIZE).
  const wall = (x, z) => (Math.abs(z - (SIZE - 1500)) < 150 ? 3400 : 500);
  const me = sky({ height: wall });
  foe(0, -2600);
  run(1);
  assert.equal(me.noLock, 'NO LOCK: RIDGE');
  assert.equal(S.lockT, 0);
  assert.equal(me.lock, 0);
  sky();
  foe(0, -9000);
  run(1);
  assert.equal(S.me.lock, 0, 'beyond the seeker range');
  sky();
  foe(200, -200);
  run(1);
  assert.equal(S.me.lock, 0, 'inside the seeker minimum');
  sky();
  W.answers.noLock = () => 'CLOAKED';
  foe(0, -2000);
  run(1);
  assert.deepEqual([S.me.noLock, S.me.lock], ['CLOAKED', 0], 'a plug-in reason blocks');
});

test('turning away drains three times as fast and switches to a foe near the nose unless V is held', () => {
  for (const hold of [false, true]) {
    const me = sky();
    const a = foe(0, -2000);
    const b = foe(2000, -100);
    weapons(DT);
    assert.equal(S.target, a);
    lockTime();
    run(0.3);
    const built = S.lockT;
    assert.ok(built > 1);
    turnTo(me, Math.PI / 2 - 0.3);
    if (hold) key.KeyV = true;
    run(0.1);
    delete key.KeyV;
    if (hold) {
      assert.equal(S.target, a, 'V keeps the target');
      assert.ok(Math.abs(built - S.lockT - 0.3) < 0.02, `drained ${built - S.lockT}`);
    } else {
      assert.equal(S.target, b, 'switched to the foe ahead');
      assert.ok(S.lockT < 0.15, 'a new target starts its lock afresh');
    }
  }
});

test('F sends a locked heat seeker at its target and an unlocked one at nothing; the radio calls it', () => {
  const me = sky();
  const a = foe(0, -2500);
  run(0.5);
  press('KeyF');
  assert.equal(S.msls.length, 1);
  assert.equal(S.msls[0].tgt, null, 'unlocked: at nothing');
  W.heard();
  assert.ok(W.said('Missile away, no lock.'));
  run(1);
  assert.equal(me.lock, 2, `lock ${me.lock} after ${S.lockT} s`);
  press('KeyF');
  assert.equal(S.msls.length, 2);
  assert.equal(S.msls[1].tgt, a);
  assert.equal(S.msls[1].arm.id, 'heat');
  const fox = W.heard().filter((c) => c.key === 'fox');
  assert.deepEqual(fox.map((c) => c.who), ['Skarvel One', 'Skarvel One']);
  assert.ok(/^Fox two/.test(fox[1].text));
  // Enter is the trigger too; the cooldown holds the next one back.
  hit.Enter = true;
  weapons(DT);
  delete hit.Enter;
  assert.equal(S.msls.length, 2, 'cooling down');
});

test('a laser bomb without a lock does not drop: NO LASER LOCK YET; the paint follows the nose or starts again', () => {
  const me = sky({ body: 'ironback' });
  assert.ok(me.arms.pick('keystone'));
  // Nose 30 degrees down: the ground is painted about 3 km ahead.
  me.q.setFromAxisAngle(new Vector3(1, 0, 0), -0.52);
  me.axes();
  weapons(DT);
  const spot = me.spot;
  assert.ok(spot && spot.spot, 'painted');
  assert.ok(Math.abs(spot.pos.y - groundH(spot.pos.x, spot.pos.z)) < 0.01);
  press('KeyF');
  assert.equal(S.msls.length, 0);
  assert.deepEqual(S.note, ['NO LASER LOCK YET', 1.2]);
  // A small wander keeps the spot and the lock; it creeps toward the new point.
  const was = spot.pos.clone();
  run(0.2);
  const t0 = S.lockT;
  me.q.multiply(new Quaternion1().setFromAxisAngle(new Vector3(0, 1, 0), 0.005));
  me.axes();
  weapons(DT);
  assert.equal(me.spot, spot);
  assert.ok(S.lockT > t0, 'the lock keeps building');
  assert.ok(spot.pos.distanceTo(was) > 0.1 && spot.pos.distanceTo(was) < 5, 'moved a little');
  // A big swing starts a new spot and resets the lock.
  me.q.multiply(new Quaternion1().setFromAxisAngle(new Vector3(0, 1, 0), 0.3));
  me.axes();
  weapons(DT);
  assert.ok(S.lockT <= DT * 2);
  assert.ok(me.spot.pos.distanceTo(was) > 300);
  // Locked, it drops at a copy of the spot that stays where it was painted.
  run(1.2);
  assert.equal(me.lock, 2);
  press('KeyF');
  assert.equal(S.msls.length, 1);
  const m = S.msls[0];
  assert.ok(m.tgt && m.tgt.spot && m.tgt !== me.spot);
  assert.ok(m.tgt.pos.distanceTo(me.spot.pos) < 1);
});

test('Digit5 and Backquote step the store in the air, show its name 1.6 s and snap; not on the ground', () => {
  const me = sky({ body: 'ironback' });
  const ids = () => me.arms.main.arm.id;
  assert.equal(ids(), 'sledge');
  press(NEXT);
  assert.equal(ids(), 'icicle');
  assert.ok(Math.abs(S.armT - 1.6) < 1e-9);
  press(PREV);
  press(PREV);
  assert.equal(ids(), 'keystone');
  run(1);
  assert.ok(S.armT > 0.5 && S.armT < 0.7);
  run(1);
  assert.equal(S.armT, 0);
  me.gs = 'park';
  press(NEXT);
  assert.equal(ids(), 'keystone', 'on the ground the keys do nothing');
  assert.equal(me.gun, false);
});

test('radio: out of missiles, guns empty and Winchester, each with its key', () => {
  const me = sky();
  me.arms.groups[0].left = 0;
  press('KeyF');
  const out = W.heard().find((c) => c.text === "You're out of missiles.");
  assert.ok(out && out.key === 'nomsl' && out.who === 'Skarvel Two');
  me.arms.gun.left = 3;
  key.Space = true;
  run(0.2);
  delete key.Space;
  W.heard();
  assert.ok(W.calls.some((c) => c.text === 'Guns empty.' && c.who === 'Skarvel One'));
  const win = W.calls.find((c) => c.key === 'win');
  assert.ok(win && !!win.pri && win.who === 'Overlord');
  assert.ok(/^Skarvel One, Overlord\.\|You're (out of weapons|Winchester)/.test(win.text));
});

test('the gun fires while Space is held, at the cannon\'s rate; the decoy button throws flares', () => {
  const me = sky();
  key.Space = true;
  run(0.5);
  delete key.Space;
  assert.ok(Math.abs(S.bullets.length - 50) <= 2, `${S.bullets.length} rounds`);
  assert.equal(me.gun, true);
  weapons(DT);
  assert.equal(me.gun, false);
  press('KeyE');
  press('KeyX');
  assert.equal(S.flares.length, 8);
  assert.equal(me.arms.decoys[0].left, 10);
});

test('the hail locks up to four, the selected target first, and its salvo shares them', () => {
  const me = sky({ body: 'nimbus' });
  assert.equal(me.arms.main.arm.id, 'hail');
  const list = [foe(0, -1500), foe(200, -1000), foe(-200, -1200), foe(100, -1800), foe(-150, -2000)];
  weapons(DT);
  S.target = list[4];
  run(0.3);
  assert.equal(me.locks.length, 4);
  assert.equal(me.locks[0].p, list[4], 'the selected one first');
  assert.deepEqual(me.locks.slice(1).map((l) => l.p), [list[1], list[2], list[0]], 'then by distance');
  assert.equal(me.lock, 1);
  run(0.6);
  assert.equal(me.lock, 2);
  assert.ok(me.locks.every((l) => l.k === 1));
  press('KeyF');
  for (let i = 0; i < 40; i++) { me.arms.run(DT); }
  const by = new Map();
  for (const m of S.msls) by.set(m.tgt, (by.get(m.tgt) || 0) + 1);
  assert.equal(S.msls.length, 8);
  assert.deepEqual([...by.values()], [2, 2, 2, 2]);
  assert.ok(!by.has(list[3]), 'the fifth was never locked');
  me.arms.main.left = 0;
  weapons(DT);
  assert.equal(me.locks.length, 0, 'without rounds no locks');
});

test('leadPoint: a straight round meets crossing, climbing and receding targets within 1 m', () => {
  const shooter = (sp) => ({ pos: new Vector3(0, 2000, 0), vel: new Vector3(0, 0, -230), arms: { gun: { arm: { round: { speed: sp } } } } });
  const cases = [
    ['crossing', new Vector3(0, 2000, -900), new Vector3(240, 0, 0)],
    ['climbing', new Vector3(300, 2100, -700), new Vector3(0, 180, -120)],
    ['receding', new Vector3(-100, 1950, -1100), new Vector3(20, -10, -300)],
  ];
  for (const sp of [1050]) {
    for (const [name, pos, vel] of cases) {
      const a = shooter(sp), b = { pos, vel };
      const L = leadPoint(a, b, new Vector3());
      // The round leaves along the aim at its speed on top of the shooter's velocity.
      const dir = L.clone().sub(a.pos).normalize();
      const rv = dir.multiplyScalar(sp).add(a.vel).sub(b.vel);
      const rel = b.pos.clone().sub(a.pos);
      const t = rel.dot(rv) / rv.lengthSq();
      const miss = rel.sub(rv.multiplyScalar(t)).length();
      assert.ok(miss < 1, `${name} at ${sp} m/s: missed by ${miss.toFixed(2)} m`);
    }
  }
  const b = { pos: new Vector3(0, 2000, -1000), vel: new Vector3(100, 0, 0) };
  const none = leadPoint({ pos: new Vector3(0, 2000, 0), vel: new Vector3() }, b, new Vector3());
  assert.ok(Math.abs(none.x - 100 * 1000 / BV) < 5, 'no gun: the assumed round speed');
  const beam = leadPoint({ pos: new Vector3(0, 2000, 0), vel: new Vector3(), arms: { gun: { arm: {} } } }, b, new Vector3());
  assert.ok(Math.abs(beam.x - 1) < 0.01, 'a beam arrives all but at once');
  const bad = leadPoint({ pos: new Vector3(0, 2000, 0), vel: new Vector3(), arms: { gun: { arm: { round: { speed: 0 } } } } }, b, new Vector3());
  assert.ok(Number.isFinite(bad.x) && Math.abs(bad.x - none.x) < 1e-9, 'a round speed of 0 counts as the assumed speed');
});

test('debris: pieces fall and go below the ground at once; big ones tumble and leave the scene; the list is capped', () => {
  sky({ height: W.flat(500) });
  const scene = new Object3D();
  const o = new Object3D();
  scene.add(o);
  o.position.set(0, 1800, 0);
  S.debris.push({ o, v: new Vector3(0, 0, 0), w: new Vector3(2, 0, 3), t: 0, big: true });
  S.debris.push({ p: new Vector3(0, 499, 0), v: new Vector3(), t: 0, sm: 0, life: 3 });
  S.debris.push({ p: new Vector3(0, 1500, 0), v: new Vector3(50, 0, 0), t: 0, sm: 0, life: 3 });
  projectiles(DT);
  assert.equal(S.debris.length, 2, 'the piece under the ground went');
  for (let i = 0; i < 60; i++) projectiles(DT);
  assert.ok(o.position.y < 1800 - 4 && o.rotation.x > 1.9, 'the big piece fell and tumbled');
  assert.ok(S.debris[1].p.x > 40 && S.debris[1].p.x < 50, 'drag slows it');
  for (let i = 0; i < 14 * 60; i++) projectiles(DT);
  assert.equal(S.debris.length, 0);
  assert.equal(o.parent, null, 'the big piece left the scene');
  for (let i = 0; i < MAX_DEBRIS + 20; i++) S.debris.push({ p: new Vector3(0, 1500, 0), v: new Vector3(), t: 0, sm: 0, life: 3, n: i });
  projectiles(DT);
  assert.equal(S.debris.length, MAX_DEBRIS);
  assert.equal(S.debris[0].n, 20, 'the oldest went first');
});

test('crash and slide: the wreck is hidden and gone; the slide is the avalanche object\'s, quiet for a crash', () => {
  const me = sky();
  const e = foe(0, -3000);
  const started = [];
  const trig = W.av.trigger;
  W.av.trigger = (x, z, by, climb) => { started.push([Math.round(x), Math.round(z), by, climb]); return {}; };
  try {
    crash(e);
    assert.equal(e.gone, true);
    assert.equal(e.J.root.visible, false);
    crash(e);
    assert.equal(started.length, 1, 'one crash, one try');
    assert.deepEqual(started[0], [0, -3000, e.id, 260]);
    assert.ok(!W.heard().some((c) => /Avalanche|face loose/.test(c.text)), 'nobody announces a crash\'s slide');
    assert.equal(slide(new Vector3(10, 600, 20), me, false, 120), true);
    assert.deepEqual(started[1], [10, 20, 'me', 120]);
    assert.ok(W.heard().some((c) => c.who === 'Overlord' && !!c.pri && /Avalanche|face loose/.test(c.text)));
  } finally {
    W.av.trigger = trig;
  }
  assert.equal(slide(new Vector3(0, 600, 0), me), false, 'the stand-in slope never goes');
});

test('services: turret rounds, free decoys and launches fall back soundly', () => {
  const me = sky();
  assert.equal(shootFrom(new Vector3(0, 600, 0), new Vector3(0, 0, 0), null, 5), null, 'no aim, no round');
  const b = shootFrom(new Vector3(0, 600, 0), new Vector3(0, 1, 0), null, 5, 0, 900);
  assert.ok(b && b.tr && b.vy === 900 && b.dmg === 5);
  const turret = new Prop({ pos: new Vector3(0, 600, -500) });
  dropFlares(turret, 'cannon');
  assert.equal(S.flares.length, 4, 'a non-decoy throws flares');
  const m = fireMissile({ id: 't', foe: true, pos: new Vector3(0, 600, 0), vel: new Vector3(), f: new Vector3(0, 1, 0), u: new Vector3(0, 0, 1), sp: 0, J: null }, me, 'cannon');
  assert.ok(m && m.arm.id === 'heat' && m.tgt === me, 'a non-store launches the heat seeker');
  assert.equal(shootGun({ pos: new Vector3() }), null, 'no gun, no round');
  const before = me.arms.groups[0].left;
  fireMissile(me, null, 'heat');
  assert.equal(me.arms.groups[0].left, before - 1, 'from its own rack when it carries one');
});
