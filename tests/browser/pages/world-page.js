// Draws the terrain and sky with the game's own modules, for the browser tests
// and the world benchmark. Everything is driven from window.T.
import {
  FloatType, HalfFloatType, PerspectiveCamera, Scene, UnsignedByteType, Vector2, WebGLRenderTarget, WebGLRenderer,
  DepthTexture, RGBAFormat, NearestFilter,
} from 'three';
import { U, NEAR, FAR, G_COMMON, bakeNoise, bakeSky, full } from '/scripts/render/gl.js';
import { V } from '/scripts/render/clouds.js';
import { G_TERR } from '/scripts/render/world-glsl.js';
import { loadWorld, makeTerrain, makeSky, makeEnv, groundH, forestAt } from '/scripts/render/world.js';

const W = innerWidth, H = innerHeight;
const canvas = document.getElementById('view');
const renderer = new WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: true });
renderer.setPixelRatio(1);
renderer.setSize(W, H, false);

const scene = new Scene();
const camera = new PerspectiveCamera(55, W / H, NEAR, FAR);
camera.rotation.order = 'YXZ';
const hdr = new WebGLRenderTarget(W, H, { type: HalfFloatType, format: RGBAFormat, depthBuffer: true,
  depthTexture: new DepthTexture(W, H, FloatType), minFilter: NearestFilter, magFilter: NearestFilter });
const bytes = new WebGLRenderTarget(W, H, { type: UnsignedByteType, depthBuffer: false });
U.uRes.value.set(W, H);
U.tDepth.value = hdr.depthTexture;

// Exposure and a plain filmic curve, standing in for the post chain.
const present = full(`uniform sampler2D tIn; uniform float uExp; in vec2 vUv; layout(location = 0) out vec4 oC;
  void main() {
    vec3 c = texture(tIn, vUv).rgb * uExp;
    c = c * (2.51 * c + .03) / (c * (2.43 * c + .59) + .14);
    oC = vec4(pow(clamp(c, 0., 1.), vec3(1. / 2.2)), 1.);
  }`, { tIn: { value: hdr.texture }, uExp: { value: 0.37 } });

const T = { ready: false, bytes: 0, timings: {} };
window.T = T;
let terrain = null, sky = null;

function aim({ x = 0, y, z = 0, agl, yaw = 0, pitch = 0 }) {
  camera.position.set(x, agl !== undefined ? groundH(x, z) + agl : y, z);
  camera.rotation.set(pitch, -yaw, 0);
  camera.updateMatrixWorld();
  U.uCam.value.copy(camera.position);
  V.uInvP.value.copy(camera.projectionMatrixInverse);
  V.uCamW.value.copy(camera.matrixWorld);
  terrain.update(camera.position);
}

// Draws one frame into the float target and shows it; returns the draw time in ms
// (the read of one pixel waits for the card).
T.view = (cam) => {
  aim(cam);
  const t0 = performance.now();
  renderer.setRenderTarget(hdr);
  renderer.setClearColor(0x000000, 1);
  renderer.render(scene, camera);
  present.draw(renderer, null);
  const px = new Uint8Array(4);
  const gl = renderer.getContext();
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
  return performance.now() - t0;
};

T.set = (values) => {
  for (const [k, v] of Object.entries(values)) U[k].value = v;
};
T.show = ({ sky: s = true, terrain: t = true, trees = true } = {}) => {
  sky.mesh.visible = s;
  for (const m of terrain.levels) m.visible = t;
  terrain.trees.material.visible = trees;
  terrain.firs.material.visible = trees;
};

const shown = full(`uniform sampler2D tIn; in vec2 vUv; layout(location = 0) out vec4 oC;
  void main() { oC = texture(tIn, vUv); }`, { tIn: { value: null } });

// Terrain levels in one flat colour, nothing else: any dark pixel is a gap.
const flatFs = `layout(location = 0) out vec4 oC; void main() { oC = vec4(1.); }`;
T.gaps = (cams, show = false) => {
  const saved = terrain.levels.map((m) => m.material.fragmentShader);
  for (const m of terrain.levels) { m.material.fragmentShader = flatFs; m.material.needsUpdate = true; }
  T.show({ sky: false, trees: false });
  const px = new Uint8Array(W * H * 4);
  const counts = [];
  for (const cam of cams) {
    aim(cam);
    renderer.setRenderTarget(bytes);
    renderer.setClearColor(0x000000, 1);
    renderer.render(scene, camera);
    renderer.readRenderTargetPixels(bytes, 0, 0, W, H, px);
    let dark = 0;
    for (let i = 0; i < W * H; i++) if (px[i * 4] < 128) dark++;
    counts.push(dark);
  }
  if (show) { shown.u.tIn.value = bytes.texture; shown.draw(renderer, null); }
  terrain.levels.forEach((m, i) => { m.material.fragmentShader = saved[i]; m.material.needsUpdate = true; });
  T.show();
  renderer.setRenderTarget(null);
  return counts;
};

// The sky alone in linear radiance: the view's floats.
T.skyFloats = (cam) => {
  T.show({ terrain: false, trees: false });
  aim(cam);
  renderer.setRenderTarget(hdr);
  renderer.render(scene, camera);
  const f = new Float32Array(W * H * 4);
  const rt = new WebGLRenderTarget(W, H, { type: FloatType, depthBuffer: false });
  const copy = full(`uniform sampler2D tIn; layout(location = 0) out vec4 oC;
    void main() { oC = texelFetch(tIn, ivec2(gl_FragCoord.xy), 0); }`, { tIn: { value: hdr.texture } });
  copy.draw(renderer, rt);
  renderer.readRenderTargetPixels(rt, 0, 0, W, H, f);
  rt.dispose();
  copy.m.dispose();
  T.show();
  renderer.setRenderTarget(null);
  return Array.from(f);
};

// Texels of tH (at a mip level), tN and tS at sample (i, j) pairs, as the card holds them.
T.probe = (points, level = 0) => {
  const n = points.length;
  const at = points.map(([i, j]) => new Vector2(i, j));
  while (at.length < 64) at.push(new Vector2());
  const pass = full(`uniform sampler2D tH, tN, tS; uniform vec2 uAt[64]; uniform int uWhich, uLevel;
    layout(location = 0) out vec4 oC;
    void main() {
      ivec2 p = ivec2(uAt[int(gl_FragCoord.x)]);
      oC = uWhich == 0 ? texelFetch(tH, p, uLevel) : uWhich == 1 ? texelFetch(tN, p, 0) : texelFetch(tS, p, 0);
    }`, { tH: U.tH, tN: U.tN, tS: U.tS, uAt: { value: at }, uWhich: { value: 0 }, uLevel: { value: level } });
  const f = new WebGLRenderTarget(64, 1, { type: FloatType, depthBuffer: false });
  const b = new WebGLRenderTarget(64, 1, { type: UnsignedByteType, depthBuffer: false });
  const out = { th: [], tn: [], ts: [] };
  const fp = new Float32Array(256), bp = new Uint8Array(256);
  pass.draw(renderer, f);
  renderer.readRenderTargetPixels(f, 0, 0, 64, 1, fp);
  for (let k = 0; k < n; k++) out.th.push(fp[k * 4]);
  for (const [w, key] of [[1, 'tn'], [2, 'ts']]) {
    pass.u.uWhich.value = w;
    pass.draw(renderer, b);
    renderer.readRenderTargetPixels(b, 0, 0, 64, 1, bp);
    for (let k = 0; k < n; k++) out[key].push(Array.from(bp.slice(k * 4, k * 4 + 4)));
  }
  f.dispose(); b.dispose(); pass.m.dispose();
  renderer.setRenderTarget(null);
  return out;
};

// Mean and spread of each channel of the baked noise textures (32 x 32 texels each,
// and one slice of the cloud volume).
T.noiseStats = () => {
  const pass = full(`precision highp sampler3D; uniform sampler2D tD, tDN, tCov; uniform sampler3D tN3;
    uniform int uWhich; layout(location = 0) out vec4 oC;
    void main() {
      ivec2 p = ivec2(gl_FragCoord.xy) * 32 + 7;
      oC = uWhich == 0 ? texelFetch(tD, p, 0) : uWhich == 1 ? texelFetch(tDN, p, 0) : uWhich == 2 ? texelFetch(tCov, p, 0)
        : texelFetch(tN3, ivec3(ivec2(gl_FragCoord.xy) * 4, 64), 0);
    }`, { tD: U.tD, tDN: U.tDN, tCov: U.tCov, tN3: U.tN3, uWhich: { value: 0 } });
  const t = new WebGLRenderTarget(32, 32, { type: UnsignedByteType, depthBuffer: false });
  const px = new Uint8Array(32 * 32 * 4);
  const out = {};
  ['tD', 'tDN', 'tCov', 'tN3'].forEach((name, w) => {
    pass.u.uWhich.value = w;
    pass.draw(renderer, t);
    renderer.readRenderTargetPixels(t, 0, 0, 32, 32, px);
    out[name] = [0, 1, 2, 3].map((c) => {
      let s = 0, s2 = 0;
      for (let k = c; k < px.length; k += 4) { s += px[k] / 255; s2 += (px[k] / 255) ** 2; }
      const m = s / 1024;
      return [m, Math.sqrt(Math.max(0, s2 / 1024 - m * m))];
    });
  });
  t.dispose(); pass.m.dispose();
  renderer.setRenderTarget(null);
  return out;
};

T.forestAt = (x, z) => forestAt(x, z);

// Forest density where the conifers stand, as their vertex stage computes it, at world points.
T.forestShader = (points) => {
  const at = points.map(([x, z]) => new Vector2(x, z));
  while (at.length < 64) at.push(new Vector2());
  const pass = full(G_COMMON + G_TERR + `uniform vec2 uAt[64]; layout(location = 0) out vec4 oC;
    void main() {
      vec2 w = uAt[int(gl_FragCoord.x)];
      float q = .55 * textureLod(tD, w / 2560., 0.).r + .45 * textureLod(tD, w.yx / 640. + .31, 0.).r;
      oC = vec4(forest(hMip(w, 0), textureLod(tS, fieldUv(w), 0.).g, q));
    }`, { ...U, uAt: { value: at } });
  const f = new WebGLRenderTarget(64, 1, { type: FloatType, depthBuffer: false });
  const px = new Float32Array(256);
  pass.draw(renderer, f);
  renderer.readRenderTargetPixels(f, 0, 0, 64, 1, px);
  f.dispose(); pass.m.dispose();
  renderer.setRenderTarget(null);
  return points.map((p, k) => px[k * 4]);
};
T.groundH = (x, z) => groundH(x, z);

async function boot() {
  const q = new URLSearchParams(location.search);
  let t = performance.now();
  const lap = (name) => { const now = performance.now(); T.timings[name] = now - t; t = now; };
  await loadWorld(renderer, (n) => { T.bytes += n; });
  lap('loadWorld');
  bakeNoise(renderer, { volume: q.has('volume') });
  lap('bakeNoise');
  bakeSky(renderer);
  lap('bakeSky');
  T.env = makeEnv(renderer);
  lap('makeEnv');
  terrain = makeTerrain(scene);
  sky = makeSky(scene);
  aim({ x: 6560, z: 12940, agl: 100 });
  lap('build');
  T.amb = U.uAmb.value.toArray();
  T.hor = U.uHor.value.toArray();
  T.ready = true;
}
boot().catch((err) => {
  window.__failed.push(String(err.message) + (err.cause ? ' (' + err.cause + ')' : ''));
});
