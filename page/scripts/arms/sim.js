// Everything in the air that is not a jet: munitions (missiles, rockets, bombs, drones,
// mines) flown through motor, seeker, guidance, fuse, move, trail and warhead; gun
// rounds, shells and bomblets; thrown and towed decoys and how they fool a missile;
// the copies of squad friends' munitions this page only shows; and what happens when
// a munition goes off. Every step of these runs each simulation step: rounds and
// decoys reuse their records, and scratch objects live at module level.
import { CylinderGeometry, Mesh, MeshStandardMaterial, Vector3 } from 'three';
import { S, net, rem, rec } from '../core/state.js';
import { emit } from '../core/plug.js';
import { clamp, near, pick, random, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { SUN } from '../render/gl.js';
import { up, boom } from '../sim/plane.js';
import { touches } from '../sim/props.js';
import { slide } from '../sim/weapons.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';
import { arm, armIndex } from './index.js';
import { from } from './table.js';
import { MOTORS, DROPPED } from './motor.js';
import { SEEKERS } from './seek.js';
import { GUIDES, BLIND, intercept } from './guide.js';
import { FUSES, PATTERNS, fuse, foesOf, worth, strike, splash, stun, ignite, other, sideOf, sideName } from './warhead.js';
import {
  fx, trail, endTrail, ageTrails, flame, setFlame, freeFlame, blowUp, impact as drawImpact, canopy, surface,
} from './look.js';
import { play } from './sound.js';
import { build } from './kit.js';

export { intercept, MOTORS, SEEKERS, GUIDES, FUSES, PATTERNS };

// Caps: the oldest goes first when a list is full.
export const MAX_MSLS = 70;
export const MAX_ROUNDS = 3000;
export const MAX_DECOYS = 96;
export const MAX_REMOTE_EACH = 26;
export const MAX_REMOTE = 4 * MAX_REMOTE_EACH;

const NONE = Object.freeze({});
const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const pickD = (v) => (Array.isArray(v) ? v[S.diff] ?? v[1] ?? v[0] : v);
const nameOf = (v) => (Array.isArray(v) ? v[0] : v);
const NEG_Z = Object.freeze(new Vector3(0, 0, -1));
const UP = Object.freeze(new Vector3(0, 1, 0));
const ZERO = Object.freeze(new Vector3());

// Standard heat-seeker turn rates, rad/s, by side (easy, normal, hard).
export const HEAT_TURN = Object.freeze({ me: [1.5, 1.25, 1], wing: 0.85, foe: [0.42, 0.55, 0.72] });

export { sideName as side };

// Scratch, used within one call only.
const _v = new Vector3();
const _w = new Vector3();
const _p = new Vector3();
const _q = new Vector3();
const _want = new Vector3();
const _old = new Vector3();
const INFO = { id: null, dir: new Vector3(), at: new Vector3(), mid: null };

let stepDt = 1 / 60;

// ---------------------------------------------------------------------------------------
// Small answers other Parts ask.

export function turnOf(a, o) {
  const K = (a && a.seek) || NONE;
  const s = sideName(o);
  const t = K.turn;
  if (t && typeof t === 'object' && !Array.isArray(t)) return num(+pickD(t[s] !== undefined ? t[s] : t.me), 0);
  return num(+pickD(HEAT_TURN[s]), 1) * num(+pickD(t === undefined ? 1 : t), 1);
}

export function seeker(a) {
  const K = (a && a.seek) || NONE;
  return from(SEEKERS, K.type, 'none') || SEEKERS.none;
}

export function shine(a, T) {
  const type = nameOf(a && a.seek && a.seek.type);
  const sig = T && T.sig;
  let v = 1;
  if (sig && type === 'heat') v = num(sig.heat, 1);
  else if (sig && (type === 'radar' || type === 'jam')) v = num(sig.radar, 1);
  return clamp(v, 0.35, 1.8);
}

// A decoy point 40 km from the munition toward the sun; the munition keeps its own.
export function sunSpot(m) {
  const d = m.sun || (m.sun = { p: new Vector3(), own: true });
  d.p.copy(m.pos).addScaledVector(SUN, 40000);
  return d;
}

const upT = (T) => !!T && (T.prop || T.spot ? T.alive !== false : up(T));

export function nearestFoe(m, range, cone = -1) {
  let best = null, bd = range * range;
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (!up(p) || !other(p, m.o)) continue;
    _v.subVectors(p.pos, m.pos);
    const d2 = _v.lengthSq();
    if (!(d2 < bd)) continue;
    if (cone > -1 && d2 > 0 && _v.dot(m.f) / Math.sqrt(d2) < cone) continue;
    best = p; bd = d2;
  }
  return best;
}

// How far a shot can reach: its own module, since the HUD's launch zones read it too.
export { reach } from './hud-reach.js';

const MISSILE_LINES = ['Missile! Break and flare!', 'Missile inbound! Flares, flares!', 'Break right! Missile in the air!'];

export function warn(a) {
  const w = (a && a.hud && a.hud.warn) || 'missile';
  if (w === 'none') return;
  const text = w === 'radar' || w === 'emp' ? MISSILE_LINES[2] : pick(MISSILE_LINES);
  call('Skarvel Two', text, { pri: 1, key: 'mi', gap: 5 });
}

// ---------------------------------------------------------------------------------------
// Launch and flight.

const shadeOf = (o) => (o && (o.shade || (o.J && o.J.shade))) || undefined;

function addMesh(a, shade) {
  let mesh = null;
  try {
    mesh = build(a, shade);
  } catch (e) {
    mesh = null;
  }
  if (mesh && S.scene && typeof S.scene.add === 'function') S.scene.add(mesh);
  return mesh;
}

// What a definition's own steps may call.
export const api = {
  fx, SEEKERS, arm, armIndex, launch, bang, splash, strike, ignite, split, nearestFoe, surface, play,
  impact: (name, p, v, surf) => drawImpact(fx, name, p, v, surf),
};

function newMunition(a, o, tgt, n) {
  return {
    id: '', arm: a, o, tgt, n, pos: new Vector3(), v: new Vector3(), f: new Vector3(0, 0, -1), sp: 0, t: 0,
    see: 0, on: 0, free: false, mesh: null, pl: null, chute: null, decoy: null, again: null, lost: 0, notch: 0,
    scan: 0, wake: undefined, home: null, slow: 1, shots: 0, gt: 0, rb: null, shy: null, told: false,
    sun: null, spot: null, glow: null,
  };
}

export function launch(a, o, tgt = null, opt = NONE) {
  const K = a.seek || NONE, M = a.motor || NONE, L = a.look || NONE;
  const m = newMunition(a, o, K.watch ? null : tgt, num(opt.n, 0));
  m.id = (net.on && net.id ? String(net.id).slice(0, 5) : 'x') + S.mid++;
  const ou = (o && o.u) || UP;
  // 1. Where and which way.
  if (opt.at) m.pos.copy(opt.at);
  else m.pos.copy(o.pos).addScaledVector(ou, -1.5);
  m.f.copy(opt.dir || (o && o.f) || NEG_Z);
  if (!(m.f.lengthSq() > 1e-12)) m.f.copy(NEG_Z);
  m.f.normalize();
  m.sp = Math.max(num(o && o.sp, 0) + 25, 90);
  // 2. Aiming error.
  const spread = num(opt.spread !== undefined ? opt.spread : a.fire && a.fire.spread, 0);
  if (spread) {
    m.f.x += rnd(spread); m.f.y += rnd(spread); m.f.z += rnd(spread);
    m.f.normalize();
  }
  // 3. Stores that fall leave with the shooter's own motion, pushed off the rack.
  const type = typeof M.type === 'string' ? M.type : 'boost';
  if (DROPPED.includes(type)) {
    if (o && o.vel) m.v.copy(o.vel); else m.v.copy(m.f).multiplyScalar(m.sp);
    m.v.addScaledVector(ou, -num(M.push, 7));
    m.sp = m.v.length();
  } else m.v.copy(m.f).multiplyScalar(m.sp);
  if (a.gun) m.shots = Math.max(0, Math.floor(num(a.gun.n, 0)));
  // 4. Model, plume, canopy.
  m.mesh = addMesh(a, shadeOf(o));
  if (L.flame) m.pl = flame(S.fxs || S.scene, L.flame);
  if (a.chute) m.chute = canopy(m.mesh, a);
  if (L.flash) m.glow = { life: 0.045, s0: 3.2, s1: 3.6, heat: 0, c: L.tint || undefined };
  place(m, 0);
  if (a.steps && typeof a.steps.launch === 'function') a.steps.launch(m, 0, api);
  // 5. The list is capped: the oldest goes without a bang.
  S.msls.push(m);
  while (S.msls.length > MAX_MSLS) drop(S.msls.shift());
  // 6.
  emit('missile', m);
  if (!opt.quiet && a.sound && a.sound.fire) play(a.sound.fire, m.pos);
  if (tgt && tgt === S.me && !K.watch) warn(a);
  return m;
}

export function drop(m) {
  if (!m) return;
  if (m.mesh && m.mesh.parent) m.mesh.parent.remove(m.mesh);
  if (m.pl) freeFlame(m.pl);
  if (m.chute && m.chute.parent) m.chute.parent.remove(m.chute);
  endTrail(m, false);
  m.mesh = null; m.pl = null; m.chute = null;
}

// Mesh, pose, canopy and plume follow the munition.
function place(m, dt) {
  const g = m.mesh;
  if (g) {
    g.position.copy(m.pos);
    g.quaternion.setFromUnitVectors(NEG_Z, m.f);
    if (typeof m.arm.pose === 'function') m.arm.pose(g, m.t, dt);
  }
  if (m.chute && m.chute.scale) m.chute.scale.setScalar(clamp((m.t - 0.4) / 0.5, 0.01, 1));
  if (m.pl) setFlame(m.pl, m, m.on);
}

// The seeker stage: answers the target the munition still has (or null) and leaves
// its aim point in _aim (hasAim false when there is none).
const _aim = new Vector3();
let hasAim = false;
const CALLS = Object.freeze({ CLOUD: 'Missile lost you in the cloud!', RIDGE: "It hit the ridge, you're clear!", SUN: "It's chasing the sun!" });

function ownPoint(m, p) {
  const d = m.spot || (m.spot = { p: new Vector3(), own: true });
  d.p.copy(p);
  return d;
}

function sense(m, dt, a, K) {
  const F = K.fooledBy || NONE;
  const S_ = seeker(a);
  const law = nameOf(K.guide);
  // 1. Self-targeting weapons look round every 0.2 s.
  if (K.watch || law === 'hunt') {
    m.scan -= dt;
    if (m.scan <= 0) {
      m.scan = m.scan < -0.2 ? 0.2 : m.scan + 0.2;
      const range = num(K.range, 0);
      if (K.watch && m.wake === undefined) {
        if (m.t > num(K.arm, 1)) {
          const p = nearestFoe(m, range, -1);
          if (p && S_.look(m.pos, p.pos, F) === '') {
            m.tgt = p;
            m.wake = m.t;
            m.sp = 60;
            m.f.subVectors(p.pos, m.pos);
            if (m.f.lengthSq() > 0) m.f.normalize(); else m.f.copy(NEG_Z);
            if (m.chute && m.chute.parent) m.chute.parent.remove(m.chute);
            m.chute = null;
            if (a.sound && a.sound.wake) play(a.sound.wake, m.pos);
            if (p === S.me) warn(a);
          }
        }
      } else if (law === 'hunt') {
        const T = m.tgt;
        if (!upT(T) || T.pos.distanceTo(m.pos) > range) {
          m.tgt = nearestFoe(m, range, -1);
          if (m.tgt && m.tgt === S.me && T !== S.me) warn(a);
        }
      }
    }
  }
  // 2. A target counts only while it is alive and not on the ground.
  let T = m.tgt;
  if (T && (T.alive === false || T.gs || !T.pos)) { m.tgt = T = null; }
  if (K.watch && m.wake === undefined) { hasAim = false; return null; }
  // 3. Every 0.2 s the seeker is asked whether it still has the target.
  m.see -= dt;
  const check = m.see <= 0;
  // Every 0.2 s on average, whatever the step.
  if (check) m.see = m.see < -0.2 ? 0.2 : m.see + 0.2;
  const type = nameOf(K.type);
  if (T && check && m.t > 0.5 && (type === 'laser' || m.pos.distanceTo(T.pos) > 260)) {
    const why = S_.keep(m, T, F);
    if (why) {
      if (T === S.me && CALLS[why]) call('Skarvel Two', CALLS[why], { pri: 1 });
      if (why === 'SUN') m.decoy = sunSpot(m);
      else if (type === 'laser') m.decoy = ownPoint(m, T.pos);
      const again = num(K.reacquire, 0);
      if (again > 0) {
        const g = m.again || (m.again = { T: null, t: 0 });
        g.T = T; g.t = again;
      }
      m.lost = 0; m.notch = 0;
      m.tgt = T = null;
    }
  }
  // 4. A second look at a lost target.
  if (!T && !m.decoy && m.again && m.again.T) {
    const g = m.again;
    g.t -= dt;
    if (g.t <= 0 || g.T.alive === false) g.T = null;
    else if (check) {
      _v.subVectors(g.T.pos, m.pos);
      const l = _v.length();
      if (l > 0) {
        _v.multiplyScalar(1 / l);
        const along = g.T.vel ? Math.abs(g.T.vel.dot(_v)) : 0;
        if (_v.dot(m.f) > 0.75 && along > 85 && S_.look(m.pos, g.T.pos, F) === '') {
          m.tgt = T = g.T;
          g.T = null;
        }
      }
    }
  }
  if (T) { _aim.copy(T.pos); hasAim = true; }
  else if (m.decoy && m.decoy.p) { _aim.copy(m.decoy.p); hasAim = true; }
  else hasAim = false;
  return T;
}

// A drone's own gun.
function droneGun(m, a, dt) {
  const G = a.gun, T = m.tgt;
  m.gt -= dt;
  if (m.gt > 0 || !(m.shots > 0) || !T || !T.pos) return;
  _v.subVectors(T.pos, m.pos);
  const d = _v.length();
  if (d > num(G.range, 0) || !(d > 0) || _v.dot(m.f) / d < num(G.cone, 1)) return;
  m.gt = num(G.every, 0.1);
  m.shots--;
  if (T.vel) _v.addScaledVector(T.vel, d / 900);
  _v.normalize();
  const s = num(G.spread, 0);
  _v.x += rnd(s); _v.y += rnd(s); _v.z += rnd(s);
  _v.normalize().multiplyScalar(900);
  addBullet(m.pos.x, m.pos.y, m.pos.z, _v.x, _v.y, _v.z, sideOf(m.o), m.shots % 3 === 0, worth(G.dmg, m.o), m.o, a, m.id);
  if (a.sound && a.sound.far && !(S.time - S.foeGunT < 0.16)) {
    S.foeGunT = S.time;
    play(a.sound.far, m.pos);
  }
}

// Closest approach over the coming step of a point moving at (vx, vy, vz) relative to
// a plane at pos with velocity vel; a point at rest relative to it is measured where it is.
function closest(pos, vel, x, y, z, vx, vy, vz, dt) {
  const dx = (vx - (vel ? vel.x : 0)) * dt, dy = (vy - (vel ? vel.y : 0)) * dt, dz = (vz - (vel ? vel.z : 0)) * dt;
  const ox = pos.x - x, oy = pos.y - y, oz = pos.z - z;
  const ll = dx * dx + dy * dy + dz * dz;
  let t = ll > 1e-12 ? (ox * dx + oy * dy + oz * dz) / ll : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const ex = ox - dx * t, ey = oy - dy * t, ez = oz - dz * t;
  return Math.sqrt(ex * ex + ey * ey + ez * ez);
}

export function segDist(p, b, dt) {
  return closest(p.pos, p.vel, b.x, b.y, b.z, b.vx, b.vy, b.vz, dt);
}

export function fly(m, dt) {
  const a = m.arm, K = a.seek || NONE, W = a.warhead || NONE, M = a.motor || NONE, L = a.look || NONE;
  const steps = a.steps || NONE;
  const enemy = !!(m.o && m.o.foe);
  stepDt = dt;
  // 1, 2, 3.
  m.t += dt;
  const motor = typeof M.type === 'function' ? M.type : from(MOTORS, M.type, 'boost');
  motor(m, dt, M);
  if (typeof steps.fly === 'function') steps.fly(m, dt, api);
  // 4, 5.
  let T = sense(m, dt, a, K);
  let done = m.t > num(K.life, 11);
  let victim = null, ground = false, sat = false;
  // 6. Guidance.
  const law = nameOf(K.guide);
  const guided = (hasAim || BLIND.includes(law)) && !m.free && m.t > num(K.start, 0.28);
  if (guided) {
    const g = typeof steps.guide === 'function' ? steps.guide : from(GUIDES, K.guide, 'lead');
    if (g(m, hasAim ? _aim : null, T, dt, _want)) {
      const l = _want.length();
      if (l > 1e-9 && Number.isFinite(l)) {
        _want.multiplyScalar(1 / l);
        const ang = Math.acos(clamp(m.f.dot(_want), -1, 1));
        if (ang > num(K.gimbal, 1.25) && m.t > 0.8 && nameOf(K.type) !== 'command') {
          m.tgt = T = null; m.decoy = null; hasAim = false;
        } else if (ang > 1e-4) {
          const k = Math.min(1, (turnOf(a, m.o) * dt) / ang);
          _v.copy(m.f).lerp(_want, k);
          if (_v.lengthSq() > 1e-12) m.f.copy(_v.normalize());
        }
      }
    }
    // 7. A direct hit.
    if (!done && T && !T.spot) {
      let r = (enemy ? 11 : 15) + m.sp * dt;
      if (T.prop && K.ground) r += 0.4 * num(T.r, 0);
      if (m.pos.distanceTo(T.pos) < r) { done = true; m.pos.lerp(T.pos, 0.8); victim = T; }
    } else if (!done && !T && m.decoy && m.decoy.tow && m.decoy.p) {
      if (m.pos.distanceTo(m.decoy.p) < 12 + m.sp * dt) {
        done = true;
        sat = true;
        m.pos.copy(m.decoy.p);
        m.decoy.used = true;
      }
    }
  } else if (!m.free && M.droop) {
    // 8. Unguided, a store's nose droops.
    m.f.y -= num(M.droop, 0) * dt / Math.max(m.sp, 60);
    m.f.normalize();
  }
  // 9.
  if (!m.free) {
    m.v.copy(m.f).multiplyScalar(m.sp);
    if (m.t < 0.3 && m.wake === undefined) m.v.y -= num(M.drop, 6);
  }
  // 10. Rockets and bombs that pass close to a foe go off against it.
  if (!m.tgt && !victim && a.kind !== 'missile' && m.t > num(W.arm, 0.15)) {
    const lim = enemy ? 5 : 7.5;
    const foes = foesOf(m.o);
    for (let i = 0; i < foes.length; i++) {
      const p = foes[i];
      if (closest(p.pos, p.vel, m.pos.x, m.pos.y, m.pos.z, m.v.x, m.v.y, m.v.z, dt) < lim) victim = p;
    }
    const props = S.props;
    for (let i = 0; i < props.length; i++) {
      const p = props[i];
      if (p && p.alive && other(p, m.o) && touches(p, m, dt)) victim = p;
    }
    if (victim) done = true;
  }
  // 11, 12.
  if (!done && fuse(m)) done = true;
  if (a.gun && m.tgt) droneGun(m, a, dt);
  // 13, 14.
  _old.copy(m.pos);
  // A direct hit already sits where it struck.
  if (!victim && !sat) m.pos.addScaledVector(m.v, dt);
  const gh = groundH(m.pos.x, m.pos.z);
  if (m.pos.y < gh) {
    ground = true;
    done = true;
    if (num(K.life, 11) > 12 || m.sp > 400) m.pos.y = gh + 0.5;
  }
  // 15. Trail and glow.
  if (L.trail) trail(fx, m, L, m.mesh, _old, m.pos, 40, 1, dt);
  if (m.glow && m.on > 0.3) {
    const k = num(L.flame && L.flame.len, 2.6) / 2.6;
    m.glow.s0 = 3.2 * k; m.glow.s1 = 3.6 * k; m.glow.heat = num(L.flash, 0) * m.on;
    fx.P.add(m.pos.x - m.f.x * 1.6 * k, m.pos.y - m.f.y * 1.6 * k, m.pos.z - m.f.z * 1.6 * k,
      m.v.x, m.v.y, m.v.z, m.glow);
  }
  // 16.
  place(m, dt);
  // 17.
  if (done) {
    detonate(m, victim, ground);
    return true;
  }
  return false;
}

export function munitions(dt) {
  ageTrails(dt, S.msls);
  const l = S.msls;
  for (let i = l.length - 1; i >= 0; i--) {
    const m = l[i];
    // Anything in the list that is not a munition cannot fly: it goes without a bang.
    if (!m || !m.arm || !m.pos || !m.v || !m.f) { l.splice(i, 1); continue; }
    if (fly(m, dt)) {
      drop(m);
      // Its place may have moved if the step launched or pushed out others.
      let j = l[i] === m ? i : l.indexOf(m);
      if (j < 0) continue;
      for (; j < l.length - 1; j++) l[j] = l[j + 1];
      l.pop();
    }
  }
}

// ---------------------------------------------------------------------------------------
// Going off.

const LOUD = Object.freeze({ pop: 0.35, split: 0.3, flak: 0.5, ground: 0.7, bomb: 1.5, snow: 1, flakbig: 1.4, emp: 1 });
const LIGHT_EMP = Object.freeze({ k: 3.2, c: Object.freeze([0.4, 0.7, 1]), r: 160, life: 0.8 });

function camPoint() {
  if (S.cam && S.cam.position) return S.cam.position;
  return S.me ? S.me.pos : null;
}

export function bang(a, p, v, surf = 'air', quiet = false) {
  const L = (a && a.look) || NONE;
  const b = L.boom;
  const name = nameOf(b) || 'fireball';
  const size = Array.isArray(b) ? num(b[1], 1) : b ? 1 : 0.42;
  const vel = v || ZERO;
  if (name === 'fireball') { boom(p, vel, size); return; }
  blowUp(fx, name, p, vel, size, surf || 'air');
  const loud = LOUD[name] !== undefined ? LOUD[name] : 0.6;
  if (name === 'emp') emit('light', p, LIGHT_EMP);
  else emit('boom', p, size * loud);
  rec.event('fx', { p, v: vel, n: name, s: size, sf: surf || 'air' });
  if (!quiet) play((a && a.sound && a.sound.hit) || 'boom', p, size);
  const c = camPoint();
  if (c) {
    const s = clamp(1.3 * size * loud - p.distanceTo(c) / (260 + 200 * loud), 0, 1.6);
    if (s > S.shake) S.shake = s;
  }
}

const CLIMBS = [460, 260, 120, 0];
function tryClimbs(p, o) {
  for (let i = 0; i < CLIMBS.length; i++) if (slide(p, o, false, CLIMBS[i])) return true;
  return false;
}

export function snowfall(p, o, W) {
  const s = W && W.snow;
  if (s === 'shock') {
    const first = tryClimbs(p, o);
    _q.copy(p); _q.x += 260;
    if (!tryClimbs(_q, o)) { _q.x = p.x - 260; tryClimbs(_q, o); }
    if (!first && o && o === S.me) S.note = ['NO LOADED SNOW THERE', 2.5];
  } else if (typeof s === 'number' && s > 0 && (s >= 1 || random() < s)) slide(p, o, false);
}

export function split(m, s, show) {
  const R = arm(s && s.into);
  const n = clamp(Math.floor(num(s && s.n, 0)), 0, 400);
  const pattern = typeof s.pattern === 'function' ? s.pattern : from(PATTERNS, s.pattern, 'strip');
  const W = R.warhead;
  const dmg = show ? 0 : W && W.dmg !== undefined ? worth(W.dmg, m.o) : worth(R.round && R.round.dmg, m.o);
  for (let i = 0; i < n; i++) {
    pattern(m, i, n, _w);
    const b = addBullet(m.pos.x + rnd(2), m.pos.y + rnd(2), m.pos.z + rnd(2), _w.x, _w.y, _w.z,
      sideOf(m.o), true, dmg, m.o, R, m.id);
    b.show = !!show;
  }
}

export function detonate(m, victim, ground) {
  const a = m.arm, W = a.warhead || NONE, steps = a.steps || NONE;
  if (victim && typeof steps.hit === 'function') steps.hit(m, stepDt, api, victim);
  if (!victim && !ground && typeof steps.expire === 'function') steps.expire(m, stepDt, api);
  if (W.splits) {
    split(m, W.splits, false);
    _v.copy(m.v).multiplyScalar(0.25);
    bang(a, m.pos, _v, 'air');
    return;
  }
  const how = W.emp ? 'emp' : a.kind === 'missile' || a.kind === 'drone' ? 'missile' : 'blast';
  if (victim) {
    if (m.o && m.o === S.me) S.hitT = 0.3;
    INFO.id = a.id; INFO.dir.copy(m.f); INFO.at.copy(m.pos); INFO.mid = m.id;
    strike(victim, worth(W.dmg, m.o), m.o, how, INFO);
    if (W.fire && !victim.prop) ignite(victim, W.fire, m.o, a.id);
  }
  splash(m.pos, a, m.o, { how: W.emp ? 'emp' : 'blast', skip: victim, mid: m.id });
  const gh = groundH(m.pos.x, m.pos.z);
  const low = victim && victim.prop && m.pos.y - gh < 30;
  const surf = ground || low ? surface(m.pos.x, m.pos.z) : 'air';
  _v.copy(m.v).multiplyScalar(surf !== 'air' ? 0.1 : 0.25);
  bang(a, m.pos, _v, surf);
  if (ground) snowfall(m.pos, m.o, W);
}

export function clearMunitions() {
  for (const m of S.msls) drop(m);
  S.msls.length = 0;
  rem.forEach(dropRemote);
  rem.clear();
  owned.clear();
  for (const d of S.flares) endDecoy(d);
  S.flares.length = 0;
}

// ---------------------------------------------------------------------------------------
// Rounds.

const spareRounds = [];

// One round into S.bullets, reusing an ended record; when the list is full the oldest
// round makes room.
export function addBullet(x, y, z, vx, vy, vz, foe, tr, dmg, o, a, mid) {
  const l = S.bullets;
  let b;
  if (l.length >= MAX_ROUNDS) {
    let k = 0;
    for (let i = 1; i < l.length; i++) if (l[i].t > l[k].t) k = i;
    b = l[k];
  } else {
    b = spareRounds.pop() || { x: 0, y: 0, z: 0, vx: 0, vy: 0, vz: 0, t: 0, foe: false, tr: false, dmg: 0, o: null, a: null, mid: null, show: false };
    l.push(b);
  }
  b.x = x; b.y = y; b.z = z; b.vx = vx; b.vy = vy; b.vz = vz; b.t = 0;
  b.foe = foe || false; b.tr = !!tr; b.dmg = num(dmg, 0); b.o = o || null; b.a = a || null;
  b.mid = mid === undefined ? null : mid; b.show = false;
  return b;
}

const PUFF = Object.freeze({ life: 0.35, s0: 0.5, s1: 2.6, a: 0.7, alb: 0.3, heat: 18 });
const PUFF2 = Object.freeze({ life: 0.35, s0: 0.5, s1: 2.6, a: 0.7, alb: 0.3, heat: 0.9 });
const FOE_GUN = [0.6, 1, 1.5];
const OUR_GUN = [1.3, 1, 0.8];
const FOE_PROP = [0.6, 1, 1.4];
const OUR_HIT = [9, 7.5, 6];
const TR_US = [40, 13, 4];
const TR_FOE = [7, 22, 6];

const girth = (p) => clamp(num(p.craft && p.craft.size && p.craft.size.hit, 4.5) / 4.5, 0.6, 2.2);

function burst(b, R, skip) {
  _p.set(b.x, b.y, b.z);
  _v.set(b.vx * 0.03, b.vy * 0.03, b.vz * 0.03);
  bang(R, _p, _v, 'air');
  if (b.dmg > 0) splash(_p, R, b.o, { how: 'blast', skip, mid: b.mid });
}

function puffs(p) {
  const P = fx.P, v = p.vel || ZERO;
  for (let k = 0; k < 3; k++) {
    P.add(p.pos.x + rnd(2.5), p.pos.y + rnd(1), p.pos.z + rnd(2.5),
      v.x * 0.9 + rnd(9), v.y * 0.9 + rnd(9), v.z * 0.9 + rnd(9), k ? PUFF2 : PUFF);
  }
  rec.event('puff', { p: p.pos, v, o: PUFF });
}

function hitInfo(b, credit) {
  INFO.id = credit;
  INFO.dir.set(b.vx, b.vy, b.vz);
  if (INFO.dir.lengthSq() > 0) INFO.dir.normalize();
  INFO.at.set(b.x, b.y, b.z);
  INFO.mid = b.mid;
  return INFO;
}

// One round's step; true when it ended.
function round(b, dt, cannon) {
  const own = b.a && b.a.round ? b.a : null;
  const R = own || cannon;
  const RR = (R && R.round) || NONE;
  const splashy = !!(own && own.warhead && num(own.warhead.radius, 0) > 0);
  const credit = b.a ? b.a.id : 'cannon';
  const mine = !!b.o && b.o === S.me;
  // 1.
  b.t += dt;
  // Past its life (or a record whose age is no number) it ends.
  if (!(b.t <= num(RR.life, 1.75))) {
    if (RR.airburst) burst(b, R, null);
    return true;
  }
  // 2. Planes (those up this step, gathered once by rounds()).
  const lim = b.foe ? 4.5 : OUR_HIT[S.diff] ?? 7.5;
  const air = num(RR.airburst, 0);
  const side = sideOf(b);
  let nearAir = false;
  for (let i = 0; i < liveN; i++) {
    if (liveSide[i] === side) continue;
    const dx = liveX[i] - b.x, dz = liveZ[i] - b.z;
    if (dx > 60 || dx < -60 || dz > 60 || dz < -60) continue;
    const p = live[i];
    if (!p.alive) continue;
    const d = segDist(p, b, dt);
    if (d < lim * girth(p)) {
      puffs(p);
      if (b.dmg > 0) {
        if (mine) { S.hitT = 0.22; sfx.snap(); }
        const k = b.foe ? FOE_GUN[S.diff] ?? 1 : mine ? OUR_GUN[S.diff] ?? 1 : 1;
        strike(p, b.dmg * k, b.o, 'gun', hitInfo(b, credit));
      }
      if (splashy) { b.x = p.pos.x; b.y = p.pos.y; b.z = p.pos.z; burst(b, R, p); }
      return true;
    }
    if (air > 0 && d < air) nearAir = true;
  }
  if (nearAir && b.t > 0.25) {
    b.x += b.vx * dt * 0.5; b.y += b.vy * dt * 0.5; b.z += b.vz * dt * 0.5;
    burst(b, R, null);
    return true;
  }
  // 3. Props.
  const props = S.props;
  for (let i = 0; i < props.length; i++) {
    const pr = props[i];
    if (!pr || !pr.alive || !other(pr, b) || !touches(pr, b, dt)) continue;
    _p.set(b.x, b.y, b.z); _v.set(b.vx, b.vy, b.vz);
    drawImpact(fx, (R.look && R.look.impact) || 'bullet', _p, _v, 'metal');
    if (b.dmg > 0) {
      if (mine && !pr.hard) { S.hitT = 0.22; sfx.snap(); }
      strike(pr, b.dmg * (b.foe ? FOE_PROP[S.diff] ?? 1 : 1), b.o, 'gun', hitInfo(b, credit));
    }
    if (splashy) burst(b, R, pr);
    return true;
  }
  // 4. Flight.
  const drag = num(RR.drag, 0);
  if (drag) { const k = Math.exp(-drag * dt); b.vx *= k; b.vy *= k; b.vz *= k; }
  b.x += b.vx * dt; b.y += b.vy * dt; b.z += b.vz * dt;
  b.vy -= num(RR.gravity, 9.81) * dt;
  // 5. Ground.
  if (b.y < 3400) {
    const gh = groundH(b.x, b.z);
    if (b.y < gh) {
      b.y = gh;
      _p.set(b.x, b.y, b.z); _v.set(b.vx, b.vy, b.vz);
      const surf = surface(b.x, b.z);
      const imp = (R.look && R.look.impact) || 'bullet';
      if (splashy) {
        drawImpact(fx, imp, _p, _v, surf);
        rec.event('fx', { p: _p, n: 'pop', s: 0.3, sf: surf });
        if (random() < 0.35 && R.sound && R.sound.hit) play(R.sound.hit, _p, 0.6);
        if (random() < 0.3) emit('boom', _p, 0.3);
        if (b.dmg > 0) splash(_p, R, b.o, { how: 'blast', mid: b.mid });
      } else if (b.tr || random() < 0.4) drawImpact(fx, imp, _p, _v, surf);
      return true;
    }
  }
  return false;
}

function streak(b, R, trc) {
  const T = (R.look && R.look.tracer) || NONE;
  const life = num(R.round && R.round.life, 1.75);
  const len = Math.min(num(T.len, 0.017), b.t);
  const c = b.foe ? T.foe || TR_FOE : T.us || TR_US;
  const k = Math.max(0, 1 - (b.t * 0.6125) / life);
  trc.put(b.x, b.y, b.z, b.x - b.vx * len, b.y - b.vy * len, b.z - b.vz * len, num(T.w, 0.055),
    c[0] * k, c[1] * k, c[2] * k);
}

// The planes a round can hit this step, with their sides and level positions in flat
// lists, so the test of each round against each plane is a few compares.
const live = [];
const liveSide = [];
let liveX = new Float64Array(64), liveZ = new Float64Array(64);
let liveN = 0;

function gather() {
  const planes = S.planes;
  if (planes.length > liveX.length) { liveX = new Float64Array(planes.length * 2); liveZ = new Float64Array(planes.length * 2); }
  liveN = 0;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (!up(p)) continue;
    live[liveN] = p; liveSide[liveN] = sideOf(p); liveX[liveN] = p.pos.x; liveZ[liveN] = p.pos.z;
    liveN++;
  }
  for (let i = liveN; i < live.length; i++) live[i] = null;
}

export function rounds(dt) {
  const l = S.bullets;
  gather();
  const cannon = arm('cannon');
  const trc = S.trc && typeof S.trc.put === 'function' ? S.trc : null;
  for (let i = l.length - 1; i >= 0; i--) {
    const b = l[i];
    if (!b) { l[i] = l[l.length - 1]; l.pop(); continue; }
    if (round(b, dt, cannon)) {
      // The last round takes the ended one's place.
      const last = l.pop();
      if (i < l.length) l[i] = last;
      b.o = null; b.a = null;
      spareRounds.push(b);
    } else if (b.tr && trc) streak(b, b.a && b.a.round ? b.a : cannon, trc);
  }
}

// ---------------------------------------------------------------------------------------
// Decoys.

const spareDecoys = [];
let wireGeo = null, wireMat = null;

function newDecoy() {
  return spareDecoys.pop() || { p: new Vector3(), v: new Vector3(), t: 0, life: 0, sm: 0, a: null, tow: null, mesh: null, wire: null, used: false };
}

function addDecoy(d) {
  S.flares.push(d);
  while (S.flares.length > MAX_DECOYS) removeDecoy(0, false);
}

// A munition that chased an ended decoy flies on to where the decoy was.
function release(d) {
  const l = S.msls;
  for (let i = 0; i < l.length; i++) if (l[i].decoy === d) l[i].decoy = ownPoint(l[i], d.p);
}

function endDecoy(d) {
  if (d.mesh && d.mesh.parent) d.mesh.parent.remove(d.mesh);
  if (d.wire && d.wire.parent) d.wire.parent.remove(d.wire);
  release(d);
  d.mesh = null; d.wire = null; d.tow = null; d.a = null; d.used = false;
  spareDecoys.push(d);
}

// Takes decoy i out, keeping the others in order; bursts when asked.
function removeDecoy(i, loud) {
  const l = S.flares;
  const d = l[i];
  for (let j = i; j < l.length - 1; j++) l[j] = l[j + 1];
  l.pop();
  if (loud && d.a) bang(d.a, d.p, null, 'air');
  endDecoy(d);
}

function oddsOf(D, o) {
  const O = D.odds || NONE;
  return o && o.foe ? num(+pickD(O.foe), 0) : num(+pickD(O.us), 0);
}

const fooledBy = (m) => (m.arm && m.arm.seek && m.arm.seek.fooledBy) || NONE;

export function decoy(a, o) {
  const D = a && a.decoy;
  if (!D || !o || !o.pos) return;
  if (o === S.me && a.sound && a.sound.fire) play(a.sound.fire, null);
  let lure = null;
  if (D.as === 'tow') {
    for (let i = 0; i < S.flares.length; i++) if (S.flares[i].tow === o) S.flares[i].used = true;
    const d = newDecoy();
    d.a = a; d.tow = o; d.t = 0; d.sm = 0.5; d.used = false;
    d.life = num(D.life, 20);
    d.p.copy(o.pos).addScaledVector(o.f || NEG_Z, -8);
    d.v.copy(o.vel || ZERO);
    d.mesh = addMesh(a, shadeOf(o));
    if (!wireGeo) { wireGeo = new CylinderGeometry(0.006, 0.006, 1, 5); wireGeo.rotateX(Math.PI / 2); wireMat = new MeshStandardMaterial({ color: 0x111111, roughness: 0.8 }); }
    d.wire = new Mesh(wireGeo, wireMat);
    if (S.scene && typeof S.scene.add === 'function') S.scene.add(d.wire);
    addDecoy(d);
    lure = d;
  } else {
    const n = clamp(Math.floor(num(D.n, 1)), 1, 32);
    const th = Array.isArray(D.throw) ? D.throw : NONE;
    const r = o.r || _w.set(1, 0, 0), u = o.u || UP, f = o.f || NEG_Z;
    for (let i = 0; i < n; i++) {
      const s = i % 2 ? 1 : -1;
      const d = newDecoy();
      d.a = a; d.tow = null; d.used = false;
      d.t = -i * num(D.gap, 0);
      d.life = num(D.life, 3);
      d.sm = 0;
      d.p.copy(o.pos).addScaledVector(r, 0.8 * s).addScaledVector(u, -0.6).addScaledVector(f, -4);
      d.v.copy(o.vel || ZERO).multiplyScalar(0.86)
        .addScaledVector(r, s * (num(th[0], 0) + i * num(th[1], 0)))
        .addScaledVector(u, num(th[2], 0) + i * num(th[3], 0));
      addDecoy(d);
      lure = d;
    }
  }
  // The fooling at the throw.
  const reachD = num(D.reach, 0), odds = oddsOf(D, o);
  for (let i = 0; i < S.msls.length; i++) {
    const m = S.msls[i];
    if (m.tgt !== o || !(m.pos.distanceTo(o.pos) < reachD)) continue;
    const chance = num(fooledBy(m)[D.as], 0) * odds / shine(m.arm, o);
    if (random() < chance) { m.tgt = null; m.decoy = lure; }
  }
}

const CHAFF_GLINT = { life: 0.05, s0: 0.32, s1: 0.2, heat: 20, c: Object.freeze([0.92, 0.96, 1]) };
const CHAFF_PUFF = Object.freeze({ life: 1.6, s0: 0.8, s1: 5, a: 0.13, alb: 1, drag: 1 });
const FLARE_CORE = { life: 0.04, s0: 6.5, s1: 6, heat: 8 };
const FLARE_SMOKE = { life: 3, s0: 0.7, s1: 4.4, a: 0.5, alb: 0.95, heat: 0.35, drag: 1.5 };
const TOW_GLOW = Object.freeze({ life: 0.04, s0: 0.9, s1: 0.8, heat: 24, c: Object.freeze([1, 0.25, 0.12]) });

function towed(d, D, dt) {
  const T = d.tow;
  const cable = num(D.cable, 95) * clamp(d.t / num(D.reel, 1.6), 0.06, 1);
  d.p.addScaledVector(T.vel || ZERO, 0.999 * dt);
  _v.subVectors(d.p, T.pos);
  _v.y -= 4 * dt;
  const l = _v.length();
  if (l > 1e-6) _v.multiplyScalar(cable / l); else _v.copy(T.f || NEG_Z).multiplyScalar(-cable);
  d.p.copy(T.pos).add(_v);
  d.v.copy(T.vel || ZERO);
  _w.copy(_v).multiplyScalar(-1 / cable);   // along the cable toward the plane
  if (d.mesh) { d.mesh.position.copy(d.p); d.mesh.quaternion.setFromUnitVectors(NEG_Z, _w); }
  if (d.wire) {
    d.wire.position.copy(T.pos).addScaledVector(_v, 0.5);
    d.wire.quaternion.setFromUnitVectors(NEG_Z, _w);
    d.wire.scale.set(1, 1, Math.max(0.01, cable - 2));
  }
  if (Math.floor(S.time * 3) % 2) fx.P.add(d.p.x + _w.x * 0.4, d.p.y + _w.y * 0.4, d.p.z + _w.z * 0.4, d.v.x, d.v.y, d.v.z, TOW_GLOW);
  // Lures again and again while it trails.
  d.sm -= dt;
  if (d.sm > 0) return;
  d.sm = 0.5;
  const lim = 0.6 * num(D.reach, 0), odds = oddsOf(D, T);
  for (let i = 0; i < S.msls.length; i++) {
    const m = S.msls[i];
    if (m.tgt !== T || !(m.pos.distanceTo(T.pos) < lim)) continue;
    if (m.shy && m.shy.includes(d)) continue;
    (m.shy || (m.shy = [])).push(d);
    if (random() < num(fooledBy(m).tow, 0) * odds) { m.tgt = null; m.decoy = d; }
  }
}

function thrown(d, D, dt) {
  const k0 = Math.exp(-num(D.drag, 0.75) * dt);
  d.v.multiplyScalar(k0);
  d.v.y -= num(D.gravity, 9.81) * dt;
  d.p.addScaledVector(d.v, dt);
  const k = 1 - d.t / d.life;
  const P = fx.P;
  if (D.as === 'chaff') {
    const r = 2 + 12 * Math.sqrt(Math.max(0, 1 - k));
    for (let j = 0; j < 2; j++) {
      if (random() < 0.8 * k + 0.1) {
        CHAFF_GLINT.life = 0.05 + random() * 0.05; CHAFF_GLINT.heat = 20 + random() * 30;
        P.add(d.p.x + rnd(r), d.p.y + rnd(0.7 * r), d.p.z + rnd(r), d.v.x, d.v.y, d.v.z, CHAFF_GLINT);
      }
    }
    d.sm -= dt;
    if (d.sm <= 0) { d.sm = 0.09; P.add(d.p.x + rnd(0.5 * r), d.p.y + rnd(0.4 * r), d.p.z + rnd(0.5 * r), d.v.x, d.v.y, d.v.z, CHAFF_PUFF); }
  } else {
    FLARE_CORE.s0 = 6.5 * (0.6 + k); FLARE_CORE.heat = 80 * k + 8;
    P.add(d.p.x, d.p.y, d.p.z, d.v.x, d.v.y, d.v.z, FLARE_CORE);
    d.sm -= dt;
    if (d.sm <= 0) {
      d.sm = 0.022;
      FLARE_SMOKE.life = 2.6 + random();
      P.add(d.p.x, d.p.y, d.p.z, d.v.x * 0.15 + rnd(2), d.v.y * 0.15 + rnd(2), d.v.z * 0.15 + rnd(2), FLARE_SMOKE);
    }
  }
}

export function decoys(dt) {
  const l = S.flares;
  for (let i = l.length - 1; i >= 0; i--) {
    const d = l[i];
    if (!d || !d.p || !d.v) { l.splice(i, 1); continue; }
    d.t += dt;
    if (d.t < 0) continue;
    const D = (d.a && d.a.decoy) || NONE;
    const T = d.tow;
    if (d.t > d.life || d.used || (T && (!T.alive || T.gs || T.gone))) {
      removeDecoy(i, !!T && d.used);
      continue;
    }
    if (T) towed(d, D, dt); else thrown(d, D, dt);
  }
}

// ---------------------------------------------------------------------------------------
// Friends' munitions: copies that this page only shows.

// Copies per friend, so one friend cannot fill the map.
const owned = new Map();

const finite = (x) => typeof x === 'number' && Number.isFinite(x);

export function entryOk(m) {
  if (!Array.isArray(m) || m.length < 9) return false;
  for (let i = 1; i <= 8; i++) if (!finite(m[i])) return false;
  return true;
}

// The weapon of an entry: a whole index names it; anything else is the heat seeker.
export const entryArm = (m) => (Number.isInteger(m[10]) ? arm(m[10]) : arm(1));

const lifeOf = (a) => num(a && a.seek && a.seek.life, 11);

export function hearMunition(k, m, peer) {
  if (typeof k !== 'string' && typeof k !== 'number') return null;
  const key = String(k).slice(0, 14);
  if (!key) return null;
  const c = rem.get(key);
  if (c) return c.owner === peer ? c : null;
  if (!entryOk(m)) return null;
  const count = owned.get(peer) || 0;
  if (count >= MAX_REMOTE_EACH || rem.size >= MAX_REMOTE) return null;
  const a = entryArm(m);
  if (m[8] > lifeOf(a) - 2) return null;
  const o = S.planes.find((p) => p.id === peer) || { id: peer };
  const r = {
    id: key, pos: new Vector3(m[1], m[2], m[3]), f: new Vector3(), v: new Vector3(), sp: clamp(m[7], 0, 1000),
    np: new Vector3(m[1], m[2], m[3]), t: clamp(m[8], 0, 120), age: 0, tgt: 0, arm: a, n: 0,
    mesh: null, pl: null, chute: null, owner: peer, o, on: 0, wake: undefined, fresh: true,
  };
  nose(r.f, m);
  clampPoint(r.pos); clampPoint(r.np);
  r.mesh = addMesh(a, undefined);
  if (a.look && a.look.flame) r.pl = flame(S.fxs || S.scene, a.look.flame);
  if (a.chute) r.chute = canopy(r.mesh, a);
  rem.set(key, r);
  owned.set(peer, count + 1);
  return r;
}

function nose(out, m) {
  const x = m[4], y = m[5], z = m[6], l = Math.sqrt(x * x + y * y + z * z);
  if (l > 1e-6 && Number.isFinite(l)) out.set(x / l, y / l, z / l); else out.copy(NEG_Z);
  return out;
}

// Reported points stay where a jet could be.
function clampPoint(p) {
  const me = S.me && S.me.pos;
  p.x = me ? near(clamp(p.x, -1e7, 1e7), me.x) : clamp(p.x, -1e7, 1e7);
  p.z = me ? near(clamp(p.z, -1e7, 1e7), me.z) : clamp(p.z, -1e7, 1e7);
  p.y = clamp(p.y, -1000, 60000);
  return p;
}

// One report taken into a copy: checked and clamped (the link has checked the entry's
// form, but a copy never holds a value that is not finite).
export function report(c, m) {
  if (!c || !entryOk(m)) return false;
  c.np.set(m[1], m[2], m[3]);
  clampPoint(c.np);
  nose(c.f, m);
  c.sp = clamp(m[7], 0, 1000);
  c.t = clamp(m[8], 0, 120);
  c.age = 0;
  const t = m[9];
  c.tgt = (typeof t === 'string' && t.length <= 64) || finite(t) ? t : 0;
  if (c.fresh) {
    // Placed for the first time: it leaves now, with its launch sound.
    c.pos.copy(c.np);
    c.fresh = false;
    const snd = c.arm && c.arm.sound && c.arm.sound.fire;
    if (snd) play(snd, c.pos);
  }
  return true;
}

function dropRemote(c) {
  if (c.mesh && c.mesh.parent) c.mesh.parent.remove(c.mesh);
  if (c.pl) freeFlame(c.pl);
  if (c.chute && c.chute.parent) c.chute.parent.remove(c.chute);
  endTrail(c, S.time);
  c.mesh = null; c.pl = null; c.chute = null;
}

function forgetRemote(c, key) {
  dropRemote(c);
  rem.delete(key);
  const n = (owned.get(c.owner) || 1) - 1;
  if (n > 0) owned.set(c.owner, n); else owned.delete(c.owner);
}

let remDt = 0;

function remoteOne(c, key) {
  if (!c || !c.pos || !c.f || !c.np || !c.v) { rem.delete(key); return; }
  const dt = remDt, a = c.arm || arm(1), M = a.motor || NONE, L = a.look || NONE;
  c.age += dt;
  if (c.age > 0.5) {
    // Reports stopped: ended. Short of its life it went off early, so show the end.
    if (c.t < lifeOf(a) - 0.5) {
      const gh = groundH(c.pos.x, c.pos.z);
      const onGround = c.pos.y - gh < 25;
      if (onGround) c.pos.y = gh + 0.5;
      c.v.copy(c.f).multiplyScalar(c.sp);
      if (a.warhead && a.warhead.splits) split(c, a.warhead.splits, true);
      bang(a, c.pos, null, onGround ? surface(c.pos.x, c.pos.z) : 'air');
    }
    forgetRemote(c, key);
    return;
  }
  _old.copy(c.pos);
  c.pos.addScaledVector(c.f, c.sp * dt);
  _p.copy(c.np).addScaledVector(c.f, c.sp * c.age);
  c.pos.lerp(_p, 1 - Math.exp(-8 * dt));
  c.t += dt;
  c.v.copy(c.f).multiplyScalar(c.sp);
  // Motor glow for show.
  const type = typeof M.type === 'string' ? M.type : 'boost';
  const delay = num(M.delay, 0.1), b1 = num(M.burn, 0), b2 = num(M.burn2, 0);
  if (type === 'hang') {
    if (c.wake === undefined && c.sp > 40 && c.t > 1.2) {
      c.wake = c.t;
      if (c.chute && c.chute.parent) c.chute.parent.remove(c.chute);
      c.chute = null;
    }
    c.on = c.wake !== undefined && c.t - c.wake < b1 ? 1 : 0;
  } else if (type === 'glide' || type === 'fall') c.on = 0;
  else c.on = c.t > delay && c.t < delay + b1 ? 1 : c.t > delay && c.t < delay + b1 + b2 ? 0.45 : 0;
  if (L.trail) trail(fx, c, L, c.mesh, _old, c.pos, 12, 1, dt);
  if (c.mesh) {
    c.mesh.position.copy(c.pos);
    c.mesh.quaternion.setFromUnitVectors(NEG_Z, c.f);
    if (typeof a.pose === 'function') a.pose(c.mesh, c.t, dt);
  }
  if (c.pl) setFlame(c.pl, c, c.on);
}

export function remotes(dt) {
  remDt = dt;
  rem.forEach(remoteOne);
}

// ---------------------------------------------------------------------------------------
// Re-centring: the world moves by (-x, -z). The simulation step moves every munition's,
// copy's, decoy's and round's own position; this moves the other points munitions keep.
export function shiftMunitions(x, z) {
  const seen = new Set();
  const mv = (p) => { if (p && !seen.has(p)) { seen.add(p); p.x -= x; p.z -= z; } };
  for (const m of S.msls) {
    mv(m.home);
    if (m.sun) mv(m.sun.p);
    if (m.spot) mv(m.spot.p);
    if (m.tgt && m.tgt.spot) mv(m.tgt.pos);
  }
}

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Skarvel Two', pack: 'core', twice: true, words: MISSILE_LINES },
  { voice: 'Skarvel Two', pack: 'core', words: Object.values(CALLS) },
]);
