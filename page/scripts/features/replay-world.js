// What the replay re-flies from: a clip's frames and events checked once as the clip
// begins (rows from squad friends may carry anything), the lookups the replay makes
// in them, and the fixed pools of sparks, tracer rounds and held beams it draws.
// Everything a frame calls works in place on preallocated arrays.
import { clamp } from '../core/math.js';

// Recorded positions beyond these are no flight of ours: the row is left out.
const FAR = 1e8, HIGH = 2e5, FAST = 2e4;
const NAME = 40;
// Rows read of one frame, at most: more than any fight flies.
const ROWS_P = 64, ROWS_M = 240;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const idOk = (v) => (typeof v === 'string' ? v.length <= NAME : fin(v));
const text = (v, n, d) => (typeof v === 'string' ? v.slice(0, n) : d);

export const ss = (e0, e1, x) => {
  // Equal edges make a step; a NaN input reads as the lower edge.
  if (!(e1 > e0)) return x >= e0 ? 1 : 0;
  const t = x <= e0 ? 0 : x >= e1 ? 1 : (x - e0) / (e1 - e0);
  return t === t ? t * t * (3 - 2 * t) : 0;
};

// A plane row [id, x, y, z, qx, qy, qz, qw, vx, vy, vz, g, burn, health, side, aoa,
// elevator, roll surface, torn wing, speed] cleaned into a new row, or null.
export function planeRow(r) {
  if (!Array.isArray(r) || r.length < 20 || !idOk(r[0])) return null;
  for (let i = 1; i < 20; i++) if (!fin(r[i])) return null;
  if (Math.abs(r[1]) > FAR || Math.abs(r[2]) > HIGH || Math.abs(r[3]) > FAR) return null;
  if (Math.abs(r[8]) > FAST || Math.abs(r[9]) > FAST || Math.abs(r[10]) > FAST) return null;
  const ql = Math.hypot(r[4], r[5], r[6], r[7]);
  if (!(ql > 1e-6) || !Number.isFinite(ql)) return null;
  const wing = r[18] >= 0 ? (r[18] >= 1 ? 1 : 0) : -1;
  return [r[0], r[1], r[2], r[3], r[4] / ql, r[5] / ql, r[6] / ql, r[7] / ql, r[8], r[9], r[10],
    clamp(r[11], -40, 40), clamp(r[12], 0, 1), r[13] === -1 ? -1 : clamp(r[13], 0, 1e4), r[14],
    clamp(r[15], -3.2, 3.2), clamp(r[16], -2, 2), clamp(r[17], -2, 2), wing, clamp(r[19], 0, FAST)];
}

// A munition row [id, x, y, z, fx, fy, fz, age, shooter, speed, weapon] cleaned, or null.
export function munRow(r) {
  if (!Array.isArray(r) || r.length < 11 || !idOk(r[0])) return null;
  for (let i = 1; i < 8; i++) if (!fin(r[i])) return null;
  if (!fin(r[9])) return null;
  if (Math.abs(r[1]) > FAR || Math.abs(r[2]) > HIGH || Math.abs(r[3]) > FAR) return null;
  const fl = Math.hypot(r[4], r[5], r[6]);
  if (!(fl > 1e-6) || !Number.isFinite(fl)) return null;
  const by = idOk(r[8]) ? r[8] : null;
  const a = Number.isInteger(r[10]) || (typeof r[10] === 'string' && r[10].length <= NAME) ? r[10] : null;
  return [r[0], r[1], r[2], r[3], r[4] / fl, r[5] / fl, r[6] / fl, clamp(r[7], 0, 1e4), by, clamp(r[9], 0, FAST), a];
}

function point(p) {
  if (!Array.isArray(p) || p.length < 3) return null;
  const x = p[0], y = p[1], z = p[2];
  if (!fin(x) || !fin(y) || !fin(z) || Math.abs(x) > FAR || Math.abs(y) > HIGH || Math.abs(z) > FAR) return null;
  return [x, y, z];
}
function speed(v) {
  if (!Array.isArray(v) || v.length < 3 || !fin(v[0]) || !fin(v[1]) || !fin(v[2])) return [0, 0, 0];
  return [clamp(v[0], -FAST, FAST), clamp(v[1], -FAST, FAST), clamp(v[2], -FAST, FAST)];
}
const size = (s, d) => (fin(s) ? clamp(s, 0, 6) : d);

// Particle options from a recorded puff, every field a bounded number.
function options(o) {
  const n = (v, d, lo, hi) => (fin(v) ? clamp(v, lo, hi) : d);
  const s = o && typeof o === 'object' ? o : {};
  return {
    life: n(s.life, 0.35, 0.01, 10), s0: n(s.s0, 0.5, 0, 60), s1: n(s.s1, 2.6, 0, 80), a: n(s.a, 0.7, 0, 1),
    heat: n(s.heat, 0, 0, 60), alb: n(s.alb, 0.3, 0, 1), drag: n(s.drag, 1, 0, 20), grav: n(s.grav, 0, -40, 40),
  };
}

const KINDS = ['boom', 'fx', 'puff', 'av', 'gun', 'beam', 'rail'];

// One recorded event cleaned into the replay's own record, or null.
export function eventOf(e) {
  if (!e || typeof e !== 'object' || !KINDS.includes(e.k) || !fin(e.t)) return null;
  const p = point(e.p);
  if (!p) return null;
  const r = { k: e.k, t: e.t, p, v: speed(e.v), s: 1, n: '', sf: 'air', o: null, c: 260, foe: !!e.foe,
    a: Number.isInteger(e.a) ? e.a : null, by: idOk(e.by) ? e.by : null, q: null };
  switch (e.k) {
    case 'boom': r.s = size(e.s, 1); break;
    case 'fx': r.s = size(e.s, 0.42); r.n = text(e.n, 24, 'pop'); r.sf = text(e.sf, 12, 'air'); break;
    case 'puff': r.o = options(e.o); break;
    case 'av': r.c = fin(e.c) ? clamp(e.c, 0, 600) : 260; break;
    case 'gun': if (!Array.isArray(e.v)) return null; break;
    default: r.q = point(e.q); if (!r.q) return null;
  }
  return r;
}

// A clip's frames and events as the replay reads them: frames in time order (one at
// an earlier time than the one before is dropped), hostile rows left out.
export function prepare(c) {
  const F = [], E = [];
  const f = Array.isArray(c.f) ? c.f : [];
  let last = -Infinity;
  for (let i = 0; i < f.length; i++) {
    const fr = f[i];
    if (!fr || !fin(fr.t) || fr.t < last) continue;
    last = fr.t;
    const p = [], m = [];
    if (Array.isArray(fr.p)) {
      for (let j = 0; j < fr.p.length && p.length < ROWS_P; j++) {
        const x = planeRow(fr.p[j]);
        if (x && !p.some((y) => y[0] === x[0])) p.push(x);
      }
    }
    if (Array.isArray(fr.m)) {
      for (let j = 0; j < fr.m.length && m.length < ROWS_M; j++) { const x = munRow(fr.m[j]); if (x) m.push(x); }
    }
    F.push({ t: fr.t, p, m });
  }
  const e = Array.isArray(c.e) ? c.e : [];
  for (let i = 0; i < e.length; i++) { const x = eventOf(e[i]); if (x) E.push(x); }
  E.sort((a, b) => a.t - b.t);
  return { F, E };
}

// Index of the last frame at or before t (0 when t is before them all).
export function frameAt(F, t) {
  let lo = 0, hi = F.length - 1;
  if (hi < 0 || !(t >= F[0].t)) return 0;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (F[mid].t <= t) lo = mid; else hi = mid - 1;
  }
  return lo;
}

export function rowOf(list, id) {
  for (let i = 0; i < list.length; i++) if (list[i][0] === id) return list[i];
  return null;
}
export function munOf(list, id, by) {
  for (let i = 0; i < list.length; i++) if (list[i][0] === id && list[i][8] === by) return list[i];
  return null;
}

// ---- Sparks: streaks that fall, fade and may smoke ----------------------------------

const SN = 15; // x y z vx vy vz age life r g b w drag smoke sm
export const MAX_SPARKS = 500;
const SMOKE = { life: 1.2, s0: 0.4, s1: 2.6, a: 0.45, heat: 0.2, alb: 0.15, drag: 1.5, grav: 0.5 };

export class Sparks {
  constructor(n = MAX_SPARKS) { this.max = n; this.n = 0; this.d = new Float64Array(n * SN); }
  clear() { this.n = 0; }
  add(x, y, z, vx, vy, vz, life, r, g, b, w, drag = 0.8, smoke = false) {
    if (this.n >= this.max || !(life > 0)) return;
    const d = this.d, o = this.n++ * SN;
    d[o] = x; d[o + 1] = y; d[o + 2] = z; d[o + 3] = vx; d[o + 4] = vy; d[o + 5] = vz;
    d[o + 6] = 0; d[o + 7] = life; d[o + 8] = r; d[o + 9] = g; d[o + 10] = b; d[o + 11] = w;
    d[o + 12] = drag; d[o + 13] = smoke ? 1 : 0; d[o + 14] = 0;
    // A spark made of bad numbers would only carry them on: never kept.
    for (let i = 0; i < 13; i++) if (!Number.isFinite(d[o + i])) { this.n--; return; }
  }
  update(dt, parts) {
    const d = this.d;
    let i = 0;
    while (i < this.n) {
      const o = i * SN;
      d[o + 6] += dt;
      if (d[o + 6] >= d[o + 7]) { d.copyWithin(o, (this.n - 1) * SN, this.n * SN); this.n--; continue; }
      const k = Math.exp(-d[o + 12] * dt);
      d[o + 3] *= k; d[o + 4] = d[o + 4] * k - 9.81 * dt; d[o + 5] *= k;
      d[o] += d[o + 3] * dt; d[o + 1] += d[o + 4] * dt; d[o + 2] += d[o + 5] * dt;
      if (d[o + 13] && parts) {
        d[o + 14] += dt * 30;
        while (d[o + 14] >= 1) { d[o + 14] -= 1; parts.add(d[o], d[o + 1], d[o + 2], 0, 1, 0, SMOKE); }
      }
      i++;
    }
  }
  // Streaks of 0.01 s of each spark's velocity relative to (rx, ry, rz).
  draw(trc, rx, ry, rz) {
    if (!trc) return;
    const d = this.d;
    for (let i = 0; i < this.n; i++) {
      const o = i * SN, f = 1 - d[o + 6] / d[o + 7];
      trc.put(d[o], d[o + 1], d[o + 2], d[o] - (d[o + 3] - rx) * 0.01, d[o + 1] - (d[o + 4] - ry) * 0.01,
        d[o + 2] - (d[o + 5] - rz) * 0.01, d[o + 11], d[o + 8] * f, d[o + 9] * f, d[o + 10] * f);
    }
  }
}

// ---- Tracer rounds: straight for 1.5 s ------------------------------------------------

const RN = 11; // x y z vx vy vz age r g b w
export class Rounds {
  constructor(n = 600) { this.max = n; this.n = 0; this.d = new Float64Array(n * RN); }
  clear() { this.n = 0; }
  add(x, y, z, vx, vy, vz, r, g, b, w) {
    if (this.n >= this.max) return;
    const d = this.d, o = this.n++ * RN;
    d[o] = x; d[o + 1] = y; d[o + 2] = z; d[o + 3] = vx; d[o + 4] = vy; d[o + 5] = vz; d[o + 6] = 0;
    d[o + 7] = r; d[o + 8] = g; d[o + 9] = b; d[o + 10] = w;
  }
  update(dt) {
    const d = this.d;
    let i = 0;
    while (i < this.n) {
      const o = i * RN;
      d[o + 6] += dt;
      if (d[o + 6] > 1.5) { d.copyWithin(o, (this.n - 1) * RN, this.n * RN); this.n--; continue; }
      d[o] += d[o + 3] * dt; d[o + 1] += d[o + 4] * dt; d[o + 2] += d[o + 5] * dt;
      i++;
    }
  }
  draw(trc) {
    if (!trc) return;
    const d = this.d;
    for (let i = 0; i < this.n; i++) {
      const o = i * RN, k = Math.min(0.012, d[o + 6]);
      trc.put(d[o], d[o + 1], d[o + 2], d[o] - d[o + 3] * k, d[o + 1] - d[o + 4] * k, d[o + 2] - d[o + 5] * k,
        d[o + 10], d[o + 7], d[o + 8], d[o + 9]);
    }
  }
}

// ---- Particle recipes the replay draws itself ------------------------------------------

export const FIRE = { life: 1, s0: 0.7, s1: 5, a: 0.9, heat: 1, alb: 0.09, drag: 2.1, grav: 0 };
export const BLAST_SMOKE = { life: 6, s0: 1.5, s1: 24, a: 0.72, heat: 0.4, alb: 0.1, drag: 1.3, grav: 1.2 };
export const FLASH = { life: 0.022, s0: 9, s1: 17, heat: 34, a: 1, alb: 0, drag: 1, grav: 0 };
export const TRAIL = { life: 4, s0: 0.45, s1: 4.6, a: 0.55, heat: 0, alb: 0.95, drag: 1.4, grav: 0 };
export const FLAME = { life: 0.02, s0: 2.2, s1: 2.2, heat: 30, a: 1, alb: 0, drag: 0, grav: 0 };
export const WING_SMOKE = { life: 1.6, s0: 0.7, s1: 4, a: 0.55, heat: 0.3, alb: 0.1, drag: 2, grav: 0 };
