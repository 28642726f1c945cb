// Guidance laws: each writes the direction the munition wants to fly into `out`
// (not normalised) and answers whether it did; the flight then turns the nose toward
// it at the weapon's turn rate. `aim` is the aim point (the target's position or the
// decoy's point) or null; T is the target the seeker still has, or null.
import { Vector3 } from 'three';
import { groundH } from '../render/world.js';
import { clamp } from '../core/math.js';
import { by } from './table.js';

const _a = new Vector3();
const _s = new Vector3();
const _u = new Vector3();
const ZERO = Object.freeze(new Vector3());
const NONE = Object.freeze({});
const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const K = (m) => (m.arm && m.arm.seek) || NONE;

// The direction to fly at speed sp from `from` to meet T, unnormalised, into out.
export function intercept(from, sp, T, out, k = 1) {
  const v = T.vel || ZERO;
  const a = _a.subVectors(T.pos, from);
  const A = v.lengthSq() - sp * sp, B = 2 * a.dot(v), C = a.lengthSq();
  let t = Math.sqrt(C) / Math.max(120, sp);
  const disc = B * B - 4 * A * C;
  if (Math.abs(A) > 1 && disc > 0) {
    const r = Math.sqrt(disc);
    const t1 = (-B - r) / (2 * A), t2 = (-B + r) / (2 * A);
    const lo = Math.min(t1, t2), hi = Math.max(t1, t2);
    const best = lo > 0 ? lo : hi;
    if (best > 0 && best < 1e8) t = best;
  }
  return out.copy(a).addScaledVector(v, clamp(t, 0, 7) * k);
}

// Height above the ground of the point `ahead` metres along the nose.
function clearance(m, ahead) {
  const x = m.pos.x + m.f.x * ahead, y = m.pos.y + m.f.y * ahead, z = m.pos.z + m.f.z * ahead;
  return y - groundH(x, z);
}

function pure(m, aim, T, dt, out) {
  if (!aim) return false;
  out.subVectors(aim, m.pos);
  return true;
}

function lead(m, aim, T, dt, out) {
  if (!aim) return false;
  out.subVectors(aim, m.pos);
  if (!T || !T.vel) return true;
  const d = out.length();
  const closing = Math.max(120, m.sp - T.vel.dot(m.f));
  const go = clamp(d / closing, 0, 5);
  out.addScaledVector(T.vel, go * num(K(m).lead, 0.92));
  return true;
}

function pro(m, aim, T, dt, out, k) {
  if (!aim) return false;
  if (T) intercept(m.pos, m.sp, T, out, num(k, num(K(m).lead, 1)));
  else out.subVectors(aim, m.pos);
  return true;
}

function loft(m, aim, T, dt, out) {
  if (!pro(m, aim, T, dt, out)) return false;
  const d = _s.subVectors(aim, m.pos).length();
  if (out.lengthSq() > 0) out.normalize();
  let up = clamp((d - 2200) / 6000, 0, 1) * num(K(m).loft, 0.2);
  if (m.t > 9) up *= 0.3;
  out.y += up;
  if (d > 1500) {
    const c = clearance(m, 700);
    if (c < 160) out.y += clamp((160 - c) / 400, 0, 0.5);
  }
  return true;
}

function top(m, aim, T, dt, out) {
  if (!aim) return false;
  out.subVectors(aim, m.pos);
  const h = Math.hypot(out.x, out.z);
  const raise = Math.min(h * num(K(m).top, 0.5) * clamp((h - 500) / 1600, 0, 1), 700);
  out.y += raise * clamp(1 - m.t / 60, 0, 1);
  if (h > 900) {
    const c = clearance(m, 400);
    if (c < 140) out.y += 3 * (140 - c);
  }
  return true;
}

// As lead, weaving round the lead direction in the plane across it.
function swarm(m, aim, T, dt, out) {
  if (!lead(m, aim, T, dt, out)) return false;
  const d = _s.subVectors(aim, m.pos).length();
  const l = out.length();
  if (!(l > 0)) return true;
  out.multiplyScalar(1 / l);
  const w = num(K(m).weave, 0.3) * clamp((d - 160) / 700, 0, 1);
  if (!(w > 0)) return true;
  const side = by.side(out, _s);         // level right; a fixed right when vertical
  const upv = _u.crossVectors(out, side);
  const len = upv.length();
  if (len > 1e-9) upv.multiplyScalar(1 / len); else upv.set(0, 0, 1);
  const ph = m.t * 5 + (m.n || 0) * 2.4;
  out.addScaledVector(side, Math.cos(ph) * w).addScaledVector(upv, Math.sin(ph) * w);
  return true;
}

// Rides the shooter's nose line: toward 260 m beyond its own projection onto it.
function beam(m, aim, T, dt, out) {
  const o = m.o;
  if (!o || !o.f || !o.pos || o.alive === false) return false;
  const along = Math.max(0, _s.subVectors(m.pos, o.pos).dot(o.f));
  out.copy(o.pos).addScaledVector(o.f, along + 260).sub(m.pos);
  return true;
}

// Holds a 240 m circle round the point where the law first ran. On that first step the
// munition sits on the centre, where the circle has no tangent: it flies its level nose
// outward until it has a radius to turn on.
function loiter(m, aim, T, dt, out) {
  if (!m.home) m.home = m.pos.clone();
  const c = m.home;
  const dx = m.pos.x - c.x, dz = m.pos.z - c.z, r = Math.hypot(dx, dz);
  if (r > 1) {
    const k = (240 - r) / (240 * r);
    out.set(-dz / r + dx * k, 0, dx / r + dz * k);
  } else {
    const l = Math.hypot(m.f.x, m.f.z);
    if (l > 1e-6) out.set(m.f.x / l, 0, m.f.z / l); else out.set(1, 0, 0);
  }
  out.y = clamp((c.y - m.pos.y) / 300, -0.3, 0.3);
  return true;
}

// Drones: chase and nip, else escort the owner 60 m to one side, else circle.
function hunt(m, aim, T, dt, out) {
  const o = m.o;
  if (T) {
    intercept(m.pos, m.sp, T, out, num(K(m).lead, 0.8));
    m.slow = m.pos.distanceTo(T.pos) < 260 && m.shots > 0 ? 0.78 : 1;
  } else if (o && o.pos && o.f && o.alive !== false) {
    m.slow = 1;
    const s = by.side(o.f, _s).multiplyScalar((m.n || 0) % 2 ? 60 : -60).add(o.pos);
    out.subVectors(s, m.pos);
    if (out.length() < 260) out.copy(o.f);
  } else {
    m.slow = 1;
    loiter(m, aim, T, dt, out);
  }
  const l = out.length();
  if (l > 0) out.multiplyScalar(1 / l);
  const c = clearance(m, 500);
  if (c < 130) out.y += clamp((130 - c) / 160, 0, 1.6);
  return true;
}

export const GUIDES = Object.freeze({
  none: () => false,
  pure,
  lead,
  pro: (m, aim, T, dt, out) => pro(m, aim, T, dt, out),
  loft,
  top,
  swarm,
  beam,
  loiter,
  hunt,
});

// Laws that steer without an aim point.
export const BLIND = Object.freeze(['beam', 'hunt', 'loiter']);
