// How far a shot can reach: the motor flown on at a coarse step from the shooter's
// speed until it slows below 330 m/s after burning out, or its seeker's life ends.
// The launch-zone ladder reads it every frame; it depends on nothing but the definition.
import { clamp } from '../core/math.js';

const NONE = Object.freeze({});
const num = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

export function reach(a, sp, upH = 0) {
  const M = a && a.motor;
  if (!M) return 0;
  const K = a.seek || NONE;
  const type = typeof M.type === 'function' ? 'boost' : M.type || 'boost';
  if (type === 'fall') return sp * Math.sqrt(2 * Math.max(upH, 1) / 9.81);
  if (type === 'glide') return Math.min(num(K.range, Infinity), sp * 14 + upH * 4.5);
  if (type === 'cruise') return num(M.speed, 0) * num(M.burn, 0);
  const h = 0.25, life = num(K.life, 10);
  const delay = num(M.delay, 0), b1 = num(M.burn, 0), b2 = num(M.burn2, 0), th2 = num(M.thrust2, 0);
  const lo = num(M.vmin, 0), hi = num(M.vmax, 900);
  let s = Math.max(sp + 25, lo), d = 0;
  for (let t = 0; t < life; t += h) {
    if (t > delay && t < delay + b1) s += num(M.thrust, 0) * h;
    else if (th2 && t > delay && t < delay + b1 + b2) s += th2 * h;
    else if (t > delay) s -= num(M.coast, 48) * h;
    s = clamp(s, lo, hi);
    d += s * h;
    if (t > delay + b1 + b2 && s < 330) break;
  }
  return d;
}
