// The ground and sky of the repeating world: the terrain images streamed into
// the height field and textures, the processor's height, sun, ray and forest
// questions, the terrain mesh with its conifers, the sky pass and the
// environment map.
import {
  BackSide, BufferAttribute, BufferGeometry, DataTexture, DoubleSide, FloatType, GLSL3, InstancedBufferAttribute,
  InstancedBufferGeometry, LessEqualDepth, LinearFilter, LinearMipmapLinearFilter, Mesh, NearestFilter,
  NearestMipmapNearestFilter, PMREMGenerator, RGBAFormat, RedFormat, RepeatWrapping, Scene, ShaderMaterial,
  SphereGeometry, UnsignedByteType, Vector2, WebGLRenderTarget,
} from 'three';
import { SIZE, SUN, U, G_COMMON, full } from './gl.js';
import { V } from './clouds.js';
import { flatten, G_BASE } from '../world/base.js';
import { TERRAIN_VS, TERRAIN_FS, TREE_VS, TREE_FS, FIR_VS, FIR_FS, G_SKY, SKY_FS, ENV_VS, ENV_FS } from './world-glsl.js';
import { coneGeometry, firGeometry } from './trees.js';

export const N = 2048;
export const CELL = SIZE / N;
const MASK = N - 1;

// The height field, metres, row = z. Zero until loadWorld (or setHeights) fills it.
let H = new Float32Array(N * N);
export function setHeights(field) {
  if (!(field instanceof Float32Array) || field.length !== N * N) throw new Error('height field must be 2048 x 2048');
  H = field;
}

// Terrain height at any world point: bilinear between the four samples around
// it, indices wrapping, so the field repeats every SIZE.
export function groundH(x, z) {
  const gx = x / CELL, gz = z / CELL;
  let fa = Math.floor(gx), fb = Math.floor(gz);
  let u = gx - fa, v = gz - fb;
  // Just below zero the fraction rounds up to a whole cell: that is the next sample.
  if (u === 1) { u = 0; fa += 1; }
  if (v === 1) { v = 0; fb += 1; }
  if (!(u >= 0 && u < 1)) u = 0; // infinite or NaN input: the sample itself, never NaN
  if (!(v >= 0 && v < 1)) v = 0;
  // Indices far beyond 2^31 keep their low bits through the remainder first.
  const a = (Math.abs(fa) < 2147483647 ? fa : fa % N) & MASK, b = (Math.abs(fb) < 2147483647 ? fb : fb % N) & MASK;
  const a1 = (a + 1) & MASK, b1 = (b + 1) & MASK;
  const r0 = H[b * N + a] + (H[b * N + a1] - H[b * N + a]) * u;
  const r1 = H[b1 * N + a] + (H[b1 * N + a1] - H[b1 * N + a]) * u;
  return r0 + (r1 - r0) * v;
}

// 1 where p sees the sun, 0 in a ridge's shadow, soft between; the same march
// the light image's sun layer was baked with.
export function sunSeen(p) {
  let m = 1;
  for (let t = 30; t < 9000; t *= 1.22) {
    const y = p.y + SUN.y * t;
    if (y > 3500) break;
    const g = (y - groundH(p.x + SUN.x * t, p.z + SUN.z * t)) / (0.03 * t + 5) + 0.5;
    if (g < m) m = g;
    if (m <= 0) return 0;
  }
  return m === m ? m : 0;
}

const RAY_MOST = 400000; // beyond a few tiles the answer only repeats

// Distance along unit direction d from p to the ground, or Infinity within max.
export function rayGround(p, d, max) {
  const lim = max < RAY_MOST ? max : RAY_MOST;
  for (let t = 20; t < lim; t += 20 + 0.02 * t) {
    const y = p.y + d.y * t;
    if (y > 3600 && d.y > 0) return Infinity;
    if (y < groundH(p.x + d.x * t, p.z + d.z * t)) return t;
  }
  return Infinity;
}

const smooth = (a, b, x) => {
  const t = x <= a ? 0 : x >= b ? 1 : (x - a) / (b - a);
  return t * t * (3 - 2 * t);
};

// Forest density from height, flatness and the forest noise; the shaders use the same formula.
export function forest(h, ny, q) {
  return (1 - smooth(1300, 1780, h + (q - 0.5) * 620)) * smooth(0.62, 0.76, ny) * smooth(832, 850, h) *
    smooth(0.34, 0.52, q);
}

// Red channel of level 1 of tD (512 x 512), read back once for forestAt.
let forestNoise = null;
let glRenderer = null;
export function setForestNoise(bytes) {
  if (!(bytes instanceof Uint8Array) || bytes.length !== 512 * 512) throw new Error('forest noise must be 512 x 512');
  forestNoise = bytes;
}
function readForestNoise() {
  if (forestNoise || !glRenderer || !U.tD.value) return forestNoise;
  const t = new WebGLRenderTarget(512, 512, { type: UnsignedByteType, format: RGBAFormat, depthBuffer: false });
  const pass = full(`uniform sampler2D tD; in vec2 vUv; layout(location = 0) out vec4 oC;
    void main() { oC = textureLod(tD, vUv, 1.); }`, { tD: U.tD });
  pass.draw(glRenderer, t);
  const px = new Uint8Array(512 * 512 * 4);
  glRenderer.readRenderTargetPixels(t, 0, 0, 512, 512, px);
  glRenderer.setRenderTarget(null);
  pass.m.dispose();
  t.dispose();
  const red = new Uint8Array(512 * 512);
  for (let i = 0; i < red.length; i++) red[i] = px[i * 4];
  forestNoise = red;
  return red;
}
function noiseAt(u, v) {
  const i = Math.floor((u - Math.floor(u)) * 512) & 511, j = Math.floor((v - Math.floor(v)) * 512) & 511;
  return forestNoise[j * 512 + i] / 255;
}

// Forest density 0..1 at a world point, as the terrain draws it; 0 before the noise exists.
export function forestAt(x, z) {
  if (!readForestNoise() || !Number.isFinite(x) || !Number.isFinite(z)) return 0;
  const q = 0.55 * noiseAt(x / 2560, z / 2560) + 0.45 * noiseAt(z / 640 + 0.31, x / 640 + 0.31);
  const gx = (groundH(x + 20, z) - groundH(x - 20, z)) / 40, gz = (groundH(x, z + 20) - groundH(x, z - 20)) / 40;
  return forest(groundH(x, z), 1 / Math.sqrt(1 + gx * gx + gz * gz), q);
}

// ---- Loading -------------------------------------------------------------

const HEIGHT_PATH = 'data/height.png';
const LIGHT_PATH = 'data/light.jpg';

function failed(path, cause) {
  return new Error('Could not load ' + path, { cause });
}

// Fetches one image chunk by chunk and decodes it to RGBA bytes exactly as stored.
async function fetchImage(path, width, height, onBytes) {
  let res;
  try {
    res = await fetch(path);
  } catch (err) {
    throw failed(path, err);
  }
  if (!res.ok || !res.body) throw failed(path, 'HTTP ' + res.status);
  const chunks = [];
  const reader = res.body.getReader();
  for (;;) {
    let part;
    try {
      part = await reader.read();
    } catch (err) {
      throw failed(path, err);
    }
    if (part.done) break;
    chunks.push(part.value);
    if (onBytes) onBytes(part.value.length);
  }
  let bmp;
  try {
    const blob = new Blob(chunks, { type: path.endsWith('png') ? 'image/png' : 'image/jpeg' });
    bmp = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch (err) {
    throw failed(path, err);
  }
  if (bmp.width !== width || bmp.height !== height) {
    const size = bmp.width + ' x ' + bmp.height;
    bmp.close();
    throw failed(path, size + ', not ' + width + ' x ' + height);
  }
  const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(width, height)
    : Object.assign(document.createElement('canvas'), { width, height });
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(bmp, 0, 0);
  bmp.close();
  return ctx.getImageData(0, 0, width, height).data;
}

// Heights of the decoded height image: (red * 256 + green) / 8 metres.
export function decodeHeights(rgba, out = new Float32Array(N * N)) {
  for (let i = 0; i < N * N; i++) out[i] = (rgba[i * 4] * 256 + rgba[i * 4 + 1]) / 8;
  return out;
}

// The normal and light texture tN and the shade texture tS, from the (levelled)
// heights and the three light layers (red of each decoded pixel).
export function terrainBytes(h, light) {
  const tn = new Uint8Array(N * N * 4), ts = new Uint8Array(N * N * 4);
  const L = N * N * 4;
  for (let j = 0; j < N; j++) {
    const up = ((j + 1) & MASK) * N, dn = ((j - 1) & MASK) * N, row = j * N;
    for (let i = 0; i < N; i++) {
      const gx = (h[row + ((i + 1) & MASK)] - h[row + ((i - 1) & MASK)]) / 40;
      const gz = (h[up + i] - h[dn + i]) / 40;
      const ny = 1 / Math.sqrt(1 + gx * gx + gz * gz);
      const k = (row + i) * 4;
      tn[k] = Math.floor(128 + 127.5 * -gx * ny);
      tn[k + 1] = Math.floor(128 + 127.5 * -gz * ny);
      tn[k + 2] = light[k + L];
      tn[k + 3] = light[k];
      ts[k] = light[k + 2 * L];
      ts[k + 1] = Math.floor(255 * ny);
      ts[k + 2] = 0;
      ts[k + 3] = 255;
    }
  }
  return { tn, ts };
}

// Box-filtered mip chain of the height field down to 1 x 1.
export function heightMips(h) {
  const mips = [{ data: h, width: N, height: N }];
  for (let s = N >> 1, src = h; s >= 1; s >>= 1) {
    const d = new Float32Array(s * s), w = s * 2;
    for (let j = 0; j < s; j++)
      for (let i = 0; i < s; i++) {
        const k = 2 * j * w + 2 * i;
        d[j * s + i] = (src[k] + src[k + 1] + src[k + w] + src[k + w + 1]) * 0.25;
      }
    mips.push({ data: d, width: s, height: s });
    src = d;
  }
  return mips;
}

function byteTexture(data, renderer) {
  const t = new DataTexture(data, N, N, RGBAFormat, UnsignedByteType);
  t.wrapS = t.wrapT = RepeatWrapping;
  t.minFilter = LinearMipmapLinearFilter;
  t.magFilter = LinearFilter;
  t.generateMipmaps = true;
  t.anisotropy = Math.min(8, renderer.capabilities.getMaxAnisotropy());
  t.needsUpdate = true;
  return t;
}

export async function loadWorld(renderer, onBytes) {
  glRenderer = renderer;
  const [hp, lp] = await Promise.all([
    fetchImage(HEIGHT_PATH, N, N, onBytes),
    fetchImage(LIGHT_PATH, N, N * 3, onBytes),
  ]);
  const h = decodeHeights(hp);
  flatten(h, N, CELL);
  setHeights(h);
  const { tn, ts } = terrainBytes(h, lp);
  U.tN.value = byteTexture(tn, renderer);
  U.tS.value = byteTexture(ts, renderer);
  const th = new DataTexture(h, N, N, RedFormat, FloatType);
  th.mipmaps = heightMips(h);
  th.minFilter = NearestMipmapNearestFilter;
  th.magFilter = NearestFilter;
  th.generateMipmaps = false;
  th.needsUpdate = true;
  U.tH.value = th;
}

// ---- Terrain mesh --------------------------------------------------------

const GRID = 160;

function gridIndex(hole) {
  const idx = [];
  for (let j = 0; j < GRID; j++)
    for (let i = 0; i < GRID; i++) {
      if (hole && i >= 40 + hole[0] && i < 120 + hole[0] && j >= 40 + hole[1] && j < 120 + hole[1]) continue;
      const a = j * (GRID + 1) + i, b = a + 1, c = a + GRID + 1, d = c + 1;
      // Split along alternating diagonals so ridges do not all lean one way.
      if ((i + j) & 1) idx.push(a, c, b, b, c, d);
      else idx.push(a, c, d, a, d, b);
    }
  return new BufferAttribute(new Uint32Array(idx), 1);
}

export function makeTerrain(scene) {
  const pos = new Float32Array((GRID + 1) * (GRID + 1) * 3);
  for (let j = 0, k = 0; j <= GRID; j++) for (let i = 0; i <= GRID; i++, k += 3) { pos[k] = i; pos[k + 1] = j; }
  const position = new BufferAttribute(pos, 3);
  const fullIdx = gridIndex(null);
  const rings = [[0, 0], [1, 0], [0, 1], [1, 1]].map(gridIndex);
  const tS_ = { get value() { return U.tS.value; } };
  const levels = [];
  for (let l = 0; l < 8; l++) {
    const geo = new BufferGeometry();
    geo.setAttribute('position', position);
    geo.setIndex(l === 0 ? fullIdx : rings[0]);
    const m = new ShaderMaterial({
      glslVersion: GLSL3,
      uniforms: { ...U, uOrg: { value: new Vector2() }, uSp: { value: 10 * 2 ** l }, uL: { value: l }, tS_ },
      vertexShader: G_COMMON + TERRAIN_VS,
      fragmentShader: G_COMMON + G_BASE + TERRAIN_FS,
    });
    const mesh = new Mesh(geo, m);
    mesh.frustumCulled = false;
    mesh.matrixAutoUpdate = false;
    scene.add(mesh);
    levels.push({ mesh, geo, org: m.uniforms.uOrg.value, sp: 10 * 2 ** l, ring: 0 });
  }

  const uNearT = { value: 0 };
  const treeUniforms = { ...U, uNearT, tS_ };
  const cells = (n, lo) => {
    const off = new Float32Array(n * n * 2);
    for (let j = 0, k = 0; j < n; j++) for (let i = 0; i < n; i++, k += 2) { off[k] = lo + i; off[k + 1] = lo + j; }
    return new InstancedBufferAttribute(off, 2);
  };
  const instanced = (base, n, lo) => {
    const g = new InstancedBufferGeometry();
    for (const [name, attr] of Object.entries(base.attributes)) g.setAttribute(name, attr);
    g.setAttribute('off', cells(n, lo));
    g.instanceCount = n * n;
    return g;
  };
  const trees = new Mesh(instanced(coneGeometry(), 140, -70), new ShaderMaterial({
    glslVersion: GLSL3, uniforms: treeUniforms, side: DoubleSide,
    vertexShader: G_COMMON + TREE_VS, fragmentShader: G_COMMON + TREE_FS,
  }));
  const firs = new Mesh(instanced(firGeometry(), 26, -13), new ShaderMaterial({
    glslVersion: GLSL3, uniforms: treeUniforms, side: DoubleSide,
    vertexShader: G_COMMON + FIR_VS, fragmentShader: G_COMMON + FIR_FS,
  }));
  for (const t of [trees, firs]) {
    t.frustumCulled = false;
    t.matrixAutoUpdate = false;
    scene.add(t);
  }

  function update(cam) {
    for (let l = 0; l < 8; l++) {
      const L = levels[l], g = 2 * L.sp;
      L.org.set(Math.floor(cam.x / g) * g, Math.floor(cam.z / g) * g);
      if (l === 0) continue;
      const finer = levels[l - 1].org;
      const sx = Math.round((finer.x - L.org.x) / L.sp), sz = Math.round((finer.y - L.org.y) / L.sp);
      const ring = (sx ? 1 : 0) + (sz ? 2 : 0);
      if (ring !== L.ring) {
        L.ring = ring;
        L.geo.setIndex(rings[ring]);
      }
    }
    const above = cam.y - groundH(cam.x, cam.z);
    trees.visible = above < 1400;
    firs.visible = above < 130;
    uNearT.value = firs.visible ? 235 : 0;
  }
  return { trees, firs, levels: levels.map((l) => l.mesh), update };
}

// ---- Sky and environment ---------------------------------------------------

export function makeSky(scene) {
  const pass = full(G_COMMON + G_SKY + SKY_FS, { ...U, uInvP: V.uInvP, uCamW: V.uCamW },
    { depthTest: true, depthFunc: LessEqualDepth, depthWrite: false });
  pass.mesh.renderOrder = 10;
  scene.add(pass.mesh);
  return pass;
}

let envCopy = null;

export function makeEnv(renderer, into) {
  const mat = new ShaderMaterial({
    glslVersion: GLSL3, uniforms: { ...U }, side: BackSide, depthWrite: false,
    vertexShader: ENV_VS, fragmentShader: G_COMMON + G_SKY + ENV_FS,
  });
  const geo = new SphereGeometry(50, 48, 24);
  const scene = new Scene();
  scene.add(new Mesh(geo, mat));
  const pm = new PMREMGenerator(renderer);
  const made = pm.fromScene(scene, 0, 0.1, 100);
  pm.dispose();
  geo.dispose();
  mat.dispose();
  if (!into) {
    renderer.setRenderTarget(null);
    return made;
  }
  // Every material holds the old texture: copy the new map into it texel for texel.
  if (!envCopy) {
    envCopy = full(`uniform sampler2D tSrc; layout(location = 0) out vec4 oC;
      void main() { oC = texelFetch(tSrc, ivec2(gl_FragCoord.xy), 0); }`, { tSrc: { value: null } });
  }
  envCopy.u.tSrc.value = made.texture;
  envCopy.draw(renderer, into);
  envCopy.u.tSrc.value = null;
  made.dispose();
  renderer.setRenderTarget(null);
  return into;
}
