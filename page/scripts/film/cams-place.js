// Where each of the film's own cameras stands, what it looks at and how it feels:
// `place` fills a view record from the shot's cast (subject, watched plane, victim,
// shown munition), its side and its age. It allocates nothing.
import { Vector3, Quaternion } from 'three';
import { clamp, lerp } from '../core/math.js';
import { groundH } from '../render/world.js';
import { SUN } from '../render/gl.js';
import { ss } from '../features/replay-world.js';
import { across, on } from '../features/replay-cameras.js';

// The film's own cameras; every other name is the replay's.
export const OWN = Object.freeze(['helmet', 'rack', 'cross', 'whip', 'drift', 'wall', 'sun', 'above', 'burst',
  'vapor', 'shadow', 'crane', 'xray', 'rip', 'canopy', 'engine', 'afar', 'chute', 'leapout', 'dive', 'grab',
  'throw', 'claim']);
// The cameras worked by an operator who lags and swings.
export const HAND = Object.freeze(['flyby', 'tele', 'wide', 'ground', 'wall', 'cross', 'whip', 'afar', 'burst']);

const UP = Object.freeze(new Vector3(0, 1, 0));
const X = Object.freeze(new Vector3(1, 0, 0));
const EYE = Object.freeze(new Vector3(0, 1, -4));
const DEG = 180 / Math.PI;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finV = (v) => !!v && fin(v.x) && fin(v.y) && fin(v.z);

// Scratch, used within one call only.
const _a = new Vector3(), _b = new Vector3(), _c = new Vector3(), _e = new Vector3();
const _q = new Quaternion(), _r = new Quaternion();

// Bigger aircraft are filmed from further back.
export const bigOf = (j) => Math.max((j && j.J && fin(j.J.len) ? j.J.len : 16) / 18, 0.85);

// The side of plane j the sun is on: +1 right, -1 left.
export const litOf = (j) => (j && j.r && SUN.dot(j.r) < 0 ? -1 : 1);

// The field of view in degrees (over the aspect ratio, at least 1) at which an object
// `len` metres long fills `frac` of the picture `dist` metres away (at least 8 m).
export function size(len, frac, dist, aspect) {
  const d = Math.max(8, fin(dist) ? dist : 8);
  return 2 * Math.atan(len / (2 * frac * d)) * DEG / Math.max(1, fin(aspect) ? aspect : 1);
}

// The cockpit eye of the drawn model (its root turned by the angle of attack, which
// in a hard turn is not where the flight maths has the pilot).
export function eyeOf(j, out) {
  const J = j.J, e = J && J.eye && finV(J.eye) ? J.eye : EYE;
  const root = J && J.root;
  if (root && root.visible && root.quaternion && finV(root.position)) {
    return out.copy(e).applyQuaternion(root.quaternion).add(root.position);
  }
  _q.copy(j.q);
  if (fin(j.aoa) && j.aoa !== 0) _q.multiply(_r.setFromAxisAngle(X, j.aoa));
  return out.copy(e).applyQuaternion(_q).add(j.pos);
}

// Eye point + x along j's right, y along its up, z along its forward axis.
function fromEye(j, x, y, z, out) {
  eyeOf(j, out);
  return out.addScaledVector(j.r, x).addScaledVector(j.u, y).addScaledVector(j.f, z);
}

// j's level heading: its flight's, else its nose's, else north.
function level(j, out) {
  const v = j.vel && j.vel.x * j.vel.x + j.vel.z * j.vel.z > 1 ? j.vel : j.f;
  out.set(v.x, 0, v.z);
  const l = out.length();
  return l > 1e-6 ? out.multiplyScalar(1 / l) : out.set(0, 0, -1);
}

// Moves p toward q by at most `most` metres.
function pull(p, q, k, most) {
  _e.subVectors(q, p);
  const l = _e.length();
  if (l > 1e-9) p.addScaledVector(_e, Math.min(k * l, most) / l);
  return p;
}

// Where the sun throws j's shadow on the terrain.
function shadowOf(j, out) {
  const sy = Math.max(0.05, SUN.y);
  out.copy(j.pos);
  for (let i = 0; i < 3; i++) {
    const h = j.pos.y - groundH(out.x, out.z);
    out.copy(j.pos).addScaledVector(SUN, -Math.max(0, h) / sy);
  }
  return out;
}

// Fills view o for own camera `name`. K is the shot's cast and clock: A the subject,
// B the watched plane (or null), v the victim, m the shown munition (or null), side,
// g the shot's age and d its length, x the seconds from the hit, aspect, and the
// film's places: pp (the planned point), drift, lv (the victim last seen), man (the
// man outside's chest, or null), jump (the leaving pilot, or null), tw (the torn wing's
// place, or null), pic (the picture's camera place, or null), cross (the pass, once
// found), near, fear, jh (the leaving pilot's heading). Returns false when the camera
// cannot stand (the replay's then places it).
export function place(name, K, o) {
  const A = K.A, B = K.B, v = K.v, m = K.m, side = K.side, g = K.g, d = K.d;
  const p = o.p, at = o.at;
  o.up.copy(UP); o.fov = 40; o.hard = true; o.wob = 0.5; o.k = 26; o.dof = 0; o.vis = 0; o.roll = 0;
  o.focus = A; o.keep = 0; o.slow = 14; o.munition = false;
  const u = d > 1e-6 ? clamp(g / d, 0, 1) : 0;
  switch (name) {
    case 'leapout': {
      on(A, 8.5 * side * bigOf(v), 3.4, 5 + 1.5 * g, p);
      eyeOf(A, at);
      if (K.man) at.lerp(K.man, 0.9 * ss(0, 0.8, g));
      o.fov = 48; o.wob = 1.6;
      break;
    }
    case 'dive': {
      const man = K.man || A.pos, near = K.near;
      _a.subVectors(A.pos, man);
      if (_a.lengthSq() > 1e-6) _a.normalize(); else _a.copy(A.f);
      across(_a, _b);
      p.copy(man).addScaledVector(_a, near ? 5.2 - g : -4.4)
        .addScaledVector(_b, side * (near ? 1.1 : 2.1)).addScaledVector(UP, near ? 0.5 : 1.3);
      at.copy(man); if (!near) at.addScaledVector(_a, 5);
      o.fov = near ? 42 : 60; o.wob = 2; o.roll = 0.16 * side;
      break;
    }
    case 'grab':
      fromEye(A, 6.4 * side, 1.7, 2.6 - 0.5 * g, p);
      eyeOf(A, at).addScaledVector(A.f, 2.8).addScaledVector(A.u, 0.2);
      if (K.man) pull(at, K.man, 1, 2.5);
      o.up.copy(A.u); o.fov = 58; o.wob = 1.8;
      break;
    case 'throw':
      fromEye(A, 7.5 * side, 2.2, 5.5, p);
      eyeOf(A, at).addScaledVector(A.f, -1.5);
      if (K.jump) pull(at, K.jump.pos, 0.5, 3);
      o.up.copy(A.u); o.fov = 60; o.wob = 2.2; o.roll = -0.1 * side;
      break;
    case 'claim': {
      const b = bigOf(v);
      on(A, (6.5 + 0.8 * g) * side * b, 1.1 + 0.5 * g, (15 - 1.2 * g) * b, p);
      on(A, 0, 0, 3, at);
      o.up.copy(A.u); o.fov = 42; o.wob = 0.7;
      break;
    }
    case 'helmet': {
      const lit = litOf(A);
      fromEye(A, lit * (K.fear ? 0.5 : 0.8), 0.5, lerp(3.5, 3.15, u), p);
      eyeOf(A, at).addScaledVector(A.u, 0.03);
      o.up.copy(A.u); o.fov = K.fear ? lerp(13, 8, u) : lerp(15, 12, u);
      o.wob = K.fear ? 1.8 : 0.9; o.dof = 1;
      break;
    }
    case 'rack': {
      const ez = v.J && v.J.eye && fin(v.J.eye.z) ? v.J.eye.z : EYE.z;
      on(v, 1.5 * side, 1.35, 4.2 - ez, p);
      eyeOf(v, at);
      if (m) at.lerp(m.pos, 0.12);
      o.up.copy(v.u); o.fov = 27; o.wob = 1.1; o.dof = 1; o.focus = v;
      break;
    }
    case 'vapor': {
      const b = bigOf(A);
      on(A, 9.5 * side * b, 3.4 * b, (5.5 - 0.5 * g) * b, p);
      on(A, 1.8 * side, 0, -2.2, at);
      o.up.copy(A.u); o.fov = 40; o.wob = 1.5;
      break;
    }
    case 'drift':
      level(A, _a); across(_a, _b);
      p.copy(A.pos).addScaledVector(_b, 58 * side).addScaledVector(_a, 3.2 * g - 10).addScaledVector(UP, 7 - g);
      at.copy(A.pos).addScaledVector(A.f, 2);
      o.fov = 24; o.wob = 0.5;
      break;
    case 'shadow': {
      const h = Math.max(0, A.pos.y - groundH(A.pos.x, A.pos.z));
      on(A, 18 * side, 0, -44, p).addScaledVector(UP, 24 + 0.12 * h);
      shadowOf(A, at).lerp(A.pos, 0.55);
      o.fov = 52; o.wob = 0.9;
      break;
    }
    case 'crane':
      level(A, _a);
      p.copy(A.pos).addScaledVector(_a, -(20 + 11 * g)).addScaledVector(UP, 3 + 1.5 * g * g);
      at.copy(A.pos).addScaledVector(_a, 8 + 6 * g);
      o.fov = 46; o.wob = 0.3;
      break;
    case 'wall':
      if (K.pic) p.copy(K.pic); else on(A, 420 * side, -40, 0, p);
      at.copy(A.pos);
      o.fov = size(19, 0.085, p.distanceTo(at), K.aspect); o.hard = false; o.wob = 0.8; o.k = 12;
      break;
    case 'sun':
      if (K.pic) p.copy(K.pic); else p.copy(A.pos).addScaledVector(SUN, -760);
      at.copy(p).addScaledVector(SUN, 1000);
      o.fov = 11; o.wob = 0.7;
      break;
    case 'above':
      if (K.pic) p.copy(K.pic); else p.copy(A.pos).addScaledVector(UP, 430);
      p.x += 0.86 * (A.pos.x - p.x); p.z += 0.86 * (A.pos.z - p.z);
      at.copy(p).addScaledVector(UP, -100);
      level(A, o.up);
      o.fov = 25; o.wob = 0.3;
      break;
    case 'burst':
      if (K.pic) p.copy(K.pic); else on(A, 16 * side, -7, 70, p);
      at.copy(A.pos);
      o.fov = 46; o.hard = false; o.wob = 1.4; o.k = 40;
      break;
    case 'cross': {
      const c = K.cross;
      p.copy(c.p);
      at.copy(K.T < c.t - 0.06 && B ? B.pos : A.pos);
      o.fov = clamp(size(19, 0.12, p.distanceTo(at), K.aspect), 9, 48); o.hard = false; o.wob = 1.6; o.k = 80;
      break;
    }
    case 'whip': {
      const W = B || v;
      on(W, side * (24 - 2 * g), 5, 15, p);
      const w = ss(0.5 * d, 0.62 * d, g);
      at.copy(w > 0.5 ? W.pos : A.pos);
      o.fov = lerp(clamp(size(19, 0.16, p.distanceTo(A.pos), K.aspect), 4, 40), 50, w);
      o.hard = false; o.wob = 1.2; o.k = 90;
      break;
    }
    case 'xray': {
      const x = K.x, b = bigOf(v);
      const a = side * (1.25 - 0.5 * ss(-3, 0.6, x));
      p.copy(v.pos).addScaledVector(v.r, Math.sin(a) * b * lerp(23, 14.5, ss(-3, 0, x)))
        .addScaledVector(v.f, (1 - 9 * Math.cos(a)) * b).addScaledVector(v.u, 2.6);
      on(v, 0, 0, -2.6, at);
      o.up.copy(v.u); o.fov = 47; o.wob = 0.7; o.focus = v;
      break;
    }
    case 'rip': {
      const b = bigOf(v), q = v.wingOff === 1 ? 1 : -1;
      on(v, q * (12.5 + g) * b, 4.6 * b, 7.5 * b, p);
      on(v, 2.6 * q, 0, 0, at);
      if (K.tw) at.lerp(K.tw, 0.35);
      o.up.copy(v.u); o.fov = 47; o.wob = 1.6; o.roll = 0.12 * q; o.focus = v;
      break;
    }
    case 'canopy':
      fromEye(v, 1.3 * litOf(v), 0.95, 3.3 - 0.2 * g, p);
      eyeOf(v, at);
      o.up.copy(v.u); o.fov = 23; o.wob = 2; o.dof = 0.7; o.focus = v;
      break;
    case 'engine': {
      const b = bigOf(v);
      on(v, side * (5.2 + g) * b, 2.4 * b, -(18.5 + 2 * g) * b, p);
      on(v, 0, 0, -5, at);
      o.up.copy(v.u); o.fov = 44; o.wob = 2; o.roll = -0.1 * side; o.focus = v;
      break;
    }
    case 'afar':
      p.copy(K.pp).addScaledVector(K.drift, g);
      at.copy(K.lv);
      o.fov = clamp(size(46, 0.2, p.distanceTo(at), K.aspect), 3.5, 40);
      o.hard = false; o.wob = 0.9; o.k = 14; o.focus = v;
      break;
    case 'chute': {
      const J = K.jump;
      if (!J) return false;
      const q = clamp((J.t - 0.6) / 1.2, 0, 1);
      const a = K.jh + side * (2.4 + 0.1 * g), r = lerp(7, 15, q);
      p.set(Math.sin(a) * r, lerp(1.5, -1.8, q), -Math.cos(a) * r).add(J.pos);
      at.copy(J.pos).addScaledVector(UP, lerp(1, 4.6, q));
      o.fov = 46; o.wob = 0.8; o.keep = 9; o.focus = v;
      break;
    }
    default:
      return false;
  }
  return true;
}

// The hand-held replay cameras: the replay has placed them (o.p, o.fov); the film
// gives them what they look at and an operator.
export function handle(name, K, o) {
  const A = K.A, v = K.v, m = K.m;
  o.hard = false; o.dof = 0; o.vis = 0; o.roll = 0; o.keep = 0; o.munition = false;
  switch (name) {
    case 'flyby':
      o.at.copy((K.S || v).pos); o.wob = 1.3; o.k = 45; o.focus = K.S || v;
      return true;
    case 'tele':
      o.at.copy(K.lv); if (m) o.at.lerp(m.pos, 0.5);
      o.wob = 1; o.k = 14; o.focus = v;
      return true;
    case 'wide': case 'ground':
      o.at.copy(v ? K.lv : A.pos); o.wob = 1.1; o.k = 20; o.focus = v || A;
      return true;
    default:
      return false;
  }
}

// The squared distance of a and b at t (Infinity when either is missing).
function gap(state, a, b, t, sa, sb) {
  const x = state(a, t, sa);
  if (!x) return Infinity;
  if (b === null || b === undefined) return 0;
  const y = state(b, t, sb);
  return y ? x.p.distanceToSquared(y.p) : Infinity;
}

// The closest pass of a and b in the recorder's flight from t0 to t1, as seen through
// `state` (id, t, out): fills c.t and c.p (a's position there + 13 side across its
// path, 6 down and 9 along it). False when either is never there.
export function closest(state, a, b, t0, t1, side, c, sa, sb) {
  let best = Infinity, bt = NaN;
  const n = clamp(Math.ceil((t1 - t0) * 45), 1, 900);
  for (let i = 0; i <= n; i++) {
    const t = t0 + (t1 - t0) * i / n;
    const x = state(a, t, sa), y = b === null || b === undefined ? null : state(b, t, sb);
    if (!x || (b !== null && b !== undefined && !y)) continue;
    const dd = y ? x.p.distanceToSquared(y.p) : 0;
    if (dd < best) { best = dd; bt = t; }
  }
  if (!fin(bt)) return false;
  // Narrowed between the samples around the closest one.
  const step = (t1 - t0) / n;
  let lo = Math.max(t0, bt - step), hi = Math.min(t1, bt + step);
  for (let i = 0; i < 24; i++) {
    const m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    const d1 = gap(state, a, b, m1, sa, sb), d2 = gap(state, a, b, m2, sa, sb);
    if (d1 <= d2) hi = m2; else lo = m1;
  }
  const tm = (lo + hi) / 2;
  if (gap(state, a, b, tm, sa, sb) <= best) bt = tm;
  const x = state(a, bt, sa);
  c.t = bt;
  _c.copy(x.v);
  if (_c.lengthSq() > 1e-6) _c.normalize(); else _c.set(0, 0, -1);
  across(_c, _b);
  c.p.copy(x.p).addScaledVector(_b, 13 * side).addScaledVector(UP, -6).addScaledVector(_c, 9);
  return true;
}
