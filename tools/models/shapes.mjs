// Shape helpers shared by the sculpted models: profiles, polyline spines, rounded
// boxes, ellipsoids with a per-angle cut, ribbons along a path, offset shells,
// and capsule skinning by distance to bone segments.
import { grid, tube, clamp, lerp, smooth, norm } from './mesh.mjs';

export const TAU = Math.PI * 2;
export const add = (a, b) => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
export const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
export const mul = (a, k) => [a[0] * k, a[1] * k, a[2] * k];
export const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
export const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
export const mix3 = (a, b, t) => [lerp(a[0], b[0], t), lerp(a[1], b[1], t), lerp(a[2], b[2], t)];

// A smooth profile through [t, value...] rows: every column eased between rows.
export function profile(rows) {
  return (t) => {
    if (t <= rows[0][0]) return rows[0].slice(1);
    for (let k = 1; k < rows.length; k++) {
      if (t <= rows[k][0]) {
        const a = rows[k - 1], b = rows[k];
        const f = smooth(0, 1, (t - a[0]) / (b[0] - a[0]));
        return a.slice(1).map((x, i) => lerp(x, b[i + 1], f));
      }
    }
    return rows[rows.length - 1].slice(1);
  };
}

// A spine through points, parametrised by arc length (0..1).
export function polyline(pts) {
  const len = [0];
  for (let k = 1; k < pts.length; k++) len.push(len[k - 1] + Math.hypot(...sub(pts[k], pts[k - 1])));
  const total = len[len.length - 1];
  const at = (v) => {
    const s = clamp(v, 0, 1) * total;
    let k = 1;
    while (k < pts.length - 1 && len[k] < s) k++;
    const f = (s - len[k - 1]) / (len[k] - len[k - 1] || 1);
    return mix3(pts[k - 1], pts[k], clamp(f, 0, 1));
  };
  at.length_ = total;
  return at;
}

// Superellipse point at angle u (turns), half axes a (N) and b (B), exponent e.
export function squircle(u, a, b, e = 2) {
  const c = Math.cos(u * TAU), s = Math.sin(u * TAU);
  const k = 2 / e;
  return [a * Math.sign(c) * Math.abs(c) ** k, b * Math.sign(s) * Math.abs(s) ** k];
}

// An ellipsoid-like surface around centre c: u around the vertical axis (0 at the
// front, −z), v from the top pole down to theta(u) (radians from the top);
// radius(dir, u, v) gives the distance along a unit direction.
export function dome(nu, nv, c, radius, thetaMax, o = {}) {
  return grid(nu, nv, (u, v) => {
    const th = v * (typeof thetaMax === 'function' ? thetaMax(u) : thetaMax);
    const ph = u * TAU;
    // Around from the front through the left (−x) side, so the surface faces out.
    const d = [-Math.sin(ph) * Math.sin(th), Math.cos(th), -Math.cos(ph) * Math.sin(th)];
    const r = radius(d, u, v);
    return [c[0] + d[0] * r, c[1] + d[1] * r, c[2] + d[2] * r];
  }, { wrap: true, flip: true, ...o });
}

// A closed ellipsoid, radii [rx, ry, rz], optionally bent by bump(dir) (metres).
export function blob(nu, nv, c, r, o = {}, bump = null) {
  return dome(nu, nv, c, (d) => {
    const k = 1 / Math.hypot(d[0] / r[0], d[1] / r[1], d[2] / r[2]);
    return k + (bump ? bump(d) : 0);
  }, Math.PI, o);
}

// A flat strap along a path: path(v) -> { c: centre, n: outward, s: across };
// w half width, t thickness (all outside the path).
export function ribbon(nv, path, w, t, o = {}) {
  const rows = [];
  for (let j = 0; j <= nv; j++) rows.push(path(j / nv));
  // Eight points around the strap's rectangle, corners rounded a little.
  const sec = [[1, 0], [1, 0.5], [1, 1], [0, 1], [-1, 1], [-1, 0.5], [-1, 0], [0, 0]];
  return grid(8, nv, (u, v) => {
    const j = Math.round(v * nv), r = rows[j];
    const [sa, sb] = sec[Math.round(u * 8) % 8];
    const n = norm(r.n), s = norm(r.s);
    return add(r.c, add(mul(s, sa * w * (sb === 0.5 ? 1.04 : 1)), mul(n, sb * t)));
  }, { wrap: true, flip: !!o.flipRibbon, ...o });
}

// A rounded box: centre c, half sizes h [x, y, z], corner exponent e (higher is boxier).
export function box(c, h, o = {}, e = 6) {
  return dome(o.nu || 24, o.nv || 14, c, (d) => {
    const q = Math.abs(d[0] / h[0]) ** e + Math.abs(d[1] / h[1]) ** e + Math.abs(d[2] / h[2]) ** e;
    return q ** (-1 / e);
  }, Math.PI, o);
}

// Points pushed out along their surface normals by d (metres): a second skin over
// the first, for gloves over hands and boots over shoes.
export function shell(s, d, o = {}) {
  const { nu, nv, P } = s;
  const at = (i, j) => P[j * (nu + 1) + i];
  const Q = P.map((p, k) => {
    const i = k % (nu + 1), j = Math.floor(k / (nu + 1));
    const i0 = s.wrap ? (i === 0 ? nu - 1 : i - 1) : Math.max(0, i - 1), i1 = s.wrap ? (i === nu ? 1 : i + 1) : Math.min(nu, i + 1);
    const j0 = Math.max(0, j - 1), j1 = Math.min(nv, j + 1);
    let n = cross(sub(at(i1, j), at(i0, j)), sub(at(i, j1), at(i, j0)));
    if (Math.hypot(...n) < 1e-12) n = [0, 0, 0];
    n = norm(n);
    if (s.flip) n = mul(n, -1);
    return add(p, mul(n, d));
  });
  return { ...s, P: Q, ...o };
}

// Moves every point of a surface.
export function moved(s, f) {
  return { ...s, P: s.P.map(f) };
}

// Capsule skinning: bones as segments with radii; a point follows the bones whose
// capsule surface it is nearest, blended over `soft` metres.
export function skinner(segs, soft = 0.022) {
  const dist = (p, a, b) => {
    const ab = sub(b, a), t = clamp(dot(sub(p, a), ab) / (dot(ab, ab) || 1), 0, 1);
    return Math.hypot(...sub(p, add(a, mul(ab, t))));
  };
  return (names, bias = {}) => (p) => {
    const e = names.map((n) => { const s = segs[n]; return dist(p, s.a, s.b) - s.r - (bias[n] || 0); });
    const m = Math.min(...e);
    return names.map((n, k) => [segs[n].i, Math.exp(-(e[k] - m) / soft)]).filter((x) => x[1] > 0.02);
  };
}

// Texture helpers: paints return { c, h, ao, r, m }.
export const rgb = (hex) => [((hex >> 16) & 255) / 255, ((hex >> 8) & 255) / 255, (hex & 255) / 255];
export const shade = (c, k) => [c[0] * k, c[1] * k, c[2] * k];
export const band = (x, a, b, edge) => smooth(a - edge, a, x) * (1 - smooth(b, b + edge, x));
export { clamp, lerp, smooth, norm, tube, grid };

// Turns a surface so its triangles face away from its inside: the sign of the
// volume it encloses about its own centre (open ends change it little).
export function orient(s) {
  const { nu, nv, P } = s;
  const c = [0, 0, 0];
  for (const p of P) { c[0] += p[0] / P.length; c[1] += p[1] / P.length; c[2] += p[2] / P.length; }
  let vol = 0;
  const at = (i, j) => sub(P[j * (nu + 1) + i], c);
  for (let j = 0; j < nv; j++) {
    for (let i = 0; i < nu; i++) {
      const a = at(i, j), b = at(i + 1, j), cc = at(i + 1, j + 1), d = at(i, j + 1);
      vol += dot(a, cross(b, d)) + dot(b, cross(cc, d));
    }
  }
  s.flip = vol < 0;
  return s;
}
