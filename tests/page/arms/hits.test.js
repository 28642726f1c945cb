// Every weapon a jet carries into the air, fired the way a player would at a target
// that does not evade, from the firing range's default distance: it must hit within
// its life, and the hit must be credited with the right kind of damage and weapon.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Vector3 } from 'three';
import * as F from './fixture.js';
import { launch, addBullet } from '../../../page/scripts/arms/sim.js';
import { MOTORS } from '../../../page/scripts/arms/motor.js';
import { fit } from '../../../page/scripts/arms/index.js';
import { addProp } from '../../../page/scripts/sim/props.js';
import { rnd, setRandom, seeded } from '../../../page/scripts/core/math.js';

const { S } = F;
const G = 9.81;

// The range's default distance for a weapon.
function dist(a) {
  if (a.kind === 'gun') return 600;
  if (a.kind === 'rocket') return 1000;
  if (a.seek && a.seek.range > 6000 && a.kind !== 'drone') return 5000;
  return 1500;
}

// The player at 4300 m flying north at 250 m/s, an enemy jet straight ahead (or behind).
function air(a, { behind = false } = {}) {
  F.fresh({ height: F.flat(600) });
  const me = F.steady(F.addMe({ x: 9000, y: 4300, z: 14000, h: 0, sp: 250 }));
  const d = dist(a);
  const t = F.steady(F.add({ foe: true, x: 9000, y: 4300, z: 14000 + (behind ? d : -d), h: 0, sp: 250 }));
  t.hp = 100;
  return { me, t, log: F.logHits(t) };
}

// The player 700 m above flat ground, a building 1500 m beyond the default distance.
function ground(a) {
  F.fresh({ height: F.flat(600) });
  const me = F.steady(F.addMe({ x: 9000, y: 1300, z: 14000, h: 0, sp: 250 }));
  const d = dist(a) + 1500;
  const t = addProp({ id: 'range1', name: 'Range', pos: new Vector3(9000, 606, 14000 - d), r: 12, hp: 300 });
  // A store with a motor of its own is dived at its target: it flies far along its nose.
  if (a.motor && a.motor.type === 'late') {
    const dir = new Vector3().subVectors(t.pos, me.pos).normalize();
    me.q.setFromUnitVectors(new Vector3(0, 0, -1), dir);
    me.axes();
    me.vel.copy(dir).multiplyScalar(me.sp);
  }
  return { me, t, log: F.logHits(t) };
}

// Where a store released now comes down (no guidance): the flight's own motor, droop
// and rack-clearing drop, stepped until it passes below height y.
function landing(a, me, y, dt = 1 / 60) {
  const M = a.motor || {};
  const m = { t: 0, sp: 0, on: 0, free: false, n: 0, pos: me.pos.clone().addScaledVector(me.u, -1.5), f: me.f.clone(), v: new Vector3() };
  m.v.copy(me.vel).addScaledVector(me.u, -(M.push ?? 7));
  m.sp = m.v.length();
  const motor = MOTORS[M.type || 'boost'];
  for (let i = 0; i < 6000 && m.pos.y > y; i++) {
    m.t += dt;
    motor(m, dt, M);
    if (!m.free) {
      if (M.droop) { m.f.y -= M.droop * dt / Math.max(m.sp, 60); m.f.normalize(); }
      m.v.copy(m.f).multiplyScalar(m.sp);
      if (m.t < 0.3) m.v.y -= M.drop ?? 6;
    }
    m.pos.addScaledVector(m.v, dt);
  }
  return m.pos;
}

// The gun's aim: the target's lead for the round's flight, lifted for its fall.
function gunAim(a, me, t, out) {
  const sp = a.round.speed;
  const r = new Vector3().subVectors(t.pos, me.pos), w = new Vector3().subVectors(t.vel, me.vel);
  let go = r.length() / sp;
  for (let k = 0; k < 4; k++) go = new Vector3().copy(r).addScaledVector(w, go).length() / sp;
  return out.copy(r).addScaledVector(w, go).setY(r.y + w.y * go + 0.5 * (a.round.gravity ?? G) * go * go).normalize();
}

// Fires the weapon as a player would, tick by tick, until the target is hit or the
// weapon's time is up; returns the hit log and the munitions fired.
function fire(a, o = {}) {
  const dt = o.dt || 1 / 60;
  const kind = a.kind;
  const scene = kind === 'bomb' ? ground(a) : air(a, { behind: kind === 'mine' });
  const { me, t, log } = scene;
  const fired = [];
  const life = (a.seek && a.seek.life) || (a.round && a.round.life) || 11;
  let next = 0, left = kind === 'gun' ? Infinity : a.fire && a.fire.salvo ? a.fire.salvo : kind === 'rocket' ? a.load : 1;
  const dir = new Vector3();
  for (let i = 0; i < Math.ceil((life + 20) / dt) && !log.length; i++) {
    const now = i * dt;
    if (left > 0 && now >= next) {
      if (kind === 'gun') {
        gunAim(a, me, t, dir);
        const s = a.fire.spread || 0;
        dir.x += rnd(s); dir.y += rnd(s); dir.z += rnd(s);
        dir.normalize();
        const v = dir.multiplyScalar(a.round.speed).add(me.vel);
        const p = me.pos.clone().addScaledVector(me.f, 4);
        addBullet(p.x, p.y, p.z, v.x, v.y, v.z, false, (S.shotN++ % (a.round.tracer || 4)) === 0, a.round.dmg, me, a);
        next += 1 / a.fire.rate;
      } else if (kind === 'bomb' && !(a.seek && a.seek.type === 'laser')) {
        const at = landing(a, me, t.pos.y);
        const miss = Math.hypot(at.x - t.pos.x, at.z - t.pos.z);
        if (miss < 45) { fired.push(launch(a, me, null)); left = 0; }
      } else if (kind === 'rocket' && !(a.seek && a.seek.type)) {
        // Unguided rockets lead by their flight time at 0.82 of top speed and aim above for the droop.
        const d = me.pos.distanceTo(t.pos);
        const go = d / (0.82 * a.motor.vmax);
        const aim = t.pos.clone().addScaledVector(t.vel, go).sub(me.pos);
        aim.y += 0.5 * (a.motor.droop || 0) * (d / 700) ** 2;
        fired.push(launch(a, me, null, { dir: aim.normalize(), n: fired.length }));
        left--; next = now + 1 / (a.fire.rate || 8);
      } else {
        fired.push(launch(a, me, kind === 'mine' ? null : t, { n: fired.length }));
        left--; next = now + (a.fire && a.fire.gap ? a.fire.gap : 0.08);
      }
    }
    F.tick(dt);
  }
  return { log, fired, me, t };
}

const CARRIED = [
  // weapon, kinds the hit may be, weapon the hit is credited to (default itself)
  ['cannon', ['gun']],
  ['hammer', ['gun', 'blast']],
  ['hornet', ['gun']],
  ['heat', ['missile']],
  ['longshot', ['missile', 'blast']],
  ['whiplash', ['missile']],
  ['hail', ['missile', 'blast']],
  ['blackout', ['emp']],
  ['icicle', ['blast']],
  ['thunder', ['blast']],
  ['keystone', ['blast']],
  ['sledge', ['blast']],
  ['scatter', ['gun', 'blast'], 'bomblet'],
  ['whiteout', ['blast']],
  ['lurker', ['blast']],
  ['hound', ['gun', 'missile']],
];

for (const [id, kinds, credit = id] of CARRIED) {
  test(`${id} fired from the range's distance hits a target that does not evade`, () => {
    const a = F.arm(id);
    assert.equal(a.id, id, 'the definition is in play');
    const { log, fired } = fire(a);
    assert.ok(log.length > 0, `${id} never hit`);
    const h = log[0];
    assert.ok(kinds.includes(h.how), `${id} hit as "${h.how}"`);
    assert.equal(h.id, credit, `${id} credited to ${h.id}`);
    assert.ok(h.d > 0, 'it did damage');
    if (fired.length) {
      const life = a.seek && a.seek.life !== undefined ? a.seek.life : 11;
      assert.ok(h.t <= life + 1, `hit after ${h.t} s, life ${life}`);
      if (credit !== id) assert.ok(fired.some((m) => m.id === h.mid), 'the split rounds name their munition');
    }
  });
}

test('guns hit alike at steps of 1/60 and 1/45 s', () => {
  for (const id of ['cannon', 'hammer', 'hornet']) {
    for (const dt of [1 / 60, 1 / 45]) {
      setRandom(seeded(7));
      const { log } = fire(F.arm(id), { dt });
      assert.ok(log.length > 0, `${id} at dt ${dt.toFixed(4)}`);
    }
  }
});

test('the beam and the rail gun, fired from the rack, hit a target that does not evade', () => {
  const rows = [
    // weapon, default distance, kind of the hit
    ['sunlance', 900, 'beam'],
    ['skewer', 1500, 'gun'],
  ];
  for (const [id, d, how] of rows) {
    F.fresh({ height: F.flat(600) });
    const me = F.steady(F.addMe({ x: 9000, y: 4300, z: 14000, h: 0, sp: 250 }));
    const t = F.steady(F.add({ foe: true, x: 9000, y: 4300, z: 14000 - d, h: 0, sp: 250 }));
    const log = F.logHits(t);
    const rack = fit(me, { gun: id }, true);
    // The beam is held on; the rail is held until charged and let go.
    let held = true;
    for (let i = 0; i < 600 && !log.length; i++) {
      if (held) { rack.fire('gun', t, 1 / 60); if (id === 'skewer' && rack.gun.charge >= 1) held = false; }
      rack.run(1 / 60);
      F.tick();
    }
    assert.ok(log.length > 0, `${id} never hit`);
    assert.equal(log[0].how, how);
    assert.equal(log[0].id, id);
  }
});
