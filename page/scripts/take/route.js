// The day's route: a line down the valleys of the repeating world that stays low
// between the walls, turns no tighter than a jet can and keeps away from itself. It
// follows from the seed alone, so every machine must compute the very same numbers:
// the sine and cosine here are the module's own polynomials (engines differ in the
// last bit of Math.sin), lengths use Math.sqrt (correctly rounded everywhere, unlike
// hypot), the sort is stable and heights and rooms are stored as 32-bit floats.
// Building runs once per seed; `at`, `find` and `dir` allocate nothing.
import { Vector3 } from 'three';
import { near } from '../core/math.js';
import { groundH } from '../render/world.js';
import { BASES } from '../world/base.js';

// Metres between the route's points.
export const STEP = 60;
// A leg of the search.
export const LEG = 150;
export const LENGTH = 62000;

const TILE = 40960;
const BEAM = 46;
const TURNS = Object.freeze([-0.16, -0.08, 0, 0.08, 0.16]);

// ---- Deterministic sine and cosine: Cody–Waite reduction to ±π/4, then the classic
// minimax kernels. Only +, −, ×, Math.round: the same bits on every engine.
const PIO2_1 = 1.57079632673412561417e+00;
const PIO2_1T = 6.07710050650619224932e-11;
const INV_PIO2 = 6.36619772367581382433e-01;
const S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03, S3 = -1.98412698298579493134e-04,
  S4 = 2.75573137070700676789e-06, S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
const C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
  C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

function ksin(x) {
  const z = x * x, v = z * x;
  const r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  return x + v * (S1 + z * r);
}
function kcos(x) {
  const z = x * x;
  const r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  const hz = 0.5 * z, w = 1 - hz;
  return w + (((1 - w) - hz) + z * r);
}
let quad = 0;
function reduce(x) {
  const k = Math.round(x * INV_PIO2);
  quad = ((k % 4) + 4) % 4;
  return (x - k * PIO2_1) - k * PIO2_1T;
}
export function dsin(x) {
  if (!Number.isFinite(x)) return NaN;
  const r = reduce(x);
  return quad === 0 ? ksin(r) : quad === 1 ? kcos(r) : quad === 2 ? -ksin(r) : -kcos(r);
}
export function dcos(x) {
  if (!Number.isFinite(x)) return NaN;
  const r = reduce(x);
  return quad === 0 ? kcos(r) : quad === 1 ? -ksin(r) : quad === 2 ? -kcos(r) : ksin(r);
}

// The bases' strip frames, with the module's own sine and cosine.
const SITES = BASES.map((b) => ({ x: b.x, z: b.z, c: dsin(b.h), s: -dcos(b.h) }));
function nearBase(x, z) {
  let best = SITES[0], bd = Infinity;
  for (let i = 0; i < SITES.length; i++) {
    const b = SITES[i];
    const dx = near(x, b.x) - b.x, dz = near(z, b.z) - b.z;
    const d = dx * dx + dz * dz;
    if (d < bd) { bd = d; best = b; }
  }
  const dx = near(x, best.x) - best.x, dz = near(z, best.z) - best.z;
  const a = dx * best.c + dz * best.s, r = -dx * best.s + dz * best.c;
  return Math.abs(a) < 2600 && Math.abs(r) < 1500;
}

// The route's random source: a 32-bit linear congruential generator (exact in doubles).
export function lcg(seed) {
  let n = seed >>> 0;
  return () => {
    n = (n * 1664525 + 1013904223) % 4294967296;
    return n / 4294967296;
  };
}

const hold = (v, a, b) => (v < a ? a : v > b ? b : v);

// ---- The beam search ----

function node(x, z, g, h, w, c, parent, k) {
  return { x, z, g, h, w, c, parent, k };
}

const byCost = (a, b) => (a.c - b.c) || (a.k - b.k);
const keys = new Set();

// The next beam from the nodes made (each with its cost c and making order k): the
// cheapest first, equal costs in the order made, one node per rounded key
// (x / 130, z / 130, 5 × heading; halves round up), at most `size` of them.
export function keep(made, size = BEAM) {
  made.sort(byCost);
  keys.clear();
  const next = [];
  for (let j = 0; j < made.length && next.length < size; j++) {
    const m = made[j];
    const key = Math.round(m.x / 130) + ',' + Math.round(m.z / 130) + ',' + Math.round(5 * m.h);
    if (keys.has(key)) continue;
    keys.add(key);
    next.push(m);
  }
  return next;
}

// Five ways out of every beam node per leg; the cheapest distinct 46 go on.
export function search(x0, z0, h0, legs) {
  let beam = [node(x0, z0, groundH(x0, z0), h0, 0, 0, null, 0)];
  const made = [];
  for (let i = 0; i < legs; i++) {
    made.length = 0;
    const fourth = i % 4 === 0;
    let k = 0;
    for (let j = 0; j < beam.length; j++) {
      const o = beam[j];
      for (let t = 0; t < TURNS.length; t++) {
        const w = 0.55 * o.w + 0.45 * TURNS[t];
        const a = o.h + w;
        const sa = dsin(a), ca = dcos(a);
        const X = o.x + sa * LEG, Z = o.z - ca * LEG;
        const g = groundH(X, Z);
        // (sx, sz) = (cos a, sin a) points to the right.
        const wl = Math.max(groundH(X - ca * 260, Z - sa * 260) - g, 0.6 * (groundH(X - ca * 560, Z - sa * 560) - g));
        const wr = Math.max(groundH(X + ca * 260, Z + sa * 260) - g, 0.6 * (groundH(X + ca * 560, Z + sa * 560) - g));
        const wall = hold(wl, -60, 240) + hold(wr, -60, 240) - 0.25 * Math.abs(wl - wr);
        const climb = Math.abs(g - o.g) / LEG;
        let c = o.c + (g - 700) / 620 + Math.max(0, g - 2000) / 90 - wall / 62 + 1.1 * Math.abs(w)
          + 9 * Math.max(0, climb - 0.32);
        if (fourth) {
          if (nearBase(X, Z)) c += 9;
          let n = 0;
          for (let p = o.parent; p; p = p.parent, n++) {
            if (n > 14 && n % 3 === 0 && Math.abs(near(p.x, X) - X) < 900 && Math.abs(near(p.z, Z) - Z) < 900) c += 5;
          }
        }
        made.push(node(X, Z, g, a, w, c, o, k++));
      }
    }
    beam = keep(made);
  }
  const pts = [];
  for (let p = beam[0]; p; p = p.parent) pts.push(p);
  pts.reverse();
  return { pts, mean: legs > 0 ? beam[0].c / legs : 0 };
}

// ---- The route ----

function smoothXZ(x, z, passes) {
  const n = x.length;
  let ax = x.slice(), az = z.slice();
  for (let k = 0; k < passes; k++) {
    const bx = ax.slice(), bz = az.slice();
    for (let i = 1; i < n - 1; i++) {
      bx[i] = (ax[i - 1] + 2 * ax[i] + ax[i + 1]) / 4;
      bz[i] = (az[i - 1] + 2 * az[i] + az[i + 1]) / 4;
    }
    ax = bx; az = bz;
  }
  return [ax, az];
}

// Points every 60 m along the polyline, from its first point, the rest of each
// segment carried into the next.
function resample(x, z) {
  const ox = [x[0]], oz = [z[0]];
  let left = STEP;
  for (let i = 0; i + 1 < x.length; i++) {
    const dx = x[i + 1] - x[i], dz = z[i + 1] - z[i];
    const L = Math.sqrt(dx * dx + dz * dz);
    let d = 0;
    while (L - d >= left) {
      d += left;
      ox.push(x[i] + dx * (d / L));
      oz.push(z[i] + dz * (d / L));
      left = STEP;
    }
    left -= L - d;
  }
  return [Float64Array.from(ox), Float64Array.from(oz)];
}

let _dx = 0, _dz = 0;
function dirAt(R, i) {
  const n = R.n;
  const a = i > 0 ? i - 1 : 0, b = i < n - 1 ? i + 1 : n - 1;
  const dx = R.x[b] - R.x[a], dz = R.z[b] - R.z[a];
  let L = Math.sqrt(dx * dx + dz * dz);
  if (!(L > 0)) L = 1;
  _dx = dx / L; _dz = dz / L;
}

const _dir = new Vector3();

export class Route {
  constructor(seed = 0, length = LENGTH) {
    const s = Number.isFinite(seed) ? Math.floor(Math.abs(seed)) % 4294967296 : 0;
    const len = Number.isFinite(length) && length > 0 ? Math.max(4 * LEG, length) : LENGTH;
    this.seed = s;
    const draw = lcg(s);
    // 1 and 2. Five tries from the lowest of 260 random points.
    let best = null;
    for (let t = 0; t < 5; t++) {
      let bx = 0, bz = 0, bg = Infinity;
      for (let i = 0; i < 260; i++) {
        const x = draw() * TILE;
        const z = draw() * TILE;
        const g = groundH(x, z);
        if (g < bg) { bg = g; bx = x; bz = z; }
      }
      const h = draw() * 6.283;
      const r = search(bx, bz, h, 46);
      if (!best || r.mean < best.mean) best = r;
    }
    // 3. The whole length from six legs into the best try.
    const p6 = best.pts[Math.min(6, best.pts.length - 1)];
    const line = search(p6.x, p6.z, p6.h, Math.ceil(len / LEG)).pts;
    // 4 and 5.
    const [sx, sz] = smoothXZ(line.map((p) => p.x), line.map((p) => p.z), 3);
    const [x, z] = resample(sx, sz);
    this.x = x;
    this.z = z;
    const n = x.length;
    this.n = n;
    this.len = (n - 2) * STEP;
    // 6. The crest across the route.
    const top = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      dirAt(this, i);
      const rx = -_dz, rz = _dx;
      let m = Math.max(0, groundH(x[i], z[i]));
      for (const o of [70, 35, -35, -70]) m = Math.max(m, groundH(x[i] + rx * o, z[i] + rz * o));
      top[i] = m;
    }
    // 7. Looking ahead, so the line rises over what is coming.
    const y = new Float32Array(n);
    for (let i = 0; i < n; i++) {
      let m = 0;
      for (let k = -5; k <= 9; k++) m = Math.max(m, top[hold(i + k, 0, n - 1)] - 9 * Math.abs(k - 1));
      y[i] = m;
    }
    // 8.
    for (let k = 0; k < 4; k++) {
      for (let i = 1; i < n - 1; i++) y[i] = Math.max(top[i], (y[i - 1] + 2 * y[i] + y[i + 1]) / 4);
    }
    this.y = y;
    // 9 and 10. The room on each side.
    const l = new Float32Array(n), r = new Float32Array(n);
    for (let i = 0; i < n; i++) {
      dirAt(this, i);
      const rx = -_dz, rz = _dx;
      l[i] = room(x[i], z[i], -rx, -rz, y[i]);
      r[i] = room(x[i], z[i], rx, rz, y[i]);
    }
    for (const v of [l, r]) {
      for (let k = 0; k < 6; k++) {
        for (let i = 1; i < n - 1; i++) v[i] = Math.min(v[i], (v[i - 1] + 2 * v[i] + v[i + 1]) / 4 + 6);
      }
    }
    this.l = l;
    this.r = r;
  }

  // The horizontal unit direction at point i (into out, else a scratch vector).
  dir(i, out = _dir) {
    const k = Number.isFinite(i) ? hold(Math.round(i), 0, this.n - 1) : 0;
    dirAt(this, k);
    return out.set(_dx, 0, _dz);
  }

  // The place s metres along, its point at the copy nearest ref; fills pl.
  at(s, ref, pl = _place) {
    let k = s / STEP;
    if (!Number.isFinite(k)) k = 0;
    k = hold(k, 0, this.n - 2.001);
    const i = Math.floor(k), f = k - i;
    const x = this.x, z = this.z, y = this.y;
    let px = x[i] + (x[i + 1] - x[i]) * f, pz = z[i] + (z[i + 1] - z[i]) * f;
    if (ref && Number.isFinite(ref.x) && Number.isFinite(ref.z)) { px = near(px, ref.x); pz = near(pz, ref.z); }
    pl.p.set(px, y[i] + (y[i + 1] - y[i]) * f, pz);
    dirAt(this, i);
    const ax = _dx, az = _dz;
    dirAt(this, i + 1);
    let dx = ax + (_dx - ax) * f, dz = az + (_dz - az) * f;
    let L = Math.sqrt(dx * dx + dz * dz);
    if (!(L > 0)) L = 1;
    dx /= L; dz /= L;
    pl.d.set(dx, 0, dz);
    pl.r.set(-dz, 0, dx);
    pl.left = this.l[i];
    pl.right = this.r[i];
    pl.s = k * STEP;
    return pl;
  }

  // How far along the route pos is, searched around s0.
  find(pos, s0, span = 1500) {
    const base = Number.isFinite(s0) ? s0 : 0;
    if (!pos || !Number.isFinite(pos.x) || !Number.isFinite(pos.z)) return hold(base, 0, this.len);
    const w = Number.isFinite(span) && span > 0 ? span : 1500;
    const last = this.n - 2;
    let lo = Math.max(0, Math.floor((base - 0.4 * w) / STEP));
    let hi = Math.min(last, Math.ceil((base + w) / STEP));
    if (lo > last) lo = last;
    if (hi < lo) hi = lo;
    let bi = lo, bd = Infinity;
    for (let i = lo; i <= hi; i++) {
      const dx = near(this.x[i], pos.x) - pos.x, dz = near(this.z[i], pos.z) - pos.z;
      const d = dx * dx + dz * dz;
      if (d < bd) { bd = d; bi = i; }
    }
    dirAt(this, bi);
    const ox = pos.x - near(this.x[bi], pos.x), oz = pos.z - near(this.z[bi], pos.z);
    const along = hold(ox * _dx + oz * _dz, -STEP, STEP);
    return hold(bi * STEP + along, 0, this.len);
  }

  // A checksum of the points, heights and rooms (FNV-1a over their bytes), to compare
  // machines.
  sum() {
    let h = 0x811c9dc5;
    for (const a of [this.x, this.z, this.y, this.l, this.r]) {
      const b = new Uint8Array(a.buffer, a.byteOffset, a.byteLength);
      for (let i = 0; i < b.length; i++) h = Math.imul(h ^ b[i], 16777619);
    }
    return (h >>> 0).toString(16).padStart(8, '0');
  }
}

// A place record for `at`.
export function spot() {
  return { p: new Vector3(), d: new Vector3(0, 0, -1), r: new Vector3(1, 0, 0), left: 60, right: 60, s: 0 };
}
const _place = spot();

// 60 m, then 40 m more while the ground 40 m beyond stays under 45 m above the line.
function room(x, z, ux, uz, y) {
  let w = 60;
  while (w < 420 && groundH(x + ux * (w + 40), z + uz * (w + 40)) < y + 45) w += 40;
  return w;
}
