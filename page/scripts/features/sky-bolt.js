// The lightning bolt: a jagged line of 16 segments from the cloud base down, with side
// branches, kept as flat numbers and drawn as glowing streaks in the tracer batch (no
// draw call of its own). The shape draws from the looks' own source.
import { seeded } from '../core/math.js';

export const SEGS = 16;
export const BRANCH_SEGS = 5;
export const LIFE = 0.42;
// More than a bolt ever needs: 16 segments and on average a handful of branches.
export const MAX_SEGS = 192;
const F = 7; // ax, ay, az, bx, by, bz, width

const look = seeded(31337);
const r1 = () => look() * 2 - 1;

export const bolt = { on: false, n: 0, seg: new Float32Array(MAX_SEGS * F), get t() { return clk[0]; }, get life() { return clk[1]; } };
// Its age and life in a typed array, so ageing it stores no new numbers.
const clk = new Float64Array([0, LIFE]);

// Points of one line, reused: 17 points a level, two levels deep.
const pts = [new Float32Array((SEGS + 1) * 3), new Float32Array((BRANCH_SEGS + 1) * 3), new Float32Array((BRANCH_SEGS + 1) * 3)];

function put(ax, ay, az, bx, by, bz, w) {
  if (bolt.n >= MAX_SEGS) return;
  const s = bolt.seg, k = bolt.n++ * F;
  s[k] = ax; s[k + 1] = ay; s[k + 2] = az; s[k + 3] = bx; s[k + 4] = by; s[k + 5] = bz; s[k + 6] = w;
}

// One jagged line of `segs` segments from a to b, width w0 falling by up to 40 %; each
// inner point is pushed off the straight line by (±1, ±0.35, ±1) × 0.075 × its length.
// On levels 0 and 1 every point may sprout a branch of 5 segments (chance 0.24).
function line(level, ax, ay, az, bx, by, bz, segs, w0) {
  const P = pts[level];
  const len = Math.sqrt((bx - ax) ** 2 + (by - ay) ** 2 + (bz - az) ** 2), j = 0.075 * len;
  for (let i = 0; i <= segs; i++) {
    const f = i / segs, inner = i > 0 && i < segs;
    P[i * 3] = ax + (bx - ax) * f + (inner ? r1() * j : 0);
    P[i * 3 + 1] = ay + (by - ay) * f + (inner ? r1() * 0.35 * j : 0);
    P[i * 3 + 2] = az + (bz - az) * f + (inner ? r1() * j : 0);
  }
  for (let i = 0; i < segs; i++) {
    const w = w0 * (1 - 0.4 * (i / segs));
    put(P[i * 3], P[i * 3 + 1], P[i * 3 + 2], P[i * 3 + 3], P[i * 3 + 4], P[i * 3 + 5], w);
    if (level < 2 && look() < 0.24) {
      const x = P[i * 3], y = P[i * 3 + 1], z = P[i * 3 + 2];
      line(level + 1, x, y, z, x + 500 * r1(), y - 200 - 500 * look(), z + 500 * r1(), BRANCH_SEGS, 0.4 * w);
    }
  }
}

// A new bolt from (ax, ay, az) down to (bx, by, bz).
export function make(ax, ay, az, bx, by, bz) {
  bolt.n = 0;
  clk[0] = 0;
  clk[1] = LIFE;
  bolt.on = true;
  line(0, ax, ay, az, bx, by, bz, SEGS, 2.6);
}

export function step(dt) {
  if (!bolt.on || !(dt > 0)) return;
  clk[0] += dt;
  if (clk[0] > clk[1]) bolt.on = false;
}

// Each segment as a glowing streak of its width: v = 260 f (0.35 + 0.65 n), f = 1 for
// the first 0.06 s and then flickering down to nothing at the end of its life.
export function draw(trc, night) {
  if (!bolt.on || !trc || typeof trc.put !== 'function') return 0;
  const t = clk[0], f = t < 0.06 ? 1 : (0.35 + 0.65 * look()) * Math.max(0, 1 - t / clk[1]);
  const v = 260 * f * (0.35 + 0.65 * night);
  const s = bolt.seg;
  for (let i = 0; i < bolt.n; i++) {
    const k = i * F;
    trc.put(s[k], s[k + 1], s[k + 2], s[k + 3], s[k + 4], s[k + 5], s[k + 6], 0.7 * v, 0.8 * v, v);
  }
  return bolt.n;
}

// A world shift moves every point once.
export function shift(x, z) {
  const s = bolt.seg;
  for (let i = 0; i < bolt.n; i++) {
    const k = i * F;
    s[k] -= x; s[k + 2] -= z; s[k + 3] -= x; s[k + 5] -= z;
  }
}

export function clear() {
  bolt.on = false;
  bolt.n = 0;
  clk[0] = 0;
}
