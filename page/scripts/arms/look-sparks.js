// Sparks: short glowing streaks that fall, slow down and fade, kept oldest first in
// flat arrays so a full sky of them allocates nothing.
import { groundH } from '../render/world.js';

export const MAX_SPARKS = 420;
const DROP = 40; // when full, the oldest this many make room at once
const F = 11;    // x, y, z, vx, vy, vz, age, life, r, g, b ... and width in its own array

const d = new Float32Array(MAX_SPARKS * F);
const wid = new Float32Array(MAX_SPARKS);
let n = 0;

const fin = Number.isFinite;

export function sparkCount() { return n; }

export function addSpark(x, y, z, vx, vy, vz, life, r, g, b, w) {
  if (!(fin(x) && fin(y) && fin(z) && fin(vx) && fin(vy) && fin(vz))) return;
  if (!(life > 0) || !fin(life)) return;
  if (n >= MAX_SPARKS) {
    d.copyWithin(0, DROP * F, n * F);
    wid.copyWithin(0, DROP, n);
    n -= DROP;
  }
  const k = n * F;
  d[k] = x; d[k + 1] = y; d[k + 2] = z;
  d[k + 3] = vx; d[k + 4] = vy; d[k + 5] = vz;
  d[k + 6] = 0; d[k + 7] = life;
  d[k + 8] = fin(r) ? r : 40; d[k + 9] = fin(g) ? g : 17; d[k + 10] = fin(b) ? b : 5;
  wid[n] = w > 0 && fin(w) ? w : 0.05;
  n++;
}

// One step: age, die (end of life, or half a metre into the ground), damp, fall, move,
// and put each one into the streak batch.
export function stepSparks(dt, trc) {
  if (!(dt >= 0)) dt = 0;
  const damp = Math.exp(-1.5 * dt), put = trc && typeof trc.put === 'function';
  let j = 0;
  for (let i = 0; i < n; i++) {
    const k = i * F;
    const age = d[k + 6] + dt, life = d[k + 7];
    if (age >= life) continue;
    let vx = d[k + 3] * damp, vy = d[k + 4] * damp - 9.81 * dt, vz = d[k + 5] * damp;
    const x = d[k] + vx * dt, y = d[k + 1] + vy * dt, z = d[k + 2] + vz * dt;
    if (y < groundH(x, z) - 0.5) continue;
    const o = j * F;
    d[o] = x; d[o + 1] = y; d[o + 2] = z;
    d[o + 3] = vx; d[o + 4] = vy; d[o + 5] = vz;
    d[o + 6] = age; d[o + 7] = life;
    if (o !== k) { d[o + 8] = d[k + 8]; d[o + 9] = d[k + 9]; d[o + 10] = d[k + 10]; wid[j] = wid[i]; }
    if (put) {
      const f = Math.pow(1 - age / life, 1.5), f2 = f * f;
      trc.put(x, y, z, x - vx * 0.012, y - vy * 0.012, z - vz * 0.012, wid[j], d[o + 8] * f, d[o + 9] * f2, d[o + 10] * f2);
    }
    j++;
  }
  n = j;
}

export function clearSparkPool() { n = 0; }

export function shiftSparkPool(x, z) {
  for (let i = 0; i < n; i++) { d[i * F] -= x; d[i * F + 2] -= z; }
}

// For tests and the benchmark: spark i's position and velocity (oldest first).
export function sparkAt(i, out) {
  const k = i * F;
  out.x = d[k]; out.y = d[k + 1]; out.z = d[k + 2];
  out.vx = d[k + 3]; out.vy = d[k + 4]; out.vz = d[k + 5];
  out.age = d[k + 6]; out.life = d[k + 7];
  return out;
}
