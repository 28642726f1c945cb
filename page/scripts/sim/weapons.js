// The player's trigger finger (the target, the seeker's lock, the selected store, the
// trigger, the gun and the decoys), everything in the air that is not a jet once a
// step, and the small services that missions and features use to fire, throw decoys,
// start avalanches and put wrecks into the ground. `weapons` and `projectiles` run
// every step: lists and records are reused and scratch objects live at module level.
import { Vector3 } from 'three';
import { S, key, hit, rec, av } from '../core/state.js';
import { each, ask } from '../core/plug.js';
import { ev } from '../net/room.js';
import { clamp, pick, random, rnd, wrap } from '../core/math.js';
import { groundH, rayGround } from '../render/world.js';
import { call } from '../audio/comms.js';
import { MAX_DEBRIS, addDebris, endDebris } from './debris.js';
import { arm, drawSparks } from '../arms/index.js';
import { HELD } from '../arms/rack.js';
import {
  launch, drop, decoy as throwDecoy, rounds, munitions, remotes, decoys, addBullet, seeker, shine, warn,
} from '../arms/sim.js';
import { other, sideOf } from '../arms/warhead.js';
import { play } from '../arms/sound.js';
import { up, boom } from './plane.js';

// The round speed assumed for a plane without a gun, m/s.
export const BV = 1050;
// Seconds of lock for easy, normal, hard, unless the seeker has its own.
export const LOCKS = Object.freeze([0.6, 0.9, 1.3]);
// The keys that step the selected store (the pad sends them too).
export const NEXT = 'Digit5';
export const PREV = 'Backquote';

// At most this many falling pieces, the oldest going first; added through addDebris.
export { MAX_DEBRIS, addDebris };

const NONE = Object.freeze({});
const STORES = Object.freeze(['missile', 'rocket', 'bomb', 'drone', 'mine']);
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const nameOf = (v) => (Array.isArray(v) ? v[0] : v);
const byDiff = (v) => (Array.isArray(v) ? v[S.diff] ?? v[1] ?? v[0] : v);
const ZERO = Object.freeze(new Vector3());

// Scratch, used within one call only.
const _v = new Vector3();
const _w = new Vector3();
const _p = new Vector3();

// ---------------------------------------------------------------------------------------
// Foes and the target.

const FOES = [];
const _dist = [];
const _byDist = [];

// Living enemies of the player that can be locked: planes in the air and lockable props.
export function foes(me = S.me) {
  FOES.length = 0;
  if (!me) return FOES;
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (p !== me && up(p) && other(p, me)) FOES.push(p);
  }
  const props = S.props;
  for (let i = 0; i < props.length; i++) {
    const p = props[i];
    if (p && p.alive && p.lock && p.pos && other(p, me)) FOES.push(p);
  }
  return FOES;
}

// Cosine of the angle between the nose of a and the direction to point q.
function offNose(a, q) {
  _v.subVectors(q, a.pos);
  const l = _v.length();
  return l > 1e-9 ? _v.dot(a.f) / l : 1;
}

// The best target ahead: the least distance × (1.6 − cosine off the nose).
export function pickTarget(list) {
  const me = S.me;
  if (!me || !list) return null;
  let best = null, bs = Infinity;
  for (let i = 0; i < list.length; i++) {
    const t = list[i];
    const d = t.pos.distanceTo(me.pos);
    const s = d * (1.6 - offNose(me, t.pos));
    if (s < bs) { bs = s; best = t; }
  }
  return best;
}

// The foes sorted by distance from the player, nearest first (reused list).
function nearestFirst(list, me) {
  _byDist.length = 0;
  _dist.length = 0;
  for (let i = 0; i < list.length; i++) {
    const t = list[i], d = t.pos.distanceToSquared(me.pos);
    let j = _byDist.length;
    _byDist.push(t); _dist.push(d);
    while (j > 0 && _dist[j - 1] > d) { _byDist[j] = _byDist[j - 1]; _dist[j] = _dist[j - 1]; j--; }
    _byDist[j] = t; _dist[j] = d;
  }
  return _byDist;
}

// ---------------------------------------------------------------------------------------
// Leading a gun.

// Where a's gun must aim to hit b.
export function leadPoint(a, b, out = new Vector3()) {
  const g = a && a.arms && a.arms.gun;
  let sp = BV;
  if (g) {
    const R = g.arm && g.arm.round;
    sp = R ? (fin(R.speed) && R.speed > 0 ? R.speed : BV) : 1e5;
  }
  const av_ = a.vel || ZERO, bv = b.vel || ZERO;
  let t = a.pos.distanceTo(b.pos) / sp;
  for (let i = 0; i < 3; i++) {
    out.copy(b.pos);
    out.x += (bv.x - av_.x) * t; out.y += (bv.y - av_.y) * t; out.z += (bv.z - av_.z) * t;
    t = out.distanceTo(a.pos) / sp;
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Painting the ground for a laser seeker.

function newSpot() {
  return { spot: true, pos: new Vector3(), vel: new Vector3(), alive: true, r: 5 };
}

// The painted spot under the nose, or null when the ground is beyond range.
export function paint(me, K) {
  const range = num(K && K.range, 0);
  const d = rayGround(me.pos, me.f, range);
  if (!(d <= range)) return null;
  _p.copy(me.f).multiplyScalar(d).add(me.pos);
  _p.y = groundH(_p.x, _p.z);
  const last = me.lastSpot;
  if (last && last.pos.distanceTo(_p) < 60 + 0.05 * d) {
    last.pos.lerp(_p, 0.06);
    last.pos.y = groundH(last.pos.x, last.pos.z);
    return last;
  }
  S.lockT = 0;
  // One record per player jet: what a munition flies to is a copy made at the trigger.
  const s = last || newSpot();
  s.pos.copy(_p);
  me.lastSpot = s;
  return s;
}

// ---------------------------------------------------------------------------------------
// Many locks.

const spareLocks = [];
let _locksA = [], _locksB = [];
const BLKD = [];
const _cand = [];
const _candD = [];

function lockOf(p, d, k) {
  const l = spareLocks.pop() || { p: null, d: 0, k: 0 };
  l.p = p; l.d = d; l.k = k;
  return l;
}

// Seeker looks over every foe every 0.2 s; up to `multi` locks build at once.
export function swarmLocks(me, g, K, dt, need, list = FOES) {
  const F = K.fooledBy || NONE;
  const look = seeker(g.arm).look;
  me.blkT = num(me.blkT, 0) - dt;
  if (me.blkT <= 0) {
    me.blkT = 0.2;
    BLKD.length = 0;
    for (let i = 0; i < list.length; i++) if (look(me.pos, list[i].pos, F)) BLKD.push(list[i]);
  }
  me.blkd = BLKD;
  const prev = _locksA, next = _locksB;
  next.length = 0;
  if (g.left > 0) {
    const lo = num(K.min, 0), hi = num(K.range, Infinity), cone = num(K.cone, -1);
    const most = Math.max(0, Math.floor(num(K.multi, 1)));
    _cand.length = 0; _candD.length = 0;
    for (let i = 0; i < list.length; i++) {
      const t = list[i];
      const d = t.pos.distanceTo(me.pos);
      if (!(d >= lo && d <= hi) || offNose(me, t.pos) < cone || BLKD.includes(t)) continue;
      const why = ask('noLock', t);
      if (typeof why === 'string' && why) continue;
      // The selected target first, then by distance.
      const key_ = t === S.target ? -1 : d;
      let j = _cand.length;
      _cand.push(t); _candD.push(key_);
      while (j > 0 && _candD[j - 1] > key_) { _cand[j] = _cand[j - 1]; _candD[j] = _candD[j - 1]; j--; }
      _cand[j] = t; _candD[j] = key_;
    }
    for (let i = 0; i < _cand.length && next.length < most; i++) {
      const t = _cand[i];
      let k = 0;
      for (let j = 0; j < prev.length; j++) if (prev[j].p === t) { k = prev[j].k; break; }
      next.push(lockOf(t, t.pos.distanceTo(me.pos), Math.min(1, k + dt / need)));
    }
  }
  for (let i = 0; i < prev.length; i++) { prev[i].p = null; spareLocks.push(prev[i]); }
  prev.length = 0;
  _locksA = next; _locksB = prev;
  me.locks = next;
  let done = false;
  for (let i = 0; i < next.length; i++) if (next[i].k >= 1) { done = true; break; }
  if (done) { me.lock = 2; me.lockP = 1; } else if (me.lock === 2) me.lock = 1;
  return next;
}

// ---------------------------------------------------------------------------------------
// The player's weapon control.

const AIM = [];
const GUNS_OUT = Object.freeze(['Skarvel One, Overlord.|You\'re out of weapons. Come on home and reload.',
  'Skarvel One, Overlord.|You\'re Winchester. Get back to base and rearm.']);
// Call options made once: some calls are made every step while their reason lasts.
const WIN = Object.freeze({ key: 'win', gap: 45, pri: 1 });
const NOMSL = Object.freeze({ key: 'nomsl', gap: 15 });
const FOX = Object.freeze({ key: 'fox', gap: 1 });

const guidedBy = (K) => {
  if (!K || K.watch) return false;
  const t = typeof K.type === 'function' ? 'fn' : nameOf(K.type);
  return !!t && t !== 'none' && t !== 'command';
};

// The lock time needed for seeker K: its own triple or LOCKS, at least 0.01 s.
function lockNeed(K) {
  let t = K && K.lock !== undefined ? +byDiff(K.lock) : NaN;
  if (!fin(t)) t = LOCKS[S.diff] ?? LOCKS[1];
  return t > 0.01 ? t : 0.01;
}

export function weapons(dt) {
  const me = S.me;
  if (!me || !me.alive) return;
  const r = me.arms || null;
  const air = !me.gs;
  // 1.
  const list = foes(me);
  // 2.
  if (!(S.target && S.target.spot) && !list.includes(S.target)) {
    const t = pickTarget(list);
    if (t !== S.target) S.lockT = 0;
    S.target = t;
  }
  if (hit.KeyR || hit.Tab) {
    const order = nearestFirst(list, me);
    S.target = order.length ? order[(order.indexOf(S.target) + 1) % order.length] : null;
    S.lockT = 0;
  }
  // 3.
  S.armT = S.armT > dt ? S.armT - dt : 0;
  if (r && air && r.groups.length > 1 && (hit[NEXT] || hit[PREV]) && r.select(hit[NEXT] ? 1 : -1)) {
    S.lockT = 0;
    S.armT = 1.6;
    me.locks = null;
    play('snap');
  }
  // 4.
  const g = r ? r.main : null;
  const a = g ? g.arm : null;
  const K = a && a.seek ? a.seek : null;
  const guided = guidedBy(K);
  const F = (K && K.fooledBy) || NONE;
  const loaded = !!g && g.left > 0;
  // 5.
  me.noLock = '';
  if (K && K.ground) {
    const T = S.target;
    const onProp = T && T.prop && T.pos.distanceTo(me.pos) <= num(K.range, 0) && offNose(me, T.pos) > 0.86;
    me.spot = onProp ? null : paint(me, K);
  } else me.spot = null;
  const LT = me.spot || S.target;
  if (LT && !LT.spot) {
    const why = ask('noLock', LT);
    if (typeof why === 'string' && why) me.noLock = why;
  }
  // 6.
  if (LT && air) {
    const d = LT.pos.distanceTo(me.pos);
    const inCone = guided && loaded && d >= num(K.min, 0) && d <= num(K.range, 0)
      && offNose(me, LT.pos) > num(K.cone, 1) && !me.noLock && (!K.ground || !!LT.prop || !!LT.spot);
    if (inCone) {
      S.gridT -= dt;
      if (!(S.gridT > 0)) {
        S.gridT = 0.15;
        me.blk = seeker(a).look(me.pos, LT.pos, F) || '';
      }
      if (me.blk) me.noLock = 'NO LOCK: ' + me.blk;
      else S.lockT += dt * shine(a, LT);
    } else {
      me.blk = '';
      S.gridT = 0;
      S.lockT = Math.max(0, S.lockT - 3 * dt);
      if (!key.KeyV && !me.spot && S.target) {
        const alt = pickTarget(list);
        const lim = K && fin(K.cone) ? Math.min(0.3, K.cone) : 0.3;
        if (alt && alt !== S.target && offNose(me, S.target.pos) < lim && offNose(me, alt.pos) > 0.9) {
          S.target = alt;
          S.lockT = 0;
        }
      }
    }
  } else {
    S.lockT = 0;
    me.blk = '';
  }
  // 7.
  const need = lockNeed(K);
  me.lock = !LT || !(S.lockT > 0) ? 0 : S.lockT >= need ? 2 : 1;
  me.lockP = clamp(S.lockT / need, 0, 1);
  // 8.
  if (K && num(K.multi, 0) > 0 && g) swarmLocks(me, g, K, dt, need, list);
  else me.locks = null;
  // 9.
  if (!air) { me.gun = false; me.wasGun = false; return; }
  if (!r) { me.gun = false; return; }
  // 10.
  const pressed = !!(hit.KeyF || hit.Enter);
  const held = !!(key.KeyF || key.Enter);
  if (loaded && (pressed || (held && ((a.fire && a.fire.hold) || HELD.includes(a.kind))))) trigger(me, r, g, K, LT, dt);
  else if (pressed && !anyLeft(r)) call('Skarvel Two', "You're out of missiles.", NOMSL);
  // 11.
  if (hit.KeyE || hit.KeyX) r.fire('decoy');
  // 12.
  const gun = r.gun;
  const space = !!key.Space;
  me.gun = space && !!gun && gun.left > 0 && gun.arm.kind !== 'rail' && !gun.jam;
  if (space && gun) {
    const before = gun.left;
    r.fire('gun', S.target, dt);
    if (gun.arm.kind === 'gun' && before > 0 && gun.left <= 0) call('Skarvel One', 'Guns empty.');
  }
  me.wasGun = me.gun;
  // 13.
  if (r.empty) {
    call('Overlord', pick(GUNS_OUT), WIN);
  }
}

function anyLeft(r) {
  for (let i = 0; i < r.groups.length; i++) if (r.groups[i].left > 0) return true;
  return false;
}

// The trigger of the selected store.
function trigger(me, r, g, K, LT, dt) {
  const a = g.arm;
  // 1.
  if (HELD.includes(a.kind)) { r.fire('main', S.target, dt); return; }
  // 2.
  const type = K ? (typeof K.type === 'function' ? 'fn' : nameOf(K.type)) : 'none';
  const locked = me.lock === 2 && type !== 'none' && type !== 'command';
  let aim = null, many = false;
  if (me.locks) {
    AIM.length = 0;
    for (let i = 0; i < me.locks.length; i++) if (me.locks[i].k >= 1) AIM.push(me.locks[i].p);
    if (AIM.length) { aim = AIM; many = true; }
  } else if (locked && LT) {
    aim = LT.spot ? { spot: true, pos: LT.pos.clone(), vel: new Vector3(), alive: true, r: num(LT.r, 5) } : LT;
  }
  // 3.
  if (type === 'laser' && !locked) {
    S.note = ['NO LASER LOCK YET', 1.2];
    return;
  }
  // 4.
  const fired = r.fire('main', aim, dt);
  const say = a.say;
  if (fired && say) {
    const lines = locked || many ? say.lock : say.none;
    if (Array.isArray(lines) && lines.length) call('Skarvel One', pick(lines), FOX);
  }
}

// ---------------------------------------------------------------------------------------
// Services.

// One round from o's gun, `back` seconds into this step.
export function shootGun(o, back = 0, spread = 0, dmg = 0) {
  const r = o && o.arms;
  const g = r && r.gun;
  if (!g || typeof r.round !== 'function') return null;
  return r.round(g, back, spread, dmg);
}

// Decoys: o's own rack's when no weapon is named and it carries some, else a free
// decoy of weapon a (flares for anything that is not a decoy).
export function dropFlares(o, a) {
  if (!o) return;
  if (a === undefined && o.arms && o.arms.decoys && o.arms.decoys.length) {
    o.arms.fire('decoy');
    return;
  }
  let D = arm(a === undefined ? 'flares' : a);
  if (D.kind !== 'decoy' || !D.decoy) D = arm('flares');
  if (o.f && o.pos) throwDecoy(D, o);
}

// Launches weapon a (a store; the heat seeker for anything else) from o at target:
// from o's own rack when it carries that weapon with rounds left, else a free launch.
export function fireMissile(o, target = null, a = 'heat') {
  if (!o || !o.pos) return null;
  let A = arm(a);
  if (!STORES.includes(A.kind)) A = arm('heat');
  const r = o.arms;
  if (r && Array.isArray(r.groups)) {
    for (let i = 0; i < r.groups.length; i++) {
      const g = r.groups[i];
      if (g.arm === A && g.left > 0) return r.release(g, target, 0);
    }
  }
  return launch(A, o, target);
}

// The radio warning of an incoming weapon.
export function warnMissile(a = 'heat') {
  warn(typeof a === 'object' && a ? a : arm(a));
}

const SMOKE = { life: 4, s0: 0.55, s1: 4.6, a: 0.55, alb: 0.95, drag: 1.4 };

// One smoke puff drifting back from heading f.
export function smoke(x, y, z, f) {
  const P = S.parts;
  if (!P || typeof P.add !== 'function') return;
  const fx = f ? num(f.x, 0) : 0, fz = f ? num(f.z, 0) : 0;
  SMOKE.life = 3.6 + 1.6 * random();
  P.add(x + rnd(0.15), y + rnd(0.15), z + rnd(0.15), rnd(1.4) - 8 * fx, rnd(1.4), rnd(1.4) - 8 * fz, SMOKE);
}

export const dropMissile = drop;

const SLIDE_LINES = Object.freeze(['Slope is moving! Avalanche!', 'You broke that face loose!']);

// Tries to start an avalanche near point p; true when one started.
export function slide(p, by, quiet = false, climb = 260) {
  if (!p) return false;
  const c = fin(climb) ? climb : 260;
  const s = av.trigger(p.x, p.z, by && by.id !== undefined ? by.id : 0, c);
  if (!s) return false;
  rec.event('av', { p: [p.x, p.y, p.z], c });
  if (!quiet) ev('a', Math.round(wrap(p.x)), Math.round(wrap(p.z)), c === 260 ? 1 : c);
  if (by && by === S.me) call('Overlord', pick(SLIDE_LINES), { pri: 1 });
  return true;
}

const RISE = new Vector3(0, 18, 0);
const SNOW = { life: 7, s0: 5, s1: 38, a: 0.72, alb: 0.88, drag: 1.1, grav: 3.5 };
const _at = new Vector3();

// A plane goes into the ground: explosion, a cloud of snow and smoke, perhaps a slide.
export function crash(p) {
  if (!p || p.gone) return;
  _at.set(p.pos.x, groundH(p.pos.x, p.pos.z), p.pos.z);
  boom(_at, RISE, 1.6);
  const P = S.parts;
  if (P && typeof P.add === 'function') {
    const vx = p.vel ? 0.12 * p.vel.x : 0, vz = p.vel ? 0.12 * p.vel.z : 0;
    for (let i = 0; i < 34; i++) {
      SNOW.life = 5 + 5 * random();
      P.add(_at.x + rnd(12), _at.y + rnd(12), _at.z + rnd(12), vx + rnd(30), 14 + 42 * random(), vz + rnd(30), SNOW);
    }
  }
  slide(_at, p, true);
  if (p.J && p.J.root) p.J.root.visible = false;
  if (Array.isArray(p.pl)) for (const m of p.pl) if (m) m.visible = false;
  p.gone = true;
  p.gt = 0;
}

// One round from a turret or ground gun; none for an aim that has no direction.
export function shootFrom(pos, dir, o, dmg = 0, spread = 0.012, speed = 900) {
  if (!pos || !dir) return null;
  const dx = num(dir.x, 0), dy = num(dir.y, 0), dz = num(dir.z, 0);
  if (!(dx * dx + dy * dy + dz * dz > 1e-12)) return null;
  const s = num(spread, 0);
  const x = dx + rnd(s), y = dy + rnd(s), z = dz + rnd(s);
  const l = Math.sqrt(x * x + y * y + z * z);
  if (!(l > 1e-9)) return null;
  const k = num(speed, 900) / l, v = (o && o.vel) || ZERO;
  return addBullet(pos.x, pos.y, pos.z, x * k + v.x, y * k + v.y, z * k + v.z, sideOf(o), true, dmg, o || null, null);
}

// ---------------------------------------------------------------------------------------
// Once a step: everything in the air that is not a jet.

const PUFF = { life: 1.8, s0: 0.7, s1: 3.2, a: 0.55, heat: 1 };

// Keeps the order, so the cap still takes the oldest.
function removeAt(l, i) {
  for (let j = i; j < l.length - 1; j++) l[j] = l[j + 1];
  l.pop();
}

function debris(dt, trc) {
  const l = S.debris;
  while (l.length > MAX_DEBRIS) endDebris(l.shift());
  const P = S.parts && typeof S.parts.add === 'function' ? S.parts : null;
  const drag = Math.exp(-0.35 * dt);
  for (let i = l.length - 1; i >= 0; i--) {
    const d = l[i];
    const pos = d && (d.big ? d.o && d.o.position : d.p);
    if (!pos || !d.v) { removeAt(l, i); continue; }
    d.t = num(d.t, 0) + dt;
    d.v.multiplyScalar(drag);
    d.v.y -= 9.81 * dt;
    pos.addScaledVector(d.v, dt);
    const life = d.big ? 14 : num(d.life, 1.8);
    if (d.t > life || pos.y < groundH(pos.x, pos.z)) {
      endDebris(d);
      removeAt(l, i);
      continue;
    }
    if (d.big) {
      if (d.w && d.o.rotation) { d.o.rotation.x += num(d.w.x, 0) * dt; d.o.rotation.z += num(d.w.z, 0) * dt; }
      continue;
    }
    const k = 1 - d.t / life;
    d.sm = num(d.sm, 0) - dt;
    if (d.sm <= 0 && P) {
      d.sm = 0.03;
      PUFF.s0 = 0.5 * k + 0.2; PUFF.a = 0.55 * k; PUFF.heat = k;
      P.add(pos.x, pos.y, pos.z, 0, 0, 0, PUFF);
    }
    if (trc) trc.put(pos.x, pos.y, pos.z, pos.x - d.v.x * 0.012, pos.y - d.v.y * 0.012, pos.z - d.v.z * 0.012, 0.12, 30, 12, 3);
  }
}

export function projectiles(dt) {
  // 1.
  const trc = S.trc && typeof S.trc.put === 'function' ? S.trc : null;
  if (trc) trc.begin();
  // 2.
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (!p.gone && p.arms && typeof p.arms.run === 'function') p.arms.run(dt);
  }
  // 3.
  rounds(dt);
  munitions(dt);
  remotes(dt);
  decoys(dt);
  // 4.
  debris(dt, trc);
  // 5.
  drawSparks(dt, trc);
  if (S.base && typeof S.base.lights === 'function') {
    const c = S.cam && S.cam.position ? S.cam.position : S.me ? S.me.pos : null;
    if (c) S.base.lights(trc, c, S.time);
  }
  each('lights', trc);
  // 6.
  if (trc) trc.end();
}

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Skarvel Two', pack: 'core', twice: true, words: ["You're out of missiles."] },
  { voice: 'Skarvel One', pack: 'core', words: ['Guns empty.'] },
  { voice: 'Overlord', pack: 'core', twice: true, words: GUNS_OUT },
  { voice: 'Overlord', pack: 'core', words: SLIDE_LINES },
]);
