// Whether this graphics device can afford anisotropic texture filtering. Some
// software rasterizers (Mesa's llvmpipe, which a desktop without a graphics card
// falls back to) take hundreds of times longer over an anisotropic sample; there
// the first frame of the world would take minutes. Measured once at start-up on a
// small target: the same grazing quad drawn with and without anisotropy.
import {
  WebGLRenderTarget, Scene, OrthographicCamera, Mesh, PlaneGeometry, ShaderMaterial, DataTexture,
  RGBAFormat, UnsignedByteType, RepeatWrapping, LinearMipmapLinearFilter, LinearFilter,
} from 'three';

const SIZE = 128;

// Sampled in both stages, the vertex stage at an explicit level, at coordinates far
// from the origin, as a terrain does.
const VS = /* glsl */ `
uniform sampler2D map;
varying vec2 vUv;
void main() {
  vUv = uv + 1000.;
  vec4 h = textureLod(map, vUv * .37, 1.);
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position + vec3(0., 0., h.r * .01), 1.);
}`;
const FS = /* glsl */ `
uniform sampler2D map;
varying vec2 vUv;
void main() {
  gl_FragColor = (texture2D(map, vUv) + texture2D(map, vUv * 3.1) + texture2D(map, vUv.yx * 1.7) +
    texture2D(map, vUv * 7.3)) * .25;
}`;
// Anisotropic drawing this many times slower, and by this much, is not worth its looks.
const RATIO = 2.5;
const MARGIN_MS = 10;

// As large as the world's own textures: the slow path grows with the texture's size.
function checker() {
  const n = 1024, data = new Uint8Array(n * n * 4);
  for (let j = 0, k = 0; j < n; j++) {
    for (let i = 0; i < n; i++, k += 4) {
      const v = ((i >> 4) + (j >> 4)) & 1 ? 230 : 20;
      data[k] = data[k + 1] = data[k + 2] = v;
      data[k + 3] = 255;
    }
  }
  const t = new DataTexture(data, n, n, RGBAFormat, UnsignedByteType);
  t.wrapS = t.wrapT = RepeatWrapping;
  t.minFilter = LinearMipmapLinearFilter;
  t.magFilter = LinearFilter;
  t.generateMipmaps = true;
  t.needsUpdate = true;
  return t;
}

// Milliseconds for one draw of the scene, waited for by reading a pixel back.
function timed(R, scene, cam, rt, px) {
  const t0 = performance.now();
  R.setRenderTarget(rt);
  R.render(scene, cam);
  R.readRenderTargetPixels(rt, 0, 0, 1, 1, px);
  return performance.now() - t0;
}

// The milliseconds of both draws and whether anisotropy is affordable.
export function anisoCost(R, level = 8) {
  const rt = new WebGLRenderTarget(SIZE, SIZE, { depthBuffer: false });
  const tex = checker();
  const mat = new ShaderMaterial({
    uniforms: { map: { value: tex } },
    vertexShader: VS, fragmentShader: FS,
  });
  // A ground plane seen at a grazing angle, filling the target: the case
  // anisotropy exists for.
  const tilt = 1.45;
  const geo = new PlaneGeometry(2, 2 / Math.cos(tilt), 127, 127);
  geo.attributes.uv.array.forEach((v, i, a) => { a[i] = v * 40; });
  const mesh = new Mesh(geo, mat);
  mesh.rotation.x = -tilt;
  const scene = new Scene();
  scene.add(mesh);
  const cam = new OrthographicCamera(-1, 1, 1, -1, -10, 10);
  const px = new Uint8Array(4);
  const was = R.getRenderTarget();
  try {
    // The quickest of a few draws, so that a busy machine does not decide.
    const best = () => Math.min(timed(R, scene, cam, rt, px), timed(R, scene, cam, rt, px), timed(R, scene, cam, rt, px));
    tex.anisotropy = 1;
    timed(R, scene, cam, rt, px);  // compiles and uploads
    const plain = best();
    tex.anisotropy = Math.max(2, level);
    tex.needsUpdate = true;
    timed(R, scene, cam, rt, px);  // a software rasterizer builds its new sampler here
    const aniso = best();
    return { plain, aniso, ok: !(aniso > plain * RATIO && aniso - plain > MARGIN_MS) };
  } finally {
    R.setRenderTarget(was);
    rt.dispose();
    tex.dispose();
    mat.dispose();
    geo.dispose();
  }
}

// Caps every texture's anisotropy at 1 on a device that cannot afford it; three
// holds textures to the renderer's largest anisotropy when it uploads them.
// The last measurement stays here for the start-up benchmark to print.
export const filtering = { probe: null };

// Rasterizers known to take the slow path, by the name the context reports: no
// measurement needed, and none that a busy machine could sway.
const SLOW = /llvmpipe|softpipe/i;

export function deviceName(gl) {
  try {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    return typeof name === 'string' ? name : '';
  } catch {
    return '';
  }
}

export function fitAnisotropy(R) {
  const device = deviceName(R.getContext());
  const r = SLOW.test(device) ? { plain: 0, aniso: 0, ok: false, device } : { ...anisoCost(R), device };
  filtering.probe = r;
  if (!r.ok) R.capabilities.getMaxAnisotropy = () => 1;
  return r;
}
