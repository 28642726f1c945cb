// The weapon kit's shapes as plain non-indexed geometry in metres, nose to -z: turned
// profiles, noses, nozzles, pod casings and faces. The kit places and colours them.
import { BufferGeometry, Float32BufferAttribute, Path, Shape, ShapeGeometry } from 'three';

const TAU = Math.PI * 2;
const HARD = 0.8; // bands whose normals meet at a cosine below this keep a crisp edge

const geo = (pos, nor) => {
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute(pos, 3));
  g.setAttribute('normal', new Float32BufferAttribute(nor, 3));
  return g;
};

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// A turned shape through the profile points [z, r]. Each pair of points makes a band;
// a band's normals blend with its neighbour's unless the edge is sharp; a repeated
// point is a hard edge. `facet` shades each of the seg sides flat.
export function lathe(p, seg = 22, from = 0, arc = TAU, facet = false) {
  // Points that are not numbers are kept: the finished drawing refuses them by name.
  const pts = (Array.isArray(p) ? p : []).filter((q) => Array.isArray(q) && q.length >= 2);
  seg = Math.max(3, Math.min(256, Math.round(fin(seg) ? seg : 22)));
  const n = pts.length;
  // Each band's normal in the (z, r) plane: to the left of its direction.
  const bn = [];
  for (let i = 0; i < n - 1; i++) {
    const dz = pts[i + 1][0] - pts[i][0], dr = pts[i + 1][1] - pts[i][1], L = Math.hypot(dz, dr);
    bn.push(L < 1e-9 ? null : [-dr / L, dz / L]);
  }
  const blend = (a, b) => {
    if (!a || !b || a[0] * b[0] + a[1] * b[1] < HARD) return null;
    const z = a[0] + b[0], r = a[1] + b[1], L = Math.hypot(z, r) || 1;
    return [z / L, r / L];
  };
  const pos = [], nor = [];
  const P = (q, a) => [Math.abs(q[1]) * Math.cos(a), Math.abs(q[1]) * Math.sin(a), q[0]];
  const N = (m, a) => [m[1] * Math.cos(a), m[1] * Math.sin(a), m[0]];
  for (let i = 0; i < n - 1; i++) {
    const b = bn[i];
    if (!b) continue;
    const ns = (i > 0 && blend(bn[i - 1], b)) || b;
    const ne = (i < n - 2 && blend(b, bn[i + 1])) || b;
    const A = pts[i], B = pts[i + 1];
    for (let j = 0; j < seg; j++) {
      const a0 = from + (arc * j) / seg, a1 = from + (arc * (j + 1)) / seg;
      const am = (a0 + a1) / 2;
      const na0 = facet ? am : a0, na1 = facet ? am : a1;
      const A0 = P(A, a0), A1 = P(A, a1), B0 = P(B, a0), B1 = P(B, a1);
      const nA0 = N(ns, na0), nA1 = N(ns, na1), nB0 = N(ne, na0), nB1 = N(ne, na1);
      if (!(Math.abs(A[1]) <= 1e-9)) { pos.push(...A0, ...A1, ...B0); nor.push(...nA0, ...nA1, ...nB0); }
      if (!(Math.abs(B[1]) <= 1e-9)) { pos.push(...A1, ...B1, ...B0); nor.push(...nA1, ...nB1, ...nB0); }
    }
  }
  return geo(pos, nor);
}

// Nose profiles from the tip (z - len, on the axis) back to the joint (z, r).
export function noseProfile(kind, z, r, len) {
  const tip = z - len;
  const out = [];
  switch (kind) {
    case 'dome':
    case 'blunt':
      for (let i = 0; i <= 8; i++) {
        const a = (i / 8) * (Math.PI / 2);
        const s = Math.sin(a);
        out.push([z - len * Math.cos(a), r * (kind === 'blunt' ? s ** 0.7 : s)]);
      }
      return out;
    case 'cone':
      return [[tip, 0], [tip, 0.03 * r], [z, r]];
    case 'flat':
      return [[tip, 0], [tip, 0.92 * r], [tip, 0.92 * r], [z - 0.4 * len, r], [z, r]];
    default: // ogive, and the six-sided facet nose
      for (let i = 0; i <= 9; i++) out.push([tip + (len * i) / 9, r * Math.sqrt(1 - (1 - i / 9) ** 2) ** 1.05]);
      return out;
  }
}

// A bell from 0.62 r at z flaring to 0.98 r at z + len, turning back inside to 0.3 r.
export function bellProfile(z, r, len) {
  return [
    [z, 0.62 * r], [z + 0.3 * len, 0.7 * r], [z + 0.65 * len, 0.84 * r], [z + len, 0.98 * r], [z + len, 0.98 * r],
    [z + len, 0.9 * r], [z + len, 0.9 * r], [z + 0.6 * len, 0.62 * r], [z + 0.2 * len, 0.3 * r],
  ];
}

// An open pipe with its mouth at -z, centred on z: outer wall r, lip to wall × r, the
// inside running back `deep`. The bottom disc is the caller's.
export function boreProfile(r, len, z, wall, deep) {
  const m = z - len / 2, e = z + len / 2;
  return [[m + deep, wall * r], [m, wall * r], [m, wall * r], [m, r], [m, r], [e, r], [e, r], [e, 0]];
}

// A disc of radius r facing -z (front) or +z at z.
export const disc = (z, r, front, seg = 22) => lathe(front ? [[z, 0], [z, r]] : [[z, r], [z, 0]], seg);

// Where a pod's n tubes sit, [x, y] each: the centre, up to six on an inner circle,
// the rest on an outer one.
export function podLayout(n, r) {
  n = Math.max(0, Math.min(64, Math.floor(fin(n) ? n : 0)));
  const out = [];
  if (n === 1) return [[0, 0]];
  if (n >= 2 && n <= 4) {
    for (let i = 0; i < n; i++) { const a = Math.PI / 4 + (TAU * i) / n; out.push([0.52 * r * Math.cos(a), 0.52 * r * Math.sin(a)]); }
    return out;
  }
  if (n === 0) return out;
  out.push([0, 0]);
  const inner = Math.min(6, n - 1), ri = n > 7 ? 0.41 * r : 0.62 * r;
  for (let i = 0; i < inner; i++) { const a = Math.PI / 2 + (TAU * i) / inner; out.push([ri * Math.cos(a), ri * Math.sin(a)]); }
  const outer = n - 1 - inner;
  for (let i = 0; i < outer; i++) { const a = 0.26 + (TAU * i) / outer; out.push([0.79 * r * Math.cos(a), 0.79 * r * Math.sin(a)]); }
  return out;
}

// A flat round face of radius r at z with round holes [x, y, hole radius], facing -z
// when `front`.
export function holedFace(r, z, holes, front, seg = 30) {
  const s = new Shape();
  s.absarc(0, 0, r, 0, TAU, false);
  for (const [x, y, h] of holes) {
    const p = new Path();
    // A front face is turned about y, which mirrors x: place the holes mirrored.
    p.absarc(front ? -x : x, y, h, 0, TAU, true);
    s.holes.push(p);
  }
  const g = new ShapeGeometry(s, Math.max(6, Math.round(seg / 4))).toNonIndexed();
  g.deleteAttribute('uv');
  if (front) g.rotateY(Math.PI);
  g.translate(0, 0, z);
  return g;
}
