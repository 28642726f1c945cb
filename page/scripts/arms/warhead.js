// Warheads, fuses and the one damage path every weapon's hit goes through: what a hit
// is worth by side and difficulty, the strike that notes what struck the victim, blast
// damage round a point, electronic stun and lasting fire (the `afterfire` plug-in).
import { Vector3 } from 'three';
import { plug, tell } from '../core/plug.js';
import { S } from '../core/state.js';
import { r1, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { sfx } from '../audio/audio.js';
import { fx } from './look.js';
import { from, by } from './table.js';

const NONE = Object.freeze({});
// Up: alive, in the world, off the ground and not away (the plane's own test; kept
// here so the registry's validation can load this module before the planes').
const up = (p) => !!p && p.alive && !p.gone && !p.gs && !p.away;
const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const pickD = (v) => (Array.isArray(v) ? v[S.diff] ?? v[1] ?? v[0] : v);
const FOE_K = [0.38, 0.52, 0.7];

// Sides: false/absent is ours; true (or a numbered side) is its own side.
export const sideOf = (x) => (x && x.foe) || false;
export const other = (a, b) => sideOf(a) !== sideOf(b);
export const sideName = (o) => (!o ? 'me' : o.foe ? 'foe' : o === S.me ? 'me' : 'wing');

const _foes = [];
// The planes that are up and of the other side than o. The list is reused: read it
// before the next call.
export function foesOf(o) {
  _foes.length = 0;
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (p !== o && up(p) && other(p, o)) _foes.push(p);
  }
  return _foes;
}

// What damage value d (a number, a triple or a by-side record) is worth fired by o.
export function worth(d, o) {
  if (d === undefined || d === null) return 0;
  if (typeof d === 'object' && !Array.isArray(d)) {
    const s = sideName(o);
    const v = +pickD(d[s] !== undefined ? d[s] : d.me);
    return Number.isFinite(v) ? v : 0;
  }
  const v = +pickD(d);
  if (!Number.isFinite(v)) return 0;
  return o && o.foe ? v * FOE_K[S.diff] : v;
}

// Fuses: a munition goes off when its fuse fires (never before the warhead's arm time).
const _d = new Vector3();
function near(m, v) {
  const r = num(v, 0);
  if (!(r > 0)) return false;
  const foes = foesOf(m.o);
  for (let i = 0; i < foes.length; i++) {
    _d.subVectors(foes[i].pos, m.pos);
    const d2 = _d.lengthSq();
    if (d2 > r * r) continue;
    // Passed behind the nose: this step is the closest it will come.
    if (_d.dot(m.f) < 0 || d2 < 0.09 * r * r) return true;
  }
  const props = S.props;
  for (let i = 0; i < props.length; i++) {
    const p = props[i];
    if (!p.alive || !other(p, m.o) || typeof p.test === 'function') continue;
    const lim = 0.5 * r + num(p.r, 0);
    if (p.pos.distanceToSquared(m.pos) < lim * lim) return true;
  }
  return false;
}

export const FUSES = Object.freeze({
  hit: () => false,
  near,
  time: (m, v) => m.t > num(v, Infinity),
  ground: (m, v) => m.pos.y - groundH(m.pos.x, m.pos.z) < num(v, -Infinity),
});

export function fuse(m) {
  const W = (m.arm && m.arm.warhead) || NONE;
  if (m.t < num(W.arm, 0.3)) return false;
  const f = W.fuse;
  if (typeof f === 'function') return !!f(m);
  const v = Array.isArray(f) ? f[1] : undefined;
  return !!from(FUSES, f, 'hit')(m, v);
}

// Split patterns: the velocity of round i of n into out.
const _s = new Vector3();
export const PATTERNS = Object.freeze({
  // A long carpet along the track; sideways is level and square to it (a fixed
  // sideways when the track is straight down).
  strip(m, i, n, out) {
    const side = by.side(m.v, _s);
    out.copy(m.v).multiplyScalar(0.72 + 0.5 * i / n).addScaledVector(side, rnd(22));
    out.y += rnd(7);
    return out;
  },
  ring(m, i, n, out) {
    const a = (i / n) * Math.PI * 2;
    out.copy(m.v).multiplyScalar(0.4);
    out.x += Math.cos(a) * 45; out.z += Math.sin(a) * 45; out.y += rnd(10);
    return out;
  },
  cone(m, i, n, out) {
    out.copy(m.v).addScaledVector(m.f, 300);
    out.x += rnd(40); out.y += rnd(40); out.z += rnd(40);
    return out;
  },
});

// What a struck victim notes for the kill camera, films and the squad link. Each
// victim keeps one record of its own and reuses it.
function note(p, how, info) {
  let n = p.struckNote;
  if (!n) n = p.struckNote = { arm: null, dir: new Vector3(), at: new Vector3(), t: 0, how: '', mid: null };
  n.arm = info && info.id !== undefined ? info.id : null;
  if (info && info.dir) n.dir.copy(info.dir); else n.dir.set(0, 0, 0);
  if (info && info.at) n.at.copy(info.at); else n.at.copy(p.pos);
  n.t = S.time;
  n.how = how;
  n.mid = info && info.mid !== undefined ? info.mid : null;
  return n;
}

// Every hit goes through here.
export function strike(p, dmg, o, how, info) {
  if (!p || typeof p.hurt !== 'function') return;
  // When a beam last touched the player (the HUD's beam warning reads it).
  if (how === 'beam' && p === S.me) S.beamT = S.time;
  p.struck = note(p, how, info);
  if (dmg > 0 && Number.isFinite(dmg)) p.hurt(dmg, o, how, info);
  // A squad friend's jet keeps the note until it hears of its own death.
  if (!(p.remote && p.human)) p.struck = null;
}

// A blast's share at distance d: full inside a quarter of the radius, falling to a
// quarter at its edge.
const share = (d, R) => (d < R / 4 ? 1 : 1 - 0.75 * ((d / R - 0.25) / 0.75));

// Blast damage of weapon a round pos; returns how many were hit.
const _dir = new Vector3();
const INFO = { id: null, dir: null, at: null, mid: null };
const lists = [];
let depth = 0;
const listAt = (d) => lists[d] || (lists[d] = []);
export function splash(pos, a, o, opts = NONE) {
  const W = (a && a.warhead) || NONE;
  const R = num(W.radius, 0);
  if (!(R > 0)) return 0;
  const how = opts.how || 'blast', skip = opts.skip || null;
  const base = worth(W.dmg, o) * num(opts.k, 1);
  let n = 0;
  if (base > 0) {
    // A strike may set off another blast (a prop that explodes as it dies), which
    // gathers foes again: each depth keeps its own copy of the list.
    const foes = listAt(depth++);
    try {
      n = blast(foes, pos, a, o, opts, R, base, how, skip);
    } finally {
      depth--;
      foes.length = 0;
    }
    if (n && o && o === S.me) { S.hitT = 0.3; sfx.snap(); }
  }
  const emp = num(W.emp, 0);
  if (emp > 0) {
    const t = emp * (o && o.foe ? 0.55 : 1);
    const foes = foesOf(o);
    for (let i = foes.length - 1; i >= 0; i--) if (foes[i].pos.distanceTo(pos) < R) stun(foes[i], t, o);
  }
  return n;
}

function blast(foes, pos, a, o, opts, R, base, how, skip) {
  let n = 0;
  const all = foesOf(o);
  for (let i = 0; i < all.length; i++) foes[i] = all[i];
  foes.length = all.length;
  for (let i = foes.length - 1; i >= 0; i--) {
    const p = foes[i];
    if (p === skip) continue;
    const d = p.pos.distanceTo(pos);
    if (!(d < R)) continue;
    if (opts.dir) _dir.copy(opts.dir); else { _dir.subVectors(p.pos, pos); if (d > 0) _dir.multiplyScalar(1 / d); }
    INFO.id = a.id; INFO.dir = _dir; INFO.at = pos; INFO.mid = opts.mid !== undefined ? opts.mid : null;
    strike(p, base * share(d, R), o, how, INFO);
    n++;
  }
  const props = S.props;
  for (let i = props.length - 1; i >= 0; i--) {
    const p = props[i];
    if (!p || p === skip || !p.alive || p.hard || !other(p, o)) continue;
    let d;
    if (typeof p.test === 'function') d = p.test(pos.x, pos.y, pos.z, 0.6 * R) ? 0 : Infinity;
    else d = Math.max(0, p.pos.distanceTo(pos) - num(p.r, 0));
    if (!(d < R)) continue;
    _dir.subVectors(p.pos, pos).normalize();
    INFO.id = a.id; INFO.dir = opts.dir || _dir; INFO.at = pos; INFO.mid = opts.mid !== undefined ? opts.mid : null;
    strike(p, base * share(d, R), o, how, INFO);
    n++;
  }
  return n;
}

// Electronics out for t seconds. A squad friend's jet is told (its own page applies
// it); only a plane this page flies is stunned here, and only the player's own jet has
// the lock timer that a stun clears.
export function stun(p, t, o) {
  if (!p || !(t > 0)) return;
  if (p.remote) {
    if (p.human) tell('arms', 'emp', p.id, r1(Math.min(t, 8)), o && o.id !== undefined ? o.id : 0);
    return;
  }
  if (p === S.me) S.lockT = 0;
  if (typeof p.stun === 'function') p.stun(t, o);
}

// Lasting fire: per victim the seconds left, damage per second, shooter, weapon id and
// the burn time gathered since the last strike.
export const burning = new Map();

export function ignite(p, F, o, id) {
  if (!p || !F) return;
  const t = num(F.t, 0);
  if (!(t > 0)) return;
  burning.set(p, { t, dps: F.dps, o: o || null, id: id || null, acc: 0 });
}

const SMOKE = Object.freeze({ life: 0.9, s0: 1, s1: 4.5, a: 0.8, heat: 1.2, alb: 0.08, drag: 1.6 });
const FIRE_INFO = { id: null, dir: null, at: null, mid: null };
const gone = [];
let burnDt = 0;

function burnOne(f, p) {
  f.t -= burnDt;
  f.acc += burnDt;
  if (f.t <= 0 || !p.alive || p.gone || p.gs) { gone.push(p); return; }
  const v = p.vel;
  fx.P.add(p.pos.x + rnd(2), p.pos.y + rnd(1), p.pos.z + rnd(2),
    v ? v.x * 0.5 : 0, v ? v.y * 0.5 : 0, v ? v.z * 0.5 : 0, SMOKE);
  if (f.acc > 0.4) {
    FIRE_INFO.id = f.id; FIRE_INFO.at = p.pos;
    const d = worth(f.dps, f.o) * f.acc;
    f.acc = 0;
    strike(p, d, f.o, 'fire', FIRE_INFO);
  }
}

function burn(dt) {
  if (!burning.size) return;
  gone.length = 0;
  burnDt = dt;
  burning.forEach(burnOne);
  for (let i = 0; i < gone.length; i++) burning.delete(gone[i]);
}

plug({
  id: 'afterfire',
  reset() { burning.clear(); },
  step(dt) { if (dt > 0) burn(dt); },
});

