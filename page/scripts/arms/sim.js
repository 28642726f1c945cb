// Everything in the air that is not a jet: munitions (missiles, rockets, bombs, drones,
// mines) flown through motor, seeker, guidance, fuse, move, trail and warhead, and what
// happens when one goes off. Gun rounds, shells and bomblets (sim-rounds), decoys
// (sim-decoys), the copies of squad friends' munitions this page only shows
// (sim-remotes) and the show of a bang (sim-bang) live beside it; every importer comes
// through here. Every step of these runs each simulation step: rounds and decoys reuse
// their records, and scratch objects live at module level.
import { Vector3 } from 'three';
import { S, net } from '../core/state.js';
import { emit } from '../core/plug.js';
import { clamp, pick, random, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { SUN } from '../render/gl.js';
import { up, boom } from '../sim/plane.js';
import { touches } from '../sim/props.js';
import { slide } from '../sim/weapons.js';
import { call } from '../audio/comms.js';
import { arm, armIndex } from './index.js';
import { from } from './table.js';
import { MOTORS, DROPPED } from './motor.js';
import { SEEKERS } from './seek.js';
import { GUIDES, BLIND, intercept } from './guide.js';
import { FUSES, PATTERNS, fuse, foesOf, worth, strike, splash, ignite, other, sideOf, sideName } from './warhead.js';
import {
  fx, trail, endTrail, ageTrails, flame, setFlame, freeFlame, impact as drawImpact, canopy, surface,
} from './look.js';
import { play } from './sound.js';
import {
  NONE, NEG_Z, UP, num, pickD, nameOf, INFO, MAX_MSLS, closest, shadeOf, addMesh, ownPoint, ext,
} from './sim-common.js';
import { bang } from './sim-bang.js';
import { addBullet, split } from './sim-rounds.js';
import { clearDecoys } from './sim-decoys.js';
import { clearRemotes } from './sim-remotes.js';

export { intercept, MOTORS, SEEKERS, GUIDES, FUSES, PATTERNS };
export { MAX_MSLS, MAX_ROUNDS, MAX_DECOYS, MAX_REMOTE_EACH, MAX_REMOTE, shine } from './sim-common.js';
export { bang } from './sim-bang.js';
export { addBullet, rounds, segDist, split } from './sim-rounds.js';
export { decoy, decoys } from './sim-decoys.js';
export { entryOk, entryArm, hearMunition, report, remotes } from './sim-remotes.js';

// The siblings' share of the registry and the plane module (see sim-common).
ext.arm = arm; ext.up = up; ext.boom = boom;

// Standard heat-seeker turn rates, rad/s, by side (easy, normal, hard).
export const HEAT_TURN = Object.freeze({ me: [1.5, 1.25, 1], wing: 0.85, foe: [0.42, 0.55, 0.72] });

export { sideName as side };

// Scratch, used within one call only.
const _v = new Vector3();
const _q = new Vector3();
const _want = new Vector3();
const _old = new Vector3();

let stepDt = 1 / 60;

// ---------------------------------------------------------------------------------------
// Small answers other modules ask.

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
  clearRemotes();
  clearDecoys();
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
