// What the munition simulation's modules share: the list caps, reading a definition's
// numbers, the fixed directions, the hit record handed to strikes, a model for a
// munition or decoy, and the few answers about seekers more than one of them asks.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp } from '../core/math.js';
import { build } from './kit.js';

// Caps: the oldest goes first when a list is full.
export const MAX_MSLS = 70;
export const MAX_ROUNDS = 3000;
export const MAX_DECOYS = 96;
export const MAX_REMOTE_EACH = 26;
export const MAX_REMOTE = 4 * MAX_REMOTE_EACH;

export const NONE = Object.freeze({});
export const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
export const pickD = (v) => (Array.isArray(v) ? v[S.diff] ?? v[1] ?? v[0] : v);
export const nameOf = (v) => (Array.isArray(v) ? v[0] : v);
export const NEG_Z = Object.freeze(new Vector3(0, 0, -1));
export const UP = Object.freeze(new Vector3(0, 1, 0));
export const ZERO = Object.freeze(new Vector3());

// The weapon registry and the plane module both import sim.js, so the sibling modules
// do not import them (that would close a cycle): sim.js hands over what they need from
// there as it loads, before anything can step.
export const ext = { arm: null, up: null, boom: null };

// One record for every strike's details, filled in just before the strike.
export const INFO = { id: null, dir: new Vector3(), at: new Vector3(), mid: null };

// Closest approach over the coming step of a point moving at (vx, vy, vz) relative to
// a plane at pos with velocity vel; a point at rest relative to it is measured where it is.
export function closest(pos, vel, x, y, z, vx, vy, vz, dt) {
  const dx = (vx - (vel ? vel.x : 0)) * dt, dy = (vy - (vel ? vel.y : 0)) * dt, dz = (vz - (vel ? vel.z : 0)) * dt;
  const ox = pos.x - x, oy = pos.y - y, oz = pos.z - z;
  const ll = dx * dx + dy * dy + dz * dz;
  let t = ll > 1e-12 ? (ox * dx + oy * dy + oz * dz) / ll : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const ex = ox - dx * t, ey = oy - dy * t, ez = oz - dz * t;
  return Math.sqrt(ex * ex + ey * ey + ez * ez);
}

export const shadeOf = (o) => (o && (o.shade || (o.J && o.J.shade))) || undefined;

// A definition's model in the scene; a model that fails to build leaves none.
export function addMesh(a, shade) {
  let mesh = null;
  try {
    mesh = build(a, shade);
  } catch (e) {
    mesh = null;
  }
  if (mesh && S.scene && typeof S.scene.add === 'function') S.scene.add(mesh);
  return mesh;
}

// A fixed point the munition keeps as its own, for flying on to where something was.
export function ownPoint(m, p) {
  const d = m.spot || (m.spot = { p: new Vector3(), own: true });
  d.p.copy(p);
  return d;
}

// How brightly a target shows to a weapon's seeker.
export function shine(a, T) {
  const type = nameOf(a && a.seek && a.seek.type);
  const sig = T && T.sig;
  let v = 1;
  if (sig && type === 'heat') v = num(sig.heat, 1);
  else if (sig && (type === 'radar' || type === 'jam')) v = num(sig.radar, 1);
  return clamp(v, 0.35, 1.8);
}
