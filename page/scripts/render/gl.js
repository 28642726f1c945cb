// The world's constants, the one shared set of shader uniforms, the shader
// chunks materials include, full-screen passes and the start-up bakes of noise
// and sky. Nothing here touches WebGL until a bake is called.
import {
  BufferAttribute, BufferGeometry, Color, FloatType, GLSL3, HalfFloatType, LinearFilter,
  LinearMipmapLinearFilter, Matrix4, Mesh, OrthographicCamera, RGBAFormat, RepeatWrapping, ClampToEdgeWrapping,
  Scene, ShaderMaterial, UnsignedByteType, Vector2, Vector3, Vector4, WebGL3DRenderTarget, WebGLRenderTarget,
} from 'three';

export const SIZE = 40960;
export const SUN = new Vector3(Math.cos(2.35) * Math.cos(0.4), Math.sin(0.4), Math.sin(2.35) * Math.cos(0.4));
export const NEAR = 2;
export const FAR = 110000;
export const SUN_E = new Color(20.5, 18.1, 15.2);
export const CB = 2950;
export const CT = 5100;

const four = (make) => [make(), make(), make(), make()];

// Materials hold these slots themselves: change a slot's value, never the slot.
export const U = {
  uSun: { value: SUN },
  uSunE: { value: SUN_E.clone() }, // the sky feature scales this one; SUN_E stays the full day
  uAmb: { value: new Color(2, 3, 5) },
  uHor: { value: new Color(1, 1, 1) },
  uCam: { value: new Vector3() },
  uSkyMul: { value: new Color(1, 1, 1) },
  uCov: { value: 0 },
  uHaz: { value: 1 },
  uNight: { value: 0 },
  uAur: { value: 0 },
  uPL: { value: four(() => new Vector4(0, 0, 0, 1)) },
  uPC: { value: four(() => new Color(0, 0, 0)) },
  uPN: { value: 0 },
  tShadow: { value: null },
  uShM: { value: new Matrix4() },
  uShOn: { value: 0 },
  uTime: { value: 0 },
  uFrame: { value: 0 },
  tSky: { value: null },
  tD: { value: null },
  tDN: { value: null },
  tCov: { value: null },
  tN3: { value: null },
  tH: { value: null },
  tN: { value: null },
  tS: { value: null },
  tDepth: { value: null },
  tCloud: { value: null },
  tCloudZ: { value: null },
  uRes: { value: new Vector2(1, 1) },
};

export const G_COMMON = /* glsl */ `
uniform vec3 uSun, uSunE, uAmb, uHor, uCam, uSkyMul;
uniform float uTime, uFrame, uCov, uHaz, uNight, uAur;
uniform vec4 uPL[4];
uniform vec3 uPC[4];
uniform int uPN;
uniform sampler2D tSky, tD, tDN, tCov;
#ifndef PI
#define PI 3.14159265
#endif
#define SIZE 40960.
float sat(float x) { return clamp(x, 0., 1.); }
vec3 sat(vec3 x) { return clamp(x, 0., 1.); }
float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * .1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
vec3 skyLut(vec3 d) {
  float e = asin(clamp(d.y, -1., 1.)) / (PI * .5);
  vec2 uv = vec2(atan(d.z, d.x) / (2. * PI) + .5, .5 + .5 * sign(e) * sqrt(abs(e)));
  return textureLod(tSky, uv, 0.).rgb * uSkyMul;
}
vec3 plit(vec3 p, vec3 n) {
  vec3 s = vec3(0.);
  for (int i = 0; i < 4; i++) {
    if (i >= uPN) break;
    vec3 l = uPL[i].xyz - p;
    float r = uPL[i].w, l2 = dot(l, l);
    s += uPC[i] * max(.8 * dot(n, l) / sqrt(l2 + 1.) + .2, 0.) * r * r / (l2 + .25 * r * r + 1.);
  }
  return s;
}
// Exact optical lengths along the straight line for densities exp(-y/H).
float optLen(float y0, float y1, float d, float H, float y00) {
  float a = max(y0, -500.) - y00, b = max(y1, -500.) - y00;
  if (abs(b - a) < 1.) return exp(-a / H) * d;
  return d * H * (exp(-a / H) - exp(-b / H)) / (b - a);
}
vec3 aerial(vec3 c, vec3 p) {
  vec3 v = p - uCam;
  float d = length(v);
  float iR = optLen(uCam.y, p.y, d, 8000., 0.);
  float iM = optLen(uCam.y, p.y, d, 900., 800.);
  vec3 t = exp(-(vec3(5.8, 13.5, 33.1) * 1e-6 * iR + 3.2e-5 * uHaz * iM + 4e-6 * uHaz * d));
  vec3 dir = v / max(d, 1e-3);
  dir.y = max(dir.y, .035);
  vec3 sky = skyLut(normalize(dir));
  return c * t + sky * (1. - t) * mix(.72, 1., sat(d / 30000.));
}
float cov(vec2 xz) { return textureLod(tCov, xz / SIZE, 3.6).r + uCov; }
float cloudShadow(vec3 p) {
  if (p.y > 3550.) return 1.;
  vec2 q = p.xz + uSun.xz / max(uSun.y, .05) * max(3450. - p.y, 0.);
  return mix(1., .16, smoothstep(.42, .72, cov(q)));
}
`;

export const G_FX = /* glsl */ `
uniform sampler2D tDepth, tCloud, tCloudZ;
uniform vec2 uRes;
float linZ(float z) { return 220000. / (110000. - 109998. * z); }
float sceneZ() { return linZ(texture(tDepth, gl_FragCoord.xy / uRes).r); }
float cloudFade(float d) {
  vec2 uv = gl_FragCoord.xy / uRes;
  float T = texture(tCloud, uv).a, z = texture(tCloudZ, uv).x;
  return mix(1., T, smoothstep(.55, 1.05, d / max(z, 1.)));
}
`;

export const VS_FULL = /* glsl */ `
out vec2 vUv;
void main() {
  vUv = position.xy * .5 + .5;
  gl_Position = vec4(position.xy, 1., 1.);
}
`;

let triangle = null;
const passCamera = new OrthographicCamera(-1, 1, 1, -1, 0, 1);

// A full-screen pass: one never-culled triangle in a scene of its own.
export function full(fs, uniforms = {}, options = {}) {
  if (!triangle) {
    triangle = new BufferGeometry();
    triangle.setAttribute('position', new BufferAttribute(new Float32Array([-1, -1, 0, 3, -1, 0, -1, 3, 0]), 3));
  }
  const m = new ShaderMaterial({
    glslVersion: GLSL3, vertexShader: VS_FULL, fragmentShader: fs, uniforms, depthTest: false, depthWrite: false,
  });
  Object.assign(m, options);
  const mesh = new Mesh(triangle, m);
  mesh.frustumCulled = false;
  const scene = new Scene();
  scene.add(mesh);
  return {
    u: uniforms, m, mesh,
    draw(renderer, target = null, layer = 0) {
      renderer.setRenderTarget(target, layer);
      renderer.render(scene, passCamera);
    },
  };
}

// Periodic noise primitives of the bakes: PCG3D hash, gradient, cellular, fractal.
const G_NOISE = /* glsl */ `
uvec3 h3(uvec3 v) {
  v = v * 1664525u + 1013904223u;
  v.x += v.y * v.z; v.y += v.z * v.x; v.z += v.x * v.y;
  v ^= v >> 16u;
  v.x += v.y * v.z; v.y += v.z * v.x; v.z += v.x * v.y;
  return v;
}
vec3 r3(vec3 p, float n) {
  p = mod(floor(p + .5), n);
  return vec3(h3(uvec3(p + 7. * n)) >> 16u) / 65535.;
}
float gn(vec3 x, float n) {
  vec3 i = floor(x), f = x - i;
  vec3 u = f * f * f * (f * (f * 6. - 15.) + 10.);
  float r = 0.;
  for (int k = 0; k < 8; k++) {
    vec3 o = vec3(k & 1, (k >> 1) & 1, k >> 2);
    vec3 g = r3(i + o, n) * 2. - 1.;
    vec3 w = mix(1. - u, u, o);
    r += dot(g, f - o) * w.x * w.y * w.z;
  }
  return r;
}
float wo(vec3 x, float n) {
  vec3 i = floor(x), f = x - i;
  float d = 9.;
  for (int k = 0; k < 27; k++) {
    vec3 o = vec3(k % 3, (k / 3) % 3, k / 9) - 1.;
    vec3 p = o + r3(i + o, n) - f;
    d = min(d, dot(p, p));
  }
  return 1. - sqrt(d);
}
float fb(vec3 p, float n, int o) {
  float s = 0., a = .5;
  for (int k = 0; k < 12; k++) {
    if (k >= o) break;
    s += a * gn(p * n, n);
    a *= .5; n *= 2.;
  }
  return s;
}
`;

const FS_DETAIL = /* glsl */ `
${G_NOISE}
in vec2 vUv;
uniform int uWhich;
layout(location = 0) out vec4 oC;
float rk(vec2 u) {
  float s = 0., a = .5, n = 5.;
  for (int k = 0; k < 6; k++) {
    float r = 1. - 2.2 * abs(gn(vec3(u * n, 3.5), n));
    s += a * r * r;
    a *= .52; n *= 2.;
  }
  return s;
}
float sn(vec2 u) {
  vec2 w = u + .02 * vec2(gn(vec3(4. * u, 1.5), 4.), gn(vec3(4. * u, 7.5), 4.));
  return fb(vec3(w, .37), 6., 6) + .12 * sin(12.5663706 * (10. * w.x + 4. * w.y) + 6. * gn(vec3(6. * w, 2.5), 6.));
}
void main() {
  vec2 u = vUv;
  if (uWhich == 0) {
    float b = smoothstep(.35, .95, max(wo(vec3(64. * u, .5), 64.), .95 * wo(vec3(48. * u, 9.5), 48.)));
    oC = vec4(1.15 * fb(vec3(u, .21), 4., 8) + .5, .95 * rk(u), b, r3(vec3(floor(gl_FragCoord.xy), 3.), 1024.).x);
  } else if (uWhich == 1) {
    vec2 dx = vec2(1. / 1024., 0.), dy = dx.yx;
    oC = vec4(5. * (rk(u + dx) - rk(u - dx)) + .5, 5. * (rk(u + dy) - rk(u - dy)) + .5,
              7. * (sn(u + dx) - sn(u - dx)) + .5, 7. * (sn(u + dy) - sn(u - dy)) + .5);
  } else {
    vec2 w = u + .02 * vec2(fb(vec3(u, 1.), 5., 4), fb(vec3(u, 5.), 5., 4));
    float v = .40 + .75 * fb(vec3(w, .6), 3., 3) + .95 * fb(vec3(w, .3), 9., 6) + .42 * (wo(vec3(17. * w, .5), 17.) - .5);
    // Cells of 3.2, 1.4 and 0.95 km, which no whole number of cloud-noise tiles (4096 m)
    // spans: neighbouring repeats of that tile sit under different cover.
    v += gn(vec3(13. * w, 2.7), 13.) + gn(vec3(29. * w, 4.1), 29.) + .7 * gn(vec3(43. * w, 6.3), 43.);
    // g, b: a slow drift (cells of 5.9 km) that shifts the cloud noise, so its
    // repeats do not line up; the cover itself is red.
    oC = vec4(clamp(v, 0., 1.), .5 + 1.4 * gn(vec3(7. * u, 8.5), 7.), .5 + 1.4 * gn(vec3(7. * u, 11.5), 7.), 1.);
  }
}
`;

const FS_VOLUME = /* glsl */ `
${G_NOISE}
in vec2 vUv;
uniform float uZ;
layout(location = 0) out vec4 oC;
void main() {
  vec3 p = vec3(vUv, uZ);
  float pe = 1.1 * fb(p, 4., 5) + .5;
  float w = .6 * wo(4. * p, 4.) + .28 * wo(8. * p, 8.) + .12 * wo(16. * p, 16.);
  float pw = clamp((pe - (1. - w)) / w * .6 + .42, 0., 1.);
  oC = vec4(mix(w, pw, .55), .5 * wo(8. * p, 8.) + .32 * wo(16. * p, 16.) + .18 * wo(32. * p, 32.), 0., 1.);
}
`;

function byteTarget(size, mips) {
  const t = new WebGLRenderTarget(size, size, {
    type: UnsignedByteType, format: RGBAFormat, depthBuffer: false, generateMipmaps: mips,
    minFilter: mips ? LinearMipmapLinearFilter : LinearFilter, magFilter: LinearFilter,
    wrapS: RepeatWrapping, wrapT: RepeatWrapping, anisotropy: mips ? 8 : 1,
  });
  return t;
}

// Bakes tD, tDN, tCov and the cloud volume tN3 on the graphics card.
// `volume: false` skips the cloud volume (for pages that draw no clouds).
export function bakeNoise(renderer, { volume = true } = {}) {
  const pass = full(FS_DETAIL, { uWhich: { value: 0 } });
  const made = [];
  for (let k = 0; k < 3; k++) {
    const t = byteTarget(1024, true);
    pass.u.uWhich.value = k;
    pass.draw(renderer, t);
    made.push(t.texture);
  }
  [U.tD.value, U.tDN.value, U.tCov.value] = made;
  if (volume) {
    const t = new WebGL3DRenderTarget(128, 128, 128, {
      type: UnsignedByteType, format: RGBAFormat, depthBuffer: false, generateMipmaps: false,
      minFilter: LinearFilter, magFilter: LinearFilter,
    });
    t.texture.wrapS = t.texture.wrapT = t.texture.wrapR = RepeatWrapping;
    const vol = full(FS_VOLUME, { uZ: { value: 0 } });
    for (let k = 0; k < 128; k++) {
      vol.u.uZ.value = (k + 0.5) / 128;
      vol.draw(renderer, t, k);
    }
    vol.m.dispose();
    U.tN3.value = t.texture;
  }
  pass.m.dispose();
  renderer.setRenderTarget(null);
}

// Single scattering with ozone and a multiple-scattering estimate, for a viewer
// 3 km up; rows on a square-root elevation scale (see skyLut).
const FS_SKY_BAKE = /* glsl */ `
in vec2 vUv;
uniform vec3 uSun;
layout(location = 0) out vec4 oC;
const float RG = 6360e3, RT = 6460e3;
const vec3 BR = vec3(5.8, 13.5, 33.1) * 1e-6, BO = vec3(.65, 1.88, .085) * 1e-6;
const float BM = 7e-6;
float top(vec3 o, vec3 d) {
  float r = length(o), b = dot(o, d);
  return -b + sqrt(b * b + (RT - r) * (RT + r));
}
vec3 dens(vec3 p) {
  float h = length(p) - RG;
  return vec3(exp(-h / 8000.), exp(-h / 1300.), max(0., 1. - abs(h - 25000.) / 15000.));
}
vec3 ext(vec3 q) { return BR * q.x + 1.1 * BM * q.y + BO * q.z; }
void main() {
  float a = (vUv.x - .5) * 2. * 3.14159265;
  float s = 2. * vUv.y - 1.;
  float e = max(sign(s) * s * s * 1.5707963, .004);
  vec3 d = vec3(cos(a) * cos(e), sin(e), sin(a) * cos(e));
  vec3 o = vec3(0., RG + 3000., 0.);
  float L = top(o, d), mu = dot(d, uSun);
  float pr = 3. / (16. * 3.14159265) * (1. + mu * mu);
  float g = .78, g2 = g * g;
  float pm = 3. / (8. * 3.14159265) * (1. - g2) * (1. + mu * mu) / ((2. + g2) * pow(1. + g2 - 2. * g * mu, 1.5));
  vec3 tau = vec3(0.), single = vec3(0.), multi = vec3(0.);
  for (int i = 0; i < 64; i++) {
    float s0 = pow(float(i) / 64., 2.) * L, s1 = pow(float(i + 1) / 64., 2.) * L, ds = s1 - s0;
    vec3 p = o + d * (.5 * (s0 + s1));
    vec3 q = dens(p);
    vec3 stepTau = ext(q) * ds;
    vec3 T = exp(-(tau + .5 * stepTau));
    tau += stepTau;
    float l = top(p, uSun);
    vec3 st = vec3(0.);
    for (int j = 0; j < 12; j++) {
      float k = (float(j) + .5) / 12.;
      st += ext(dens(p + uSun * l * k * k)) * 2. * k * l / 12.;
    }
    vec3 Ts = exp(-st);
    single += T * Ts * (BR * q.x * pr + BM * q.y * pm * .55) * ds;
    multi += T * (BR * q.x + BM * q.y) * ds * .0796 * (.35 * Ts + .10);
  }
  oC = vec4((single + multi) * vec3(24., 23., 22.), 1.);
}
`;

const FS_COPY = /* glsl */ `
uniform sampler2D tSrc;
layout(location = 0) out vec4 oC;
void main() { oC = texelFetch(tSrc, ivec2(gl_FragCoord.xy), 0); }
`;

// Irradiance of the upper sky on level ground and the mean colour just above the
// horizon, from the baked sky's pixels (RGBA floats, 512 x 256).
export function skyLight(px, amb, hor) {
  let ar = 0, ag = 0, ab = 0;
  for (let row = 129; row <= 255; row += 2) {
    const s = ((row + 0.5) / 256) * 2 - 1;
    const e = s * s * Math.PI / 2, de = 2 * s * (4 / 256) * Math.PI / 2;
    const w = Math.sin(e) * Math.cos(e) * de * 2 * Math.PI / 128;
    for (let col = 0; col < 512; col += 4) {
      const k = (row * 512 + col) * 4;
      ar += px[k] * w; ag += px[k + 1] * w; ab += px[k + 2] * w;
    }
  }
  amb.setRGB(ar * 1.6, ag * 1.42, ab * 1.25);
  let hr = 0, hg = 0, hb = 0, n = 0;
  for (let row = 129; row <= 149; row += 2)
    for (let col = 0; col < 512; col += 4) {
      const k = (row * 512 + col) * 4;
      hr += px[k]; hg += px[k + 1]; hb += px[k + 2]; n++;
    }
  hor.setRGB(hr / n, hg / n, hb / n);
}

export function bakeSky(renderer) {
  const opts = { depthBuffer: false, generateMipmaps: false, minFilter: LinearFilter, magFilter: LinearFilter,
    wrapS: RepeatWrapping, wrapT: ClampToEdgeWrapping, format: RGBAFormat };
  // Baked in full floats (always readable), kept as half floats.
  const exact = new WebGLRenderTarget(512, 256, { ...opts, type: FloatType, minFilter: LinearFilter });
  const bake = full(FS_SKY_BAKE, { uSun: U.uSun });
  bake.draw(renderer, exact);
  const px = new Float32Array(512 * 256 * 4);
  renderer.readRenderTargetPixels(exact, 0, 0, 512, 256, px);
  const sky = new WebGLRenderTarget(512, 256, { ...opts, type: HalfFloatType });
  const copy = full(FS_COPY, { tSrc: { value: exact.texture } });
  copy.draw(renderer, sky);
  renderer.setRenderTarget(null);
  bake.m.dispose();
  copy.m.dispose();
  exact.dispose();
  skyLight(px, U.uAmb.value, U.uHor.value);
  U.tSky.value = sky.texture;
  return px;
}

