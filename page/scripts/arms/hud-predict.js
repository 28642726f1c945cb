// Where a falling or unguided store released now will reach the ground.
import { Vector3 } from 'three';
import { groundH } from '../render/world.js';

const NONE = Object.freeze({});
const UP = Object.freeze(new Vector3(0, 1, 0));
const NOSE = Object.freeze(new Vector3(0, 0, -1));

// Where a store of definition a released now from plane p reaches the ground: the
// answer record (reused: copy it before the next call) or null. Steps the store's
// own motor in fixed steps of 0.08 s for a falling store, 0.05 s for a burning one.
const _pos = new Vector3();
const _vel = new Vector3();
const _dir = new Vector3();
const HIT = { point: new Vector3(), t: 0 };
const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

export function predict(p, a) {
  if (!p || !p.pos || !a) return null;
  const M = a.motor || NONE, K = a.seek || NONE, W = a.warhead || NONE;
  const type = typeof M.type === 'string' ? M.type : 'boost';
  const falls = type === 'fall' || type === 'late';
  const life = Math.min(num(K.life, 20), 26);
  const h = falls ? 0.08 : 0.05;
  // A store that splits near the ground opens there: bomblets fall with more drag.
  const fz = W.splits && Array.isArray(W.fuse) && W.fuse[0] === 'ground' ? num(W.fuse[1], 0) : -Infinity;
  const u = p.u || UP, f = p.f || NOSE;
  _pos.copy(p.pos).addScaledVector(u, -1.5);
  let sp = Math.max(num(p.sp, 0) + 25, 90);
  if (falls) {
    if (p.vel) _vel.copy(p.vel); else _vel.copy(f).multiplyScalar(sp);
    _vel.addScaledVector(u, -num(M.push, 7));
  } else {
    _dir.copy(f);
    _vel.copy(_dir).multiplyScalar(sp);
  }
  const delay = num(M.delay, 0), burn = num(M.burn, 0), thrust = num(M.thrust, 0);
  const coast = num(M.coast, 48), lo = num(M.vmin, 0), hi = num(M.vmax, 900), droop = num(M.droop, 0);
  const drag0 = type === 'late' ? 0.1 : num(M.drag, 0);
  let lit = !falls;
  for (let t = h; t <= life + 1e-9; t += h) {
    if (type === 'late' && !lit && t >= delay) {
      lit = true;
      sp = _vel.length();
      if (sp > 1e-6) _dir.copy(_vel).multiplyScalar(1 / sp); else _dir.copy(f);
    }
    if (lit) {
      if (t > delay && t < delay + burn) sp += thrust * h; else sp -= coast * h;
      sp = sp < lo ? lo : sp > hi ? hi : sp;
      _dir.y -= droop * h / Math.max(sp, 60);
      const l = _dir.length();
      if (l > 1e-9) _dir.multiplyScalar(1 / l);
      _vel.copy(_dir).multiplyScalar(sp);
    } else {
      _vel.y -= 9.81 * h;
      const gh = groundH(_pos.x, _pos.z);
      const drag = _pos.y - gh < fz ? 0.25 : drag0;
      if (drag) _vel.multiplyScalar(Math.exp(-drag * h));
    }
    _pos.addScaledVector(_vel, h);
    const g = groundH(_pos.x, _pos.z);
    if (_pos.y < g) {
      HIT.point.set(_pos.x, g, _pos.z);
      HIT.t = t;
      return HIT;
    }
  }
  return null;
}
