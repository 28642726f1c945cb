// Draws terrain, sky and clouds through the game's cloud and post modules, for the
// browser tests and the post benchmark. The scene is the real world, or a made-up
// picture (flat colours at set depths and heat) for the pixel checks.
// Everything is driven from window.T.
import {
  AlwaysDepth, DepthTexture, FloatType, HalfFloatType, PerspectiveCamera, Scene, WebGLRenderTarget, WebGLRenderer,
  RGBAFormat, NearestFilter, Vector2, Vector4, Matrix4,
} from 'three';
import { U, NEAR, FAR, G_COMMON, bakeNoise, bakeSky, full } from '/scripts/render/gl.js';
import { V, makeClouds, G_CLOUD } from '/scripts/render/clouds.js';
import { PU, makePost } from '/scripts/render/post.js';
import { loadWorld, makeTerrain, makeSky, groundH } from '/scripts/render/world.js';
import { readClouds, cloudAt } from '/scripts/world/sight.js';

const W = innerWidth, H = innerHeight;
const canvas = document.getElementById('view');
const renderer = new WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: true });
renderer.setPixelRatio(1);
renderer.setSize(W, H, false);

const scene = new Scene();
const camera = new PerspectiveCamera(60, W / H, NEAR, FAR);
camera.rotation.order = 'YXZ';
let rtA = null, rtB = null;
function targets(w, h) {
  if (rtA) { rtA.depthTexture.dispose(); rtA.dispose(); rtB.dispose(); }
  rtA = new WebGLRenderTarget(w, h, { type: HalfFloatType, format: RGBAFormat, depthBuffer: true,
    depthTexture: new DepthTexture(w, h, FloatType), minFilter: NearestFilter, magFilter: NearestFilter });
  rtB = new WebGLRenderTarget(w, h, { type: HalfFloatType, depthBuffer: true });
  U.tDepth.value = rtA.depthTexture;
  U.uRes.value.set(w, h);
}
targets(W, H);
const outF = new WebGLRenderTarget(W, H, { type: FloatType, depthBuffer: false });

const T = { ready: false, W, H };
window.T = T;
let terrain = null, sky = null, clouds = null, post = null;
T.renderer = renderer;

// ---- Camera and frames -----------------------------------------------------

const Q = { low: [0.42, 44], high: [0.42, 64], ultra: [0.5, 90] };
let quality = 'high';
T.quality = (q) => {
  quality = q;
  const [c, steps] = Q[q];
  clouds.resize(W * c, H * c);
  post.resize(W, H);
  V.uSteps.value = steps;
};

const _vp = new Matrix4();
// Places the camera; `keep` leaves last frame's view-projection where it was.
function aim({ x = 0, y, z = 0, agl, yaw = 0, pitch = 0 }) {
  camera.position.set(x, agl !== undefined ? groundH(x, z) + agl : y, z);
  camera.rotation.set(pitch, -yaw, 0);
  camera.updateMatrixWorld();
  U.uCam.value.copy(camera.position);
  V.uInvP.value.copy(camera.projectionMatrixInverse);
  V.uCamW.value.copy(camera.matrixWorld);
  if (terrain) terrain.update(camera.position);
}
const viewProj = (out) => out.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse);

// A made-up picture: a background colour at a depth with a heat alpha, then blocks
// (pixel rectangles) of their own; `nan` puts one broken pixel in.
const MAX_BLOCKS = 8;
const synthPass = full(`uniform vec4 uBg, uBgZ; uniform vec4 uBox[${MAX_BLOCKS}], uCol[${MAX_BLOCKS}], uZ[${MAX_BLOCKS}];
  uniform int uN; uniform vec2 uNan; uniform float uStripe;
  layout(location = 0) out vec4 oC;
  void main() {
    vec2 p = gl_FragCoord.xy;
    vec4 c = uBg; float d = uBgZ.x;
    for (int i = 0; i < ${MAX_BLOCKS}; i++) {
      if (i >= uN) break;
      if (p.x >= uBox[i].x && p.y >= uBox[i].y && p.x < uBox[i].z && p.y < uBox[i].w) { c = uCol[i]; d = uZ[i].x; }
    }
    if (uStripe > 0. && mod(floor(p.x / uStripe), 2.) == 1.) c.rgb *= .25;
    if (floor(p) == uNan) c.r = uintBitsToFloat(0x7fc00000u);
    oC = c;
    gl_FragDepth = d;
  }`, {
  uBg: { value: new Vector4() }, uBgZ: { value: new Vector4() }, uN: { value: 0 },
  uBox: { value: Array.from({ length: MAX_BLOCKS }, () => new Vector4()) },
  uCol: { value: Array.from({ length: MAX_BLOCKS }, () => new Vector4()) },
  uZ: { value: Array.from({ length: MAX_BLOCKS }, () => new Vector4()) },
  uNan: { value: new Vector2(-9, -9) }, uStripe: { value: 0 },
}, { depthTest: true, depthWrite: true, depthFunc: AlwaysDepth });

const depthOf = (z) => (z >= FAR ? 1 : (110000 - 220000 / z) / 109998);
let synth = null;
function drawSynth(s) {
  const u = synthPass.u;
  const bg = s.colour || [1, 1, 1], a = s.alpha === undefined ? 1 : s.alpha;
  u.uBg.value.set(bg[0], bg[1], bg[2], a);
  u.uBgZ.value.set(depthOf(s.depth || FAR), 0, 0, 0);
  const blocks = s.blocks || [];
  u.uN.value = blocks.length;
  blocks.forEach((b, i) => {
    u.uBox.value[i].set(...b.box);
    const c = b.colour || bg;
    u.uCol.value[i].set(c[0], c[1], c[2], b.alpha === undefined ? 1 : b.alpha);
    u.uZ.value[i].set(depthOf(b.depth || FAR), 0, 0, 0);
  });
  const n = s.nan || [-9, -9];
  u.uNan.value.set(n[0], n[1]);
  u.uStripe.value = s.stripe || 0;
  synthPass.draw(renderer, rtA);
}

const POST_DEFAULTS = Object.fromEntries(Object.entries(PU).filter(([k]) => !k.startsWith('t'))
  .map(([k, s]) => [k, typeof s.value === 'number' ? s.value : s.value.toArray()]));

function setPost(p) {
  for (const [k, v] of Object.entries({ ...POST_DEFAULTS, ...p })) {
    const s = PU[k];
    if (typeof s.value === 'number') s.value = v;
    else s.value.fromArray(v);
  }
}

// One frame as the game draws it: scene, clouds, composite, post chain (to the
// float target `outF` and to the canvas). Options:
//   cam: the camera; prev: the camera last frame (for blur and reprojection);
//   synth: a made-up picture instead of the world; clouds: false to skip the layer;
//   post: post uniforms over their defaults; u: shared uniforms; reset, time, frame.
T.frame = (o = {}) => {
  if (o.u) for (const [k, v] of Object.entries(o.u)) U[k].value = v;
  if (o.time !== undefined) U.uTime.value = o.time;
  U.uFrame.value = o.frame !== undefined ? o.frame : U.uFrame.value + 1;
  if (o.prev) { aim(o.prev); viewProj(V.uPrevVP.value); }
  aim(o.cam || { x: 0, y: 3000, z: 0 });
  if (!o.prev && o.still !== false) viewProj(V.uPrevVP.value);
  if (o.reset) V.uReset.value = 1;
  synth = o.synth || null;
  if (synth) drawSynth(synth);
  else {
    renderer.setRenderTarget(rtA);
    renderer.setClearColor(0x000000, 1);
    renderer.render(scene, camera);
  }
  if (o.clouds === false) {
    copy.u.tSrc.value = rtA.texture;
    copy.draw(renderer, rtB);
  } else {
    clouds.render(renderer);
    clouds.composite(renderer, rtA.texture, rtB);
  }
  setPost(o.post || {});
  PU.uAsp.value = W / H;
  post.render(renderer, rtB, W, H, outF);
  if (o.show !== false) post.render(renderer, rtB, W, H, null);
  renderer.setRenderTarget(null);
  return true;
};

// ---- Reading back ------------------------------------------------------------

const copy = full(`uniform sampler2D tSrc; layout(location = 0) out vec4 oC;
  void main() { oC = texelFetch(tSrc, ivec2(gl_FragCoord.xy), 0); }`, { tSrc: { value: null } });

function readTex(tex, w, h) {
  const rt = new WebGLRenderTarget(w, h, { type: FloatType, depthBuffer: false });
  copy.u.tSrc.value = tex;
  copy.draw(renderer, rt);
  const px = new Float32Array(w * h * 4);
  renderer.readRenderTargetPixels(rt, 0, 0, w, h, px);
  rt.dispose();
  copy.u.tSrc.value = null;
  renderer.setRenderTarget(null);
  return px;
}

// Floats of one picture: 'out' (post output), 'scene', 'comp' (composite), 'cur0',
// 'cur1' (this frame's march), 'hist0', 'hist1' (the new history), 'bloom'.
// Non-finite values come back as strings, so they survive the trip to Node.
T.read = (which) => {
  const { cur, hist } = clouds.targets();
  const low = V.uLow.value;
  let px, w = W, h = H;
  if (which === 'out') {
    px = new Float32Array(W * H * 4);
    renderer.readRenderTargetPixels(outF, 0, 0, W, H, px);
  } else if (which === 'scene') px = readTex(rtA.texture, W, H);
  else if (which === 'comp') px = readTex(rtB.texture, W, H);
  else if (which === 'bloom') {
    const t = post.levels().up[0];
    w = t.width; h = t.height;
    px = readTex(t.texture, w, h);
  } else {
    const t = which.startsWith('cur') ? cur : hist[0];
    w = low.x; h = low.y;
    px = readTex(t.textures[Number(which.slice(-1))], w, h);
  }
  return { w, h, px: Array.from(px, (v) => (Number.isFinite(v) ? v : String(v))) };
};

// Raw bytes of the output's float target are heavy to ship: block means instead.
// Each block [x0, y0, x1, y1] (pixels, y up) gives the mean of rgb.
T.means = (blocks, which = 'out') => {
  const { w, px } = T.read(which);
  return blocks.map(([x0, y0, x1, y1]) => {
    const s = [0, 0, 0];
    let n = 0;
    for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) {
      const k = (y * w + x) * 4;
      s[0] += px[k]; s[1] += px[k + 1]; s[2] += px[k + 2]; n++;
    }
    return s.map((v) => v / n);
  });
};

// Comparisons made on the page, so whole pictures need not travel.
const snaps = {};
T.snap = (which, name = which) => { snaps[name] = T.read(which); return true; };
// Pixels of `which` against a snap: how many differ by more than tol, the largest
// difference, the mean, and how many are not finite. `mask` (x, y) => bool picks pixels.
function compare(a, b, tol, pick) {
  let count = 0, max = 0, sum = 0, n = 0, bad = 0;
  for (let i = 0; i < a.px.length / 4; i++) {
    const x = i % a.w, y = Math.floor(i / a.w);
    if (pick && !pick(x, y)) continue;
    let d = 0;
    for (let c = 0; c < 4; c++) {
      const u = a.px[i * 4 + c], v = b.px[i * 4 + c];
      if (typeof u === 'string' || typeof v === 'string') { bad++; d = Infinity; break; }
      d = Math.max(d, Math.abs(u - v));
    }
    if (d > tol) count++;
    if (Number.isFinite(d)) { max = Math.max(max, d); sum += d; }
    n++;
  }
  return { count, max, mean: sum / Math.max(n, 1), n, bad };
}
const picker = (box) => (box ? (x, y) => x >= box[0] && y >= box[1] && x < box[2] && y < box[3] : null);
T.delta = (which, name = which, tol = 0, box = null) => compare(T.read(which), snaps[name], tol, picker(box));
T.diff = (a, b, tol = 0, box = null) => compare(T.read(a), T.read(b), tol, picker(box));
// Largest channel value of each row of a picture, bottom row first.
T.rows = (which = 'out') => {
  const { w, h, px } = T.read(which);
  const out = [];
  for (let y = 0; y < h; y++) {
    let m = 0;
    for (let x = 0; x < w; x++) for (let c = 0; c < 3; c++) { const v = px[(y * w + x) * 4 + c]; m = typeof v === 'string' ? Infinity : Math.max(m, Math.abs(v)); }
    out.push(m);
  }
  return out;
};
// Values of picture `which` at pixels [[x, y], ...].
T.at = (which, points) => {
  const { w, px } = T.read(which);
  return points.map(([x, y]) => px.slice((y * w + x) * 4, (y * w + x) * 4 + 4));
};
// Share of pixels of a picture whose channel c passes a test (lt: below a value).
T.share = (which, c, lt) => {
  const { px } = T.read(which);
  let k = 0;
  for (let i = c; i < px.length; i += 4) if (px[i] < lt) k++;
  return k / (px.length / 4);
};

T.memory = () => ({ ...renderer.info.memory });
T.resize = (w, h) => { clouds.resize(w, h); post.resize(w * 2.4, h * 2.4); };

// Cloud density where the march computes it (the very chunk the march uses), at world points.
T.density = (points) => {
  const at = points.map(([x, y, z]) => new Vector4(x, y, z, 0));
  const n = at.length;
  while (at.length < 64) at.push(new Vector4());
  const pass = full(G_COMMON + G_CLOUD + `uniform vec4 uAt[64]; layout(location = 0) out vec4 oC;
    void main() { oC = vec4(density(uAt[int(gl_FragCoord.x)].xyz, false), density(uAt[int(gl_FragCoord.x)].xyz, true), 0., 1.); }`,
  { ...U, uAt: { value: at } });
  const f = new WebGLRenderTarget(64, 1, { type: FloatType, depthBuffer: false });
  const px = new Float32Array(256);
  pass.draw(renderer, f);
  renderer.readRenderTargetPixels(f, 0, 0, 64, 1, px);
  f.dispose(); pass.m.dispose();
  renderer.setRenderTarget(null);
  return points.map((p, k) => [px[k * 4], px[k * 4 + 1]]).slice(0, n);
};
T.cloudAt = (points) => points.map(([x, y, z]) => cloudAt(x, y, z));
T.groundH = (x, z) => groundH(x, z);
T.set = (values) => { for (const [k, v] of Object.entries(values)) U[k].value = v; };

// Milliseconds of each part of a frame, each part run n times and waited for.
T.bench = (o, n = 10) => {
  const gl = renderer.getContext(), one = new Uint8Array(4);
  const wait = () => { renderer.setRenderTarget(null); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, one); };
  T.frame({ ...o, show: false });
  const time = (fn) => {
    wait();
    const t0 = performance.now();
    for (let i = 0; i < n; i++) fn();
    wait();
    return (performance.now() - t0) / n;
  };
  const parts = clouds.parts();
  const r = {
    march: time(() => parts.march(renderer)),
    accumulation: time(() => parts.accum(renderer)),
    composite: time(() => clouds.composite(renderer, rtA.texture, rtB)),
    bloom: time(() => post.parts().bloom(renderer, rtB.texture)),
    final: time(() => post.parts().final(renderer, null)),
  };
  r.frame = time(() => T.frame({ ...o, show: false, still: true }));
  return r;
};

async function boot() {
  const q = new URLSearchParams(location.search);
  await loadWorld(renderer, () => {});
  bakeNoise(renderer);
  T.copied = readClouds(renderer);
  bakeSky(renderer);
  if (!q.has('bare')) {
    terrain = makeTerrain(scene);
    sky = makeSky(scene);
  }
  clouds = makeClouds();
  post = makePost();
  T.quality('high');
  aim({ x: 6560, z: 12940, agl: 100 });
  T.ready = true;
}
boot().catch((err) => {
  window.__failed.push(String(err.message) + (err.cause ? ' (' + err.cause + ')' : ''));
});
