// The weapons' page checks: the weapons plug-in's start-up validation of every
// definition, and the page copy of the cloud textures that seekers see cloud by,
// against the cloud density the graphics card computes from the textures themselves.
// Everything is driven from window.T.
import { DataTexture, FloatType, RGBAFormat, WebGLRenderTarget, WebGLRenderer, NearestFilter } from 'three';
import { U, CB, CT, SIZE, bakeNoise, full } from '/scripts/render/gl.js';
import { readClouds, cloudAt } from '/scripts/world/sight.js';
import { features } from '/scripts/core/plug.js';
import { ARMS } from '/scripts/arms/index.js';

const canvas = document.getElementById('view');
const renderer = new WebGLRenderer({ canvas, antialias: false });
renderer.setSize(64, 64, false);

const T = { ready: false };
window.T = T;

// The start-up hook of the weapons plug-in, as the game runs it.
T.init = () => {
  const f = features.find((x) => x.id === 'arms');
  if (!f || !f.run.init) return 'no arms plug-in';
  f.run.init();
  return '';
};
T.weapons = () => ARMS.map((a) => ({ id: a.id, bad: !!a.bad }));

// Cloud density at world points, computed from the baked textures on the card with the
// same formula the page copy is read by.
const FS = /* glsl */ `
precision highp sampler3D;
uniform sampler2D tCov, tP; uniform sampler3D tN3; uniform float uCov, uTime;
layout(location = 0) out vec4 oC;
const float CB = ${CB.toFixed(1)}, CT = ${CT.toFixed(1)}, SIZE = ${SIZE.toFixed(1)};
float remap(float x, float a, float b) { return clamp((x - a) / (b - a), 0., 1.); }
void main() {
  vec3 p = texelFetch(tP, ivec2(gl_FragCoord.xy), 0).xyz;
  float h = (p.y - CB) / (CT - CB);
  oC = vec4(0.);
  if (h < 0. || h > 1.) return;
  float c0 = textureLod(tCov, p.xz / SIZE, 3.6).r + uCov;
  if (c0 < .3) return;
  float n = remap(texture(tN3, (p + vec3(7. * uTime, 0., 3. * uTime)) / 4096.).r, .13, .7);
  float c = remap(c0 + .34 * (n - .5), .4 + .2 * h, .84);
  if (c <= 0.) return;
  float top = .22 + .78 * c;
  float cp = smoothstep(0., .07, h) * (1. - smoothstep(.35 * top, top, h)) * (.36 + .46 * sqrt(c));
  if (cp < .02) return;
  oC = vec4(min(1., 2.4 * remap(n, 1. - cp, 1.)));
}`;

T.gpu = (points) => {
  const n = points.length;
  const data = new Float32Array(n * 4);
  points.forEach(([x, y, z], i) => { data.set([x, y, z, 1], i * 4); });
  const tp = new DataTexture(data, n, 1, RGBAFormat, FloatType);
  tp.minFilter = tp.magFilter = NearestFilter;
  tp.needsUpdate = true;
  const out = new WebGLRenderTarget(n, 1, { type: FloatType, depthBuffer: false });
  const pass = full(FS, { tCov: U.tCov, tN3: U.tN3, uCov: U.uCov, uTime: U.uTime, tP: { value: tp } });
  pass.draw(renderer, out);
  const px = new Float32Array(n * 4);
  renderer.readRenderTargetPixels(out, 0, 0, n, 1, px);
  renderer.setRenderTarget(null);
  pass.m.dispose(); out.dispose(); tp.dispose();
  return Array.from({ length: n }, (_, i) => px[i * 4]);
};
T.cpu = (points) => points.map(([x, y, z]) => cloudAt(x, y, z));

try {
  bakeNoise(renderer);
  T.read = readClouds(renderer);
  T.CB = CB; T.CT = CT;
  T.ready = true;
} catch (e) {
  window.__failed.push(String(e && e.message));
}
