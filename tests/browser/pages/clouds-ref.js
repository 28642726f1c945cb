// Plain-number references for the post chain's per-pixel maths (exposure, vignette,
// G effects, the vision modes' curves, the heat cone, AgX), the oracle of the pixel
// checks. Pure functions: they load in Node and in the browser alike.

export const sat = (x) => Math.min(1, Math.max(0, x));
// GLSL's smoothstep for low < high; the shaders write reversed ramps as 1 - this.
export function smooth(a, b, x) {
  const t = sat((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
const mix = (a, b, t) => a + (b - a) * t;
const mix3 = (a, b, t) => a.map((v, i) => mix(v, b[i], t));

const INSET = [
  [0.856627153315983, 0.137318972929847, 0.11189821299995],
  [0.0951212405381588, 0.761241990602591, 0.0767994186031903],
  [0.0482516061458583, 0.101439036467562, 0.811302368396859],
];
const OUTSET = [
  [1.1271005818144368, -0.1413297634984383, -0.14132976349843826],
  [-0.11060664309660323, 1.157823702216272, -0.11060664309660294],
  [-0.016493938717834573, -0.016493938717834257, 1.2519364065950405],
];
// Column-major, as GLSL's mat3(col0, col1, col2) * v.
const mul = (m, v) => [0, 1, 2].map((r) => m[0][r] * v[0] + m[1][r] * v[1] + m[2][r] * v[2]);

export function agx(c) {
  let v = mul(INSET, c).map((x) => (Math.min(4.026069, Math.max(-12.47393, Math.log2(Math.max(x, 1e-10)))) + 12.47393) / 16.5);
  v = v.map((x) => 15.5 * x ** 6 - 40.14 * x ** 5 + 31.96 * x ** 4 - 6.868 * x ** 3 + 0.4298 * x ** 2 + 0.1191 * x - 0.00232);
  v = v.map((x) => Math.max(x, 0) ** 1.3);
  const l = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
  v = v.map((x) => l + 1.3 * (x - l));
  return mul(OUTSET, v).map(sat);
}

export const vgOf = (u, v) => Math.hypot((u - 0.5) * 1.15, v - 0.5);
export const vignette = (vg) => 1 - 0.42 * smooth(0.32, 0.95, vg);
export const tunnel = (vg, g) => 1 - smooth(0.62 - 0.45 * g, 1.1 - 0.55 * g, vg);
export const firstBloom = (c) => c.map((x) => x / (1 + 0.08 * Math.max(...c)));

// Mode 0 for a source of one colour everywhere (no blur, glare, streaks or look):
// the display colour at screen point (u, v) before grain.
export function normal(c, u, v, p = {}) {
  const { exp = 0.37, dim = 1, g = 0, red = 0, hit = 0, fade = 1, cut = 1, bar = 0 } = p;
  if (Math.abs(v - 0.5) > 0.5 - bar) return [0, 0, 0];
  let col = mix3(c, firstBloom(c), 0.075).map((x) => x * exp * dim);
  const vg = vgOf(u, v);
  col = col.map((x) => x * vignette(vg));
  const t = tunnel(vg, g);
  col = mix3(col, col.map((x) => x * t), sat(1.6 * g));
  const gr = 0.3 * col[0] + 0.6 * col[1] + 0.1 * col[2];
  col = mix3(col, [gr, gr, gr], sat(1.3 * g));
  col = mix3(col, [col[0] * 1.3, col[1] * 0.35, col[2] * 0.3], red);
  col = mix3(col, [col[0] * 1.2, col[1] * 0.5, col[2] * 0.42], hit * smooth(0.2, 0.75, vg));
  return agx(col).map((x) => x * fade * cut);
}

// Image intensifier for one colour everywhere, before noise: green phosphor value.
export function intensifier(c, u, v, { asp = 1, night = 0, fade = 1, cut = 1 } = {}) {
  const cb = mix3(c, firstBloom(c), 0.075);
  const lum = (0.3 * cb[0] + 0.59 * cb[1] + 0.11 * cb[2]) * mix(1, 13, night);
  const bl = firstBloom(c), blum = 0.3 * bl[0] + 0.59 * bl[1] + 0.11 * bl[2];
  let t = 1 - Math.exp(-0.62 * (0.62 * lum) ** 0.72) + 0.025 * blum;
  const r = Math.hypot((u - 0.5) * asp, v - 0.5);
  t *= (1 - smooth(0.6, 0.72, r)) * 0.97 + 0.03;
  return [0.16 * t + 0.5 * t ** 5, 0.98 * t + 0.1 * t ** 5, 0.42 * t + 0.35 * t ** 5].map((x) => x * fade * cut);
}

// Weight of the heat haze at screen point (u, v): the cone widening back from a to b.
export function heatWeight(u, v, a, b, asp, heat) {
  const ax = a[0] * asp, ay = a[1], bx = b[0] * asp - ax, by = b[1] - ay, px = u * asp - ax, py = v - ay;
  const L = Math.hypot(bx, by);
  if (!(L > 1e-5) || !(heat > 0.01)) return 0;
  const k = sat((px * bx + py * by) / (L * L));
  const ds = Math.hypot(px - bx * k, py - by * k);
  return (1 - smooth(0, L * (0.1 + 0.25 * k), ds)) * smooth(0, 0.12, k) * (1 - k) * heat;
}

// The depth buffer value that reads back as z metres through linZ.
export const depthOf = (z) => (110000 - 220000 / z) / 109998;
