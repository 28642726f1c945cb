// Geometry primitives of the airframe kit: lofted tubes, hulls from half-sections,
// aerofoil and flat-panelled lifting surfaces, and small parts. Everything is plain
// BufferGeometry in metres; the kit places and merges it.
import {
  BufferAttribute, BufferGeometry, CatmullRomCurve3, ConeGeometry, CylinderGeometry, Float32BufferAttribute,
  Matrix4, Quaternion, SphereGeometry, TorusGeometry, TubeGeometry, Vector3, CircleGeometry, PlaneGeometry, BoxGeometry,
} from 'three';

const TAU = Math.PI * 2;
const sgn = (v) => (v < 0 ? -1 : 1);
const _m = new Matrix4(), _q = new Quaternion(), _a = new Vector3(), _b = new Vector3(), _s = new Vector3();

export const cr = (a, b, c, d, t) =>
  0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (3 * b - a - 3 * c + d) * t * t * t);

function build(pos, idx, smooth = true) {
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute(pos, 3));
  if (idx) g.setIndex(idx);
  g.computeVertexNormals();
  return g;
}

// Results kept by their arguments; callers get their own copy.
const cache = new Map();
function kept(name, args, make) {
  const key = name + JSON.stringify(args);
  let g = cache.get(key);
  if (!g) { g = make(); cache.set(key, g); }
  return g.clone();
}

function loftRaw(rows, seg, sub, rake, inner) {
  const R = [];
  const n = rows.length;
  if (n === 1) R.push(rows[0]);
  for (let i = 0; i < n - 1; i++) {
    const a = rows[Math.max(0, i - 1)], b = rows[i], c = rows[i + 1], d = rows[Math.min(n - 1, i + 2)];
    for (let s = 0; s < sub; s++) {
      const t = s / sub;
      R.push(b.map((_, j) => cr(a[j], b[j], c[j], d[j], t)));
    }
  }
  if (n > 1) R.push(rows[n - 1]);
  const z0 = rows[0][0];
  const pos = [];
  for (const [z, x, y, w, t, bo, f] of R) {
    const e = 2 / Math.max(1.5, f);
    for (let j = 0; j < seg; j++) {
      const a = (TAU * j) / seg, ca = Math.cos(a), sa = Math.sin(a);
      const X = x + sgn(ca) * Math.abs(ca) ** e * Math.max(0.002, w);
      const Y = sgn(sa) * Math.abs(sa) ** e * Math.max(0.002, sa >= 0 ? t : bo);
      pos.push(X, y + Y, z - rake * Y * Math.max(0, 1 - (z - z0) / 1.5));
    }
  }
  const idx = [];
  for (let r = 0; r < R.length - 1; r++) {
    for (let j = 0; j < seg; j++) {
      const a = r * seg + j, b = r * seg + ((j + 1) % seg), c = a + seg, d = b + seg;
      // Rings run counter-clockwise seen from +z; rows run toward +z.
      if (inner) idx.push(a, c, b, b, c, d); else idx.push(a, b, c, b, d, c);
    }
  }
  const forward = R.length > 1 && R[R.length - 1][0] < R[0][0];
  if (forward) for (let i = 0; i < idx.length; i += 3) { const t = idx[i + 1]; idx[i + 1] = idx[i + 2]; idx[i + 2] = t; }
  return build(pos, idx);
}

// A lofted tube through LoftRows [z, x, y, half width, top, bottom, fullness].
export function loft(rows, seg = 40, sub = 6, rake = 0, inner = false) {
  return kept('loft', [rows, seg, sub, rake, inner], () => loftRaw(rows, seg, sub, rake, inner));
}

const prof = (u) => 2.6 * Math.sqrt(Math.max(0, u)) * (1 - u) * 0.75 + 0.02 * (1 - u);

// Normals averaged across flat triangles where they meet within 60°, so the
// aerofoil is smooth along the chord while its edges stay crisp.
function crisp(pos) {
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute(pos, 3));
  g.computeVertexNormals();
  const n = g.attributes.normal.array, p = pos;
  const sums = new Map();
  const keyOf = (i) => `${p[i * 3].toFixed(3)},${p[i * 3 + 1].toFixed(3)},${p[i * 3 + 2].toFixed(3)},${n[i * 3 + 1] < 0 ? 1 : 0}`;
  const cnt = p.length / 3;
  const keys = new Array(cnt);
  for (let i = 0; i < cnt; i++) {
    const k = keys[i] = keyOf(i);
    const s = sums.get(k) || [0, 0, 0];
    s[0] += n[i * 3]; s[1] += n[i * 3 + 1]; s[2] += n[i * 3 + 2];
    sums.set(k, s);
  }
  const out = new Float32Array(n.length);
  for (let i = 0; i < cnt; i++) {
    const s = sums.get(keys[i]);
    const l = Math.hypot(s[0], s[1], s[2]) || 1;
    const ax = s[0] / l, ay = s[1] / l, az = s[2] / l;
    const d = ax * n[i * 3] + ay * n[i * 3 + 1] + az * n[i * 3 + 2];
    if (d > 0.5) { out[i * 3] = ax; out[i * 3 + 1] = ay; out[i * 3 + 2] = az; } else {
      out[i * 3] = n[i * 3]; out[i * 3 + 1] = n[i * 3 + 1]; out[i * 3 + 2] = n[i * 3 + 2];
    }
  }
  g.setAttribute('normal', new BufferAttribute(out, 3));
  return g;
}

// A closed surface turned to face out by the sign of its volume.
function outward(pos) {
  let vol = 0;
  for (let i = 0; i < pos.length; i += 9) {
    vol += pos[i] * (pos[i + 4] * pos[i + 8] - pos[i + 5] * pos[i + 7]) - pos[i + 1] * (pos[i + 3] * pos[i + 8] - pos[i + 5] * pos[i + 6])
      + pos[i + 2] * (pos[i + 3] * pos[i + 7] - pos[i + 4] * pos[i + 6]);
  }
  if (vol < 0) for (let i = 0; i < pos.length; i += 9) for (let q = 0; q < 3; q++) { const t = pos[i + 3 + q]; pos[i + 3 + q] = pos[i + 6 + q]; pos[i + 6 + q] = t; }
  return pos;
}

function tri(out, P, a, b, c) { out.push(...P[a], ...P[b], ...P[c]); }

function wingRaw(st, c0, c1, m) {
  const rings = st.map(([s, le, te, y, th]) => {
    const r = [];
    for (let k = 0; k <= m; k++) {
      const f = k / m, u = c0 + (c1 - c0) * (c0 > 0 ? f : f ** 1.6);
      r.push([s, y + (prof(u) * th) / 2, le + (te - le) * u]);
    }
    for (let k = m; k >= 0; k--) {
      const f = k / m, u = c0 + (c1 - c0) * (c0 > 0 ? f : f ** 1.6);
      r.push([s, y - (prof(u) * th) / 2, le + (te - le) * u]);
    }
    return r;
  });
  const pos = [], N = 2 * m + 2;
  // Orientation: span grows along +x from root to tip; the upper side faces +y.
  const dir = st.length > 1 && st[st.length - 1][0] < st[0][0] ? -1 : 1;
  for (let i = 0; i < rings.length - 1; i++) {
    const A = rings[i], B = rings[i + 1];
    for (let k = 0; k < N - 1; k++) {
      const Q = [A[k], A[k + 1], B[k], B[k + 1]];
      if (dir > 0) { tri(pos, Q, 0, 1, 2); tri(pos, Q, 1, 3, 2); } else { tri(pos, Q, 0, 2, 1); tri(pos, Q, 1, 2, 3); }
    }
  }
  // End caps: a fan from the ring's middle.
  const cap = (R, flip) => {
    const c = [0, 0, 0];
    for (const p of R) { c[0] += p[0] / N; c[1] += p[1] / N; c[2] += p[2] / N; }
    for (let k = 0; k < N; k++) {
      const a = R[k], b = R[(k + 1) % N];
      if (flip) pos.push(...c, ...b, ...a); else pos.push(...c, ...a, ...b);
    }
  };
  cap(rings[0], dir > 0);
  cap(rings[rings.length - 1], dir < 0);
  return crisp(outward(pos));
}

// A lifting surface with an aerofoil through WingRows [span, le z, te z, y, thickness].
export function wing(st, c0 = 0, c1 = 1, m = 12) {
  return kept('wing', [st, c0, c1, m], () => wingRaw(st, c0, c1, m));
}

// Cubic Hermite through values at uneven spacing, slopes weighted by the other interval.
function hermite(zs, vs, z, linear) {
  const n = zs.length;
  if (n === 1) return vs[0];
  let i = 0;
  while (i < n - 2 && z > zs[i + 1]) i++;
  const h = zs[i + 1] - zs[i] || 1e-6, t = Math.min(1, Math.max(0, (z - zs[i]) / h));
  if (linear) return vs[i] + (vs[i + 1] - vs[i]) * t;
  const slope = (j) => {
    if (j === 0) return (vs[1] - vs[0]) / (zs[1] - zs[0] || 1e-6);
    if (j === n - 1) return (vs[j] - vs[j - 1]) / (zs[j] - zs[j - 1] || 1e-6);
    const h0 = zs[j] - zs[j - 1] || 1e-6, h1 = zs[j + 1] - zs[j] || 1e-6;
    const s0 = (vs[j] - vs[j - 1]) / h0, s1 = (vs[j + 1] - vs[j]) / h1;
    return (s0 * h1 + s1 * h0) / (h0 + h1);
  };
  const m0 = slope(i) * h, m1 = slope(i + 1) * h, t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * vs[i] + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * vs[i + 1] + (t3 - t2) * m1;
}

function skinnedRaw(secs, { sub = 5, across = 4, flat = false, straight = false, inner = false }) {
  const np = secs[0][1].length;
  const hard = new Array(np).fill(!!flat);
  for (const [, pts] of secs) pts.forEach((p, i) => { if (p[2]) hard[i] = true; });
  const zs = secs.map((s) => s[0]);
  const rowsZ = [];
  for (let i = 0; i < secs.length - 1; i++) for (let s = 0; s < sub; s++) rowsZ.push(zs[i] + ((zs[i + 1] - zs[i]) * s) / sub);
  rowsZ.push(zs[zs.length - 1]);
  const lin = flat || straight;
  const xs = [], ys = [];
  for (let i = 0; i < np; i++) { xs.push(secs.map((s) => s[1][i][0])); ys.push(secs.map((s) => s[1][i][1])); }
  const centred = secs.every((s) => s[1][0][0] === 0 && s[1][np - 1][0] === 0);
  // Ring indices: down the right side, back up the mirrored left.
  const ring = [];
  for (let i = 0; i < np; i++) ring.push([i, 1]);
  for (let i = np - 1; i >= 0; i--) {
    if (centred && (i === 0 || i === np - 1)) continue;
    ring.push([i, -1]);
  }
  const closed = centred;
  const hardAt = ring.map(([i]) => hard[i]);
  // Runs between hard points, each its own strip.
  const runs = [];
  const L = ring.length;
  const starts = [];
  for (let k = 0; k < L; k++) if (hardAt[k]) starts.push(k);
  if (!starts.length) runs.push(closed ? [...Array(L).keys(), 0] : [...Array(L).keys()]);
  else if (closed) {
    for (let s = 0; s < starts.length; s++) {
      const a = starts[s], b = starts[(s + 1) % starts.length];
      const run = [];
      for (let k = a; ; k = (k + 1) % L) { run.push(k); if (k === b && run.length > 1) break; if (run.length > L + 1) break; }
      runs.push(run);
    }
  } else {
    let cur = [0];
    for (let k = 1; k < L; k++) { cur.push(k); if (hardAt[k] && k < L - 1) { runs.push(cur); cur = [k]; } }
    runs.push(cur);
  }
  const pos = [];
  let vol = 0;
  const rows = rowsZ.map((z) => ring.map(([i, s]) => [Math.max(0, hermite(zs, xs[i], z, lin)) * s, hermite(zs, ys[i], z, lin), z]));
  for (const run of runs) {
    // Densify across with Catmull-Rom of the run's own points.
    const dense = rows.map((R) => {
      const P = run.map((k) => R[k]);
      const out = [];
      const m = P.length;
      const loop = !starts.length && closed;
      for (let j = 0; j < m - 1; j++) {
        const a = P[j === 0 ? (loop ? m - 2 : 0) : j - 1], b = P[j], c = P[j + 1], d = P[j + 2 < m ? j + 2 : (loop ? 1 : m - 1)];
        for (let s = 0; s < across; s++) {
          const t = s / across;
          out.push([0, 1, 2].map((q) => cr(a[q], b[q], c[q], d[q], t)));
        }
      }
      out.push(P[m - 1]);
      return out;
    });
    for (let r = 0; r < dense.length - 1; r++) {
      const A = dense[r], B = dense[r + 1];
      for (let k = 0; k < A.length - 1; k++) {
        pos.push(...A[k], ...B[k], ...A[k + 1], ...A[k + 1], ...B[k], ...B[k + 1]);
      }
    }
  }
  for (let i = 0; i < pos.length; i += 9) {
    vol += pos[i] * (pos[i + 4] * pos[i + 8] - pos[i + 5] * pos[i + 7]) - pos[i + 1] * (pos[i + 3] * pos[i + 8] - pos[i + 5] * pos[i + 6])
      + pos[i + 2] * (pos[i + 3] * pos[i + 7] - pos[i + 4] * pos[i + 6]);
  }
  if ((vol < 0) !== inner) for (let i = 0; i < pos.length; i += 9) for (let q = 0; q < 3; q++) { const t = pos[i + 3 + q]; pos[i + 3 + q] = pos[i + 6 + q]; pos[i + 6 + q] = t; }
  if (flat) return build(pos, null);
  return weld(pos);
}

// Smooth normals within a strip: vertices at the same place share a normal.
function weld(pos) {
  const map = new Map(), P = [], idx = [];
  for (let i = 0; i < pos.length; i += 3) {
    const k = `${pos[i].toFixed(4)},${pos[i + 1].toFixed(4)},${pos[i + 2].toFixed(4)}`;
    let j = map.get(k);
    if (j === undefined) { j = P.length / 3; map.set(k, j); P.push(pos[i], pos[i + 1], pos[i + 2]); }
    idx.push(j);
  }
  return build(P, idx);
}

// A body from half-sections [z, [[x, y, hard], ...]] (top centre round the right side to the keel).
export function skinned(secs, o = {}) {
  return kept('skinned', [secs, o], () => skinnedRaw(secs, o));
}

// A half-section of fifteen points: seven steps down the upper quarter, seven below.
export function section(z, { w, y = 0, t, b, nu = 2, nl = nu, edge = false, hump = 0, hw = 0.4, keel = 0, kw = 0.4 }) {
  const pts = [];
  for (let i = 0; i <= 7; i++) {
    const a = (Math.PI * i) / 14;
    const x = w * Math.sin(a) ** (2 / nu);
    pts.push([x, y + (t - y) * Math.max(0, Math.cos(a)) ** (2 / nu) + hump * Math.exp(-1.6 * (x / hw) ** 2), i === 7 && edge ? 1 : 0]);
  }
  for (let i = 6; i >= 0; i--) {
    const a = (Math.PI * i) / 14;
    const x = w * Math.sin(a) ** (2 / nl);
    pts.push([x, y + (b - y) * Math.max(0, Math.cos(a)) ** (2 / nl) - keel * Math.exp(-1.6 * (x / kw) ** 2), 0]);
  }
  return [z, pts];
}

function slabRaw(st, c0, c1, a, b) {
  const us = [c0, a, b, c1].filter((u, i, l) => u >= c0 && u <= c1 && (i === 0 || u > l[i - 1]));
  const half = (u) => (u < a ? u / a : u > b ? (1 - u) / (1 - b) : 1) * 0.5 + 0.03;
  const rings = st.map(([s, le, te, y, th]) => {
    const up = us.map((u) => [s, y + half(u) * th, le + (te - le) * u]);
    const lo = us.map((u) => [s, y - half(u) * th, le + (te - le) * u]);
    return [...up, ...lo.reverse()];
  });
  const pos = [], N = rings[0].length;
  const dir = st.length > 1 && st[st.length - 1][0] < st[0][0] ? -1 : 1;
  for (let i = 0; i < rings.length - 1; i++) {
    const A = rings[i], B = rings[i + 1];
    for (let k = 0; k < N; k++) {
      const k1 = (k + 1) % N;
      if (dir > 0) pos.push(...A[k], ...A[k1], ...B[k], ...A[k1], ...B[k1], ...B[k]);
      else pos.push(...A[k], ...B[k], ...A[k1], ...A[k1], ...B[k], ...B[k1]);
    }
  }
  const cap = (R, flip) => {
    for (let k = 1; k < N - 1; k++) {
      if (flip) pos.push(...R[0], ...R[k + 1], ...R[k]); else pos.push(...R[0], ...R[k], ...R[k + 1]);
    }
  };
  cap(rings[0], dir > 0);
  cap(rings[rings.length - 1], dir < 0);
  return build(outward(pos), null);
}

// A flat-panelled surface: facets instead of an aerofoil.
export function slab(st, c0 = 0, c1 = 1, a = 0.16, b = 0.72) {
  return kept('slab', [st, c0, c1, a, b], () => slabRaw(st, c0, c1, a, b));
}

// x negated, every triangle wound the other way.
export function mirror(g) {
  const m = g.index ? g.toNonIndexed() : g.clone();
  for (const name of Object.keys(m.attributes)) {
    const at = m.attributes[name];
    const arr = at.array, s = at.itemSize;
    if (name === 'position' || name === 'normal' || name === 'po' || name === 'no') for (let i = 0; i < arr.length; i += s) arr[i] = -arr[i];
    for (let i = 0; i < arr.length; i += s * 3) {
      for (let q = 0; q < s; q++) { const t = arr[i + s + q]; arr[i + s + q] = arr[i + 2 * s + q]; arr[i + 2 * s + q] = t; }
    }
    at.needsUpdate = true;
  }
  return m;
}

// One geometry with the named attributes of every input.
export function merge(list, names = ['position', 'normal']) {
  let nv = 0, ni = 0;
  for (const g of list) { nv += g.attributes.position.count; ni += g.index ? g.index.count : g.attributes.position.count; }
  const out = new BufferGeometry();
  for (const name of names) {
    const size = list.find((g) => g.attributes[name])?.attributes[name].itemSize || 3;
    const arr = new Float32Array(nv * size);
    let o = 0;
    for (const g of list) {
      const at = g.attributes[name];
      const c = g.attributes.position.count;
      if (at) arr.set(at.array.subarray(0, c * size), o);
      o += c * size;
    }
    out.setAttribute(name, new BufferAttribute(arr, size));
  }
  const idx = nv > 65535 ? new Uint32Array(ni) : new Uint16Array(ni);
  let o = 0, base = 0;
  for (const g of list) {
    const c = g.attributes.position.count;
    if (g.index) { const a = g.index.array; for (let i = 0; i < a.length; i++) idx[o++] = a[i] + base; } else for (let i = 0; i < c; i++) idx[o++] = i + base;
    base += c;
  }
  out.setIndex(new BufferAttribute(idx, 1));
  return out;
}

// g and a copy facing the other way.
export function twoSided(g) {
  const a = g.index ? g.toNonIndexed() : g.clone();
  const b = a.clone();
  const n = b.attributes.normal.array;
  for (let i = 0; i < n.length; i++) n[i] = -n[i];
  const p = b.attributes.position.array;
  for (let i = 0; i < p.length; i += 9) for (let q = 0; q < 3; q++) { const t = p[i + 3 + q]; p[i + 3 + q] = p[i + 6 + q]; p[i + 6 + q] = t; }
  for (let i = 0; i < n.length; i += 9) for (let q = 0; q < 3; q++) { const t = n[i + 3 + q]; n[i + 3 + q] = n[i + 6 + q]; n[i + 6 + q] = t; }
  return merge([a, b]);
}

export function box(w, h, d, x = 0, y = 0, z = 0) {
  return new BoxGeometry(w, h, d).translate(x, y, z);
}

// A cylinder from a (radius r) to b (radius r2).
export function rod(a, b, r = 0.05, r2 = r, seg = 10) {
  _a.set(...a); _b.set(...b);
  const len = _a.distanceTo(_b) || 1e-4;
  const g = new CylinderGeometry(r2, r, len, seg, 1, false);
  _s.subVectors(_b, _a).normalize();
  _q.setFromUnitVectors(new Vector3(0, 1, 0), _s);
  _m.compose(_a.clone().add(_b).multiplyScalar(0.5), _q, new Vector3(1, 1, 1));
  return g.applyMatrix4(_m);
}

// A tube along a smooth curve through the points.
export function tube(points, r = 0.03, seg = 24, round = 8) {
  const curve = new CatmullRomCurve3(points.map((p) => new Vector3(...p)));
  return new TubeGeometry(curve, seg, r, round, false);
}

export function ball(r, x = 0, y = 0, z = 0, s = [1, 1, 1]) {
  const k = Array.isArray(s) ? s : [s, s, s];
  return new SphereGeometry(r, 16, 12).scale(k[0], k[1], k[2]).translate(x, y, z);
}

// A compressor face looking forward (toward −z) at (x, y, z).
export function fan(r, x, y, z, n = 22) {
  const parts = [new CircleGeometry(r, 28).rotateY(Math.PI).translate(0, 0, 0.12)];
  for (let i = 0; i < n; i++) {
    const a = (TAU * i) / n;
    const b = new PlaneGeometry(0.16 * r, 0.8 * r);
    b.rotateY(0.7).translate(0, 0.58 * r, 0).rotateZ(a);
    parts.push(b);
  }
  const cone = new ConeGeometry(0.24 * r, 0.5 * r, 16).rotateX(-Math.PI / 2).translate(0, 0, -0.15 * r);
  parts.push(cone);
  const g = merge(parts.map((p) => (p.type === 'PlaneGeometry' ? twoSided(p) : p)));
  return g.translate(x, y, z);
}

// A petal nozzle: six rings from len ahead of z to the exit at z.
export function petals(r, x, y, z, len = 1.3, close = 0.32, n = 60) {
  const pos = [];
  const rings = [];
  for (let i = 0; i <= 5; i++) {
    const k = i / 5, rad = r * (1 + close - close * k ** 1.4);
    const ring = [];
    for (let j = 0; j < n; j++) {
      const a = (TAU * j) / n, q = j % 4 === 0 ? 0.955 : 1;
      ring.push([x + Math.cos(a) * rad * q, y + Math.sin(a) * rad * q, z - len + len * k]);
    }
    rings.push(ring);
  }
  const idx = [];
  for (const ring of rings) for (const p of ring) pos.push(...p);
  for (let i = 0; i < 5; i++) for (let j = 0; j < n; j++) {
    const a = i * n + j, b = i * n + ((j + 1) % n), c = a + n, d = b + n;
    idx.push(a, b, c, b, d, c);
  }
  return twoSided(build(pos, idx));
}

export { TorusGeometry, CircleGeometry, PlaneGeometry, ConeGeometry, CylinderGeometry };
