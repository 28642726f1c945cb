// Sight: who can see whom through ridges, cloud, dark, sun and blind spots, and the
// cloud density at a point, read from a page copy of the baked cloud textures so
// that hiding in a cloud matches the cloud the player sees.
import { RGBAFormat, UnsignedByteType, Vector3, WebGLRenderTarget } from 'three';
import { SIZE, SUN, CB, CT, U, full } from '../render/gl.js';
import { rayGround } from '../render/world.js';

const COV_N = 256;   // cover copy: 256 x 256 cells over the world tile
const VOL_N = 32;    // noise copy: 32 cells a side
const VOL_CELL = 128; // metres per noise cell

let cover = null;    // Float32Array COV_N², 0..1, row = z
let noise = null;    // Float32Array VOL_N³, index (z * N + y) * N + x

// The page copy of the cloud textures; tests hand in their own.
export function setClouds(cov, vol) {
  if (cov === null && vol === null) { cover = noise = null; return; }
  if (!(cov instanceof Float32Array) || cov.length !== COV_N * COV_N) throw new Error('cloud cover must be 256 x 256');
  if (!(vol instanceof Float32Array) || vol.length !== VOL_N ** 3) throw new Error('cloud noise must be 32 x 32 x 32');
  cover = cov;
  noise = vol;
}

export const cloudsRead = () => cover !== null;

const FS_COVER = /* glsl */ `
uniform sampler2D tCov; in vec2 vUv; layout(location = 0) out vec4 oC;
void main() { oC = vec4(textureLod(tCov, vUv, 3.6).r, 0., 0., 1.); }`;
// Slice z of the volume at columns 32z .. 32z + 31.
const FS_VOLUME = /* glsl */ `
precision highp sampler3D;
uniform sampler3D tN3; layout(location = 0) out vec4 oC;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 c = (vec3(float(p.x % 32), float(p.y), float(p.x / 32)) + .5) / 32.;
  oC = vec4(texture(tN3, c).r, 0., 0., 1.);
}`;

function readRed(renderer, target, w, h) {
  const px = new Uint8Array(w * h * 4);
  renderer.readRenderTargetPixels(target, 0, 0, w, h, px);
  const out = new Float32Array(w * h);
  for (let i = 0; i < out.length; i++) out[i] = px[i * 4] / 255;
  return out;
}

// Once, after the cloud textures are baked. Without them nothing is copied and
// cloudAt stays 0.
export function readClouds(renderer) {
  if (!renderer || !U.tCov.value || !U.tN3.value) return false;
  const opts = { type: UnsignedByteType, format: RGBAFormat, depthBuffer: false };
  const tc = new WebGLRenderTarget(COV_N, COV_N, opts);
  const tv = new WebGLRenderTarget(VOL_N * VOL_N, VOL_N, opts);
  const pc = full(FS_COVER, { tCov: U.tCov });
  const pv = full(FS_VOLUME, { tN3: U.tN3 });
  try {
    pc.draw(renderer, tc);
    const cov = readRed(renderer, tc, COV_N, COV_N);
    pv.draw(renderer, tv);
    const vol = readRed(renderer, tv, VOL_N * VOL_N, VOL_N);
    // Unfolded: row y, column 32z + x.
    const v3 = new Float32Array(VOL_N ** 3);
    for (let y = 0; y < VOL_N; y++) {
      for (let c = 0; c < VOL_N * VOL_N; c++) {
        const z = c >> 5, x = c & 31;
        v3[(z * VOL_N + y) * VOL_N + x] = vol[y * VOL_N * VOL_N + c];
      }
    }
    setClouds(cov, v3);
  } finally {
    renderer.setRenderTarget(null);
    pc.m.dispose(); pv.m.dispose(); tc.dispose(); tv.dispose();
  }
  return true;
}

const remap = (x, a, b) => { const t = (x - a) / (b - a); return t < 0 ? 0 : t > 1 ? 1 : t; };
const smooth = (a, b, x) => { const t = remap(x, a, b); return t * t * (3 - 2 * t); };

function coverAt(x, z) {
  const gx = x / SIZE * COV_N - 0.5, gz = z / SIZE * COV_N - 0.5;
  const fx = Math.floor(gx), fz = Math.floor(gz), u = gx - fx, v = gz - fz;
  const a = fx & (COV_N - 1), b = fz & (COV_N - 1), a1 = (a + 1) & (COV_N - 1), b1 = (b + 1) & (COV_N - 1);
  const r0 = cover[b * COV_N + a] * (1 - u) + cover[b * COV_N + a1] * u;
  const r1 = cover[b1 * COV_N + a] * (1 - u) + cover[b1 * COV_N + a1] * u;
  return r0 * (1 - v) + r1 * v;
}

const at = (i, j, k) => noise[(k * VOL_N + j) * VOL_N + i];

function noiseAt(x, y, z) {
  const gx = x / VOL_CELL - 0.5, gy = y / VOL_CELL - 0.5, gz = z / VOL_CELL - 0.5;
  const fx = Math.floor(gx), fy = Math.floor(gy), fz = Math.floor(gz);
  const u = gx - fx, v = gy - fy, w = gz - fz, M = VOL_N - 1;
  const x0 = fx & M, y0 = fy & M, z0 = fz & M, x1 = (x0 + 1) & M, y1 = (y0 + 1) & M, z1 = (z0 + 1) & M;
  const c00 = at(x0, y0, z0) * (1 - u) + at(x1, y0, z0) * u;
  const c10 = at(x0, y1, z0) * (1 - u) + at(x1, y1, z0) * u;
  const c01 = at(x0, y0, z1) * (1 - u) + at(x1, y0, z1) * u;
  const c11 = at(x0, y1, z1) * (1 - u) + at(x1, y1, z1) * u;
  return (c00 * (1 - v) + c10 * v) * (1 - w) + (c01 * (1 - v) + c11 * v) * w;
}

// Cloud density 0..1 at a world point; 0 outside the layer or before the copy exists.
export function cloudAt(x, y, z) {
  if (cover === null) return 0;
  const h = (y - CB) / (CT - CB);
  if (!(h >= 0 && h <= 1) || !Number.isFinite(x) || !Number.isFinite(z)) return 0;
  const c0 = coverAt(x, z) + U.uCov.value;
  if (c0 < 0.3) return 0;
  const time = U.uTime.value;
  const n = remap(noiseAt(x + 7 * time, y, z + 3 * time), 0.13, 0.7);
  const c = remap(c0 + 0.34 * (n - 0.5), 0.4 + 0.2 * h, 0.84);
  if (c <= 0) return 0;
  const top = 0.22 + 0.78 * c;
  const cp = smooth(0, 0.07, h) * (1 - smooth(0.35 * top, top, h)) * (0.36 + 0.46 * Math.sqrt(c));
  if (cp < 0.02) return 0;
  return Math.min(1, 2.4 * remap(n, 1 - cp, 1));
}

const _d = new Vector3();

// What is in the way of the sight line from a to b: "RIDGE", "CLOUD" or empty.
export function blocked(a, b) {
  const d = _d.subVectors(b, a);
  const len = d.length();
  if (!(len > 0)) return '';
  d.multiplyScalar(1 / len);
  if (len > 60 && rayGround(a, d, len - 30) < len - 30) return 'RIDGE';
  // A straight line that starts and ends on one side of the layer never enters it.
  if ((a.y < CB && b.y < CB) || (a.y > CT && b.y > CT)) return '';
  const step = Math.max(40, len / 18);
  let sum = 0;
  for (let t = 0; t < len; t += step) {
    const s = Math.min(step, len - t), m = t + s / 2;
    sum += cloudAt(a.x + d.x * m, a.y + d.y * m, a.z + d.z * m) * s;
    if (sum > 95) return 'CLOUD';
  }
  return '';
}

// b lies within deg degrees of the sun as seen from a.
export function sunBlind(a, b, deg) {
  const d = _d.subVectors(b, a);
  const len = d.length();
  if (!(len > 0)) return false;
  return d.dot(SUN) / len > Math.cos(deg / 57.3);
}

// Bright: the burner lit, the gun firing (this step or the last) or lit by lightning.
const firing = (t) => { const g = t.arms && t.arms.gun; return !!g && (g.on || g.was); };
const bright = (t) => t.burn > 0.4 || firing(t) || t.lit > 0;

// Why plane p cannot see t, or empty when it can.
export function canSee(p, t, alert) {
  if (typeof t.hide === 'function') {
    const why = t.hide(p);
    if (why) return why;
  }
  const d = _d.subVectors(t.pos, p.pos);
  const len = d.length();
  if (len < 160) return '';
  const why = blocked(p.pos, t.pos);
  if (why) return why;
  const night = U.uNight.value;
  if (!alert && night > 0.6 && len > 1500 && !bright(t)) return 'DARK';
  if (len > 600 && night < 0.5 && sunBlind(p.pos, t.pos, 8)) return 'SUN';
  if (!alert && p.f) {
    const ahead = (_d.subVectors(t.pos, p.pos).dot(p.f)) / len;
    if (ahead < -0.45 && len > 350) return 'BLIND SPOT';
  }
  return '';
}
