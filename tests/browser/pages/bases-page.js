// The runway layout drawn by the terrain shader's own function at chosen strip
// points, read back as floats beside the JavaScript mirror. Driven from window.T.
import { FloatType, RGBAFormat, Vector2, WebGLRenderTarget, WebGLRenderer, NearestFilter } from 'three';
import { G_COMMON, full } from '/scripts/render/gl.js';
import { G_BASE, layout } from '/scripts/world/base.js';

const renderer = new WebGLRenderer({ canvas: document.getElementById('view'), antialias: false });
const T = { ready: true };
window.T = T;

// Evaluates baseLayout at up to 256 points (a, r) with fade w on the GPU and in JS.
T.layout = (points, w = 0.12) => {
  const n = points.length;
  const uP = { value: Array.from({ length: 256 }, (_, i) => new Vector2(...(points[i] || [0, 0]))) };
  const pass = full(G_COMMON + G_BASE + `
    uniform vec2 uP[256];
    uniform float uW;
    layout(location = 0) out vec4 oC;
    void main() { oC = baseLayout(uP[int(gl_FragCoord.x)], uW); }`, { uP, uW: { value: w } });
  const rt = new WebGLRenderTarget(n, 1, { type: FloatType, format: RGBAFormat, depthBuffer: false, minFilter: NearestFilter, magFilter: NearestFilter });
  pass.draw(renderer, rt);
  const px = new Float32Array(n * 4);
  renderer.readRenderTargetPixels(rt, 0, 0, n, 1, px);
  renderer.setRenderTarget(null);
  rt.dispose();
  pass.m.dispose();
  const js = points.map(([a, r]) => { const o = layout(a, r, w); return [o.run, o.con, o.white, o.yellow]; });
  return { gpu: Array.from(px), js };
};
