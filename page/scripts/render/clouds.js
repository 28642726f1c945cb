// The one cloud layer between CB and CT: marched at reduced resolution, settled
// over frames by reprojecting the history, and composited into the scene at full
// resolution with respect to depth. `V` also carries the camera for the sky pass.
import { HalfFloatType, LinearFilter, Matrix4, NearestFilter, RGBAFormat, Vector2, WebGLRenderTarget } from 'three';
import { U, CB, CT, G_COMMON, G_FX, full } from './gl.js';

export const V = {
  uInvP: { value: new Matrix4() },
  uCamW: { value: new Matrix4() },
  uPrevVP: { value: new Matrix4() },
  tCur: { value: null },
  tCurZ: { value: null },
  tHist: { value: null },
  tHistZ: { value: null },
  tScene: { value: null },
  uReset: { value: 1 },
  uSteps: { value: 60 },
  uSee: { value: 1 },
  uLow: { value: new Vector2(1, 1) },
};

// No cloud along a ray: its distance reads as this.
export const NONE = 60000;
const ZMAX = 65000;
// Metres the cover map's slow drift field (its green and blue) shifts the cloud
// noise by, so the noise's 4096 m repeats do not line up. Kept within the sight
// copy's own 128 m cells, which follows the noise without the drift.
const DRIFT = 300;

const G_VIEW = /* glsl */ `
uniform mat4 uInvP, uCamW;
// View ray at a screen uv: world direction, and the cosine to the view axis.
vec3 viewRay(vec2 uv, out float cz) {
  vec4 v = uInvP * vec4(uv * 2. - 1., 1., 1.);
  vec3 d = normalize(v.xyz / v.w);
  cz = -d.z;
  return normalize(mat3(uCamW) * d);
}
bool bad(float x) { return (floatBitsToUint(x) & 0x7f800000u) == 0x7f800000u; }
bool bad(vec4 v) { return bad(v.x) || bad(v.y) || bad(v.z) || bad(v.w); }
`;

// Density at a world point; the page copy that sight reads (cloudAt) follows the
// same cover, noise, clock and wind (all but the drift and the detail).
export const G_CLOUD = /* glsl */ `
precision highp sampler3D;
uniform sampler3D tN3;
float remap(float x, float a, float b) { return clamp((x - a) / (b - a), 0., 1.); }
float density(vec3 p, bool fine) {
  float h = (p.y - ${CB.toFixed(1)}) / ${(CT - CB).toFixed(1)};
  if (h < 0. || h > 1.) return 0.;
  vec4 cv = textureLod(tCov, p.xz / SIZE, 3.6);
  float c0 = cv.r + uCov;
  if (c0 < .30) return 0.;
  vec3 q = p + vec3(7., 0., 3.) * uTime;
  q.xz += (cv.gb - .5) * ${DRIFT.toFixed(1)};
  float n = remap(texture(tN3, q / 4096.).r, .13, .70);
  float c = remap(c0 + (n - .5) * .34, .40 + .20 * h, .84);
  if (c <= 0.) return 0.;
  float top = .22 + .78 * c;
  float cp = smoothstep(0., .07, h) * (1. - smoothstep(.35 * top, top, h)) * (.36 + .46 * sqrt(c));
  if (cp < .02) return 0.;
  float d = remap(n, 1. - cp, 1.);
  if (d <= 0.) return 0.;
  if (fine) {
    // The billows turn against the base tile (23 degrees either way), so every
    // repeat of it is carved differently. Both turns map the world tile and the
    // clock's wind travel over 4096 s onto whole detail tiles, so neither the
    // world's wrap nor the clock's shows a seam.
    vec3 qa = vec3(mat2(35., -15., 15., 35.) * q.xz, q.y * 40.).xzy / 40960.;
    vec3 qb = vec3(mat2(35., 15., -15., 35.) * q.xz, q.y * 40.).xzy / 10240.;
    float e = .66 * remap(texture(tN3, qa).g, .32, .88) + .34 * remap(texture(tN3, qb).g, .25, .8);
    d = remap(d, .70 * mix(e, 1. - e, sat(6. * h)), 1.);
  }
  return sat(3.8 * d) * (.45 + .75 * h);
}
`;

const FS_MARCH = /* glsl */ `
uniform float uSteps;
uniform vec2 uLow;
layout(location = 0) out vec4 oC;
layout(location = 1) out vec4 oZ;
float hg(float mu, float g) {
  float g2 = g * g;
  return (1. - g2) / (4. * PI * pow(max(1. + g2 - 2. * g * mu, 1e-4), 1.5));
}
void main() {
  // Each frame's ray passes through another point of its pixel (an R2 sequence),
  // so the history settles to the pixel's cover and the edges to soft ones.
  vec2 uv = (gl_FragCoord.xy + fract(vec2(.7548777, .5698403) * mod(uFrame, 64.) + .5) - .5) / uLow;
  float cz;
  vec3 d = viewRay(uv, cz);
  float z = linZ(texture(tDepth, uv).r);
  // Near objects (the jet, close ground) still find the cloud behind them.
  float lim = z < 300. ? ${NONE}. : z / max(cz, 1e-4);
  oC = vec4(0., 0., 0., 1.);
  // Half floats end at 65504: the sky's depth is kept as the largest that fits.
  oZ = vec4(${NONE}., min(z, ${ZMAX}.), 0., 1.);
  vec3 cam = uCam;
  float dy = abs(d.y) < 1e-4 ? (d.y < 0. ? -1e-4 : 1e-4) : d.y;
  float ta = (${CB.toFixed(1)} - cam.y) / dy, tb = (${CT.toFixed(1)} - cam.y) / dy;
  float t0 = max(0., min(ta, tb)), t1 = min(min(lim, 42000.), max(ta, tb));
  if (t0 >= t1) return;
  vec2 px = gl_FragCoord.xy + 5.588238 * mod(uFrame, 64.);
  float ig = fract(52.9829189 * fract(dot(px, vec2(.06711056, .00583715))));
  float t = t0 + ig * (45. + .025 * t0);
  float mu = dot(d, uSun);
  float ph = mix(hg(mu, .72), hg(mu, -.18), .42) + .035;
  float ph2 = mix(hg(mu, .35), 1. / (4. * PI), .5);
  vec3 sky = uAmb / PI, ground = (.09 * uSunE + .35 * uAmb) / PI;
  vec3 S = vec3(0.);
  float T = 1., wt = 0., ws = 0.;
  int empty = 0;
  for (int i = 0; i < 96; i++) {
    if (float(i) >= uSteps || t > t1 || T < .012) break;
    float st = 45. + .021 * t;
    vec3 p = cam + d * t;
    float q = density(p, t < 16000.);
    if (q > .002) {
      float ls = 60., lt = 0., od = 0.;
      for (int j = 0; j < 5; j++) {
        od += density(p + uSun * (lt + .5 * ls), j == 0 && t < 7000.) * ls;
        lt += ls;
        ls *= 1.75;
      }
      od *= .017;
      float h = (p.y - ${CB.toFixed(1)}) / ${(CT - CB).toFixed(1)};
      vec3 sun = uSunE * (exp(-od) * ph + exp(-.28 * od) * ph2 * .62 + .018 * exp(-.07 * od))
        * (1. - .65 * exp(-5. * q) * (1. - sat(mu)));
      vec3 amb = mix(.75 * ground, 1.15 * sky, sat(1.6 * h + .12)) * (.55 + .45 * exp(-2. * q));
      vec3 L = 3. * sun + 1.1 * amb;
      for (int k = 0; k < 4; k++) {
        if (k >= uPN) break;
        vec3 l = uPL[k].xyz - p;
        float r = 1.5 * uPL[k].w;
        L += uPC[k] * r * r / (4. * dot(l, l) + .25 * r * r) * .16 * exp(-1.2 * q);
      }
      float k = exp(-.030 * q * st), a = T * (1. - k);
      S += a * L;
      wt += t * a;
      ws += a;
      T *= k;
      t += st;
      empty = 0;
    } else {
      empty++;
      t += empty > 3 ? 2.1 * st : st;
    }
  }
  float zm = ${NONE}., fd = 1.;
  if (ws > 1e-4) {
    zm = wt / ws;
    S = aerial(S / ws, cam + d * zm) * ws;
    oZ.x = zm;
    fd = 1. - smoothstep(30000., 42000., zm);
  }
  S *= fd;
  T = mix(1., T, fd);
  oC = vec4(S, T < .02 ? 0. : T);
}
`;

const FS_ACCUM = /* glsl */ `
uniform sampler2D tCur, tCurZ, tHist, tHistZ;
uniform mat4 uPrevVP;
uniform float uReset;
uniform vec2 uLow;
layout(location = 0) out vec4 oC;
layout(location = 1) out vec4 oZ;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy), top = ivec2(uLow) - 1;
  vec4 c = texelFetch(tCur, p, 0);
  vec4 z = texelFetch(tCurZ, p, 0);
  // A broken march sample must not live on in the history.
  if (bad(c)) c = vec4(0., 0., 0., 1.);
  if (bad(z.x)) z.x = ${NONE}.;
  vec4 m1 = vec4(0.), m2 = vec4(0.), mz = vec4(0.);
  float zn = ${NONE}., wz = 0.;
  bool clear = true;
  for (int j = -1; j <= 1; j++)
    for (int i = -1; i <= 1; i++) {
      ivec2 q = clamp(p + ivec2(i, j), ivec2(0), top);
      vec4 s = texelFetch(tCur, q, 0);
      if (bad(s)) s = vec4(0., 0., 0., 1.);
      clear = clear && s == vec4(0., 0., 0., 1.);
      m1 += s; m2 += s * s;
      vec2 sz = texelFetch(tCurZ, q, 0).xy;
      if (!bad(sz.x)) zn = min(zn, sz.x);
      // Neighbours marched to another scene depth stay out of the spatial mean.
      float k = bad(sz.y) ? 0. : 1. / (.05 + abs(sz.y - z.y) / max(max(sz.y, z.y), 1.));
      mz += k * s; wz += k;
    }
  m1 /= 9.;
  vec4 sd = sqrt(max(m2 / 9. - m1 * m1, 0.));
  vec2 uv = gl_FragCoord.xy / uLow;
  float cz;
  vec3 d = viewRay(uv, cz);
  vec4 pc = uPrevVP * vec4(uCam + d * min(zn, 40000.), 1.);
  vec2 pv = pc.xy / pc.w * .5 + .5;
  float w = 0., age = 0.;
  vec4 h = c, hz = z;
  if (uReset == 0. && pc.w > 0. && all(greaterThanEqual(pv, vec2(0.))) && all(lessThanEqual(pv, vec2(1.)))) {
    h = texture(tHist, pv);
    hz = texture(tHistZ, pv);
    if (bad(h) || bad(hz.x) || bad(hz.y) || bad(hz.z)) { h = c; hz = z; }
    else {
      h = clamp(h, m1 - 1.6 * sd, m1 + 1.6 * sd);
      // How many frames the history holds: a young one is averaged evenly, so it
      // settles as fast as the frames allow.
      age = clamp(hz.z, 0., 32.);
      w = min(.9, age / (age + 1.));
      if (abs(hz.y - z.y) > .4 * z.y) w *= .5;
      w *= 1. - .25 * sat(length((pv - uv) * uLow) / 140.);
    }
  }
  // A young history (after a cut, or where it was just uncovered) starts from the
  // neighbourhood mean rather than this frame's jittered march, whose pattern would
  // show as streaks until the frames have averaged it out.
  vec4 cs = clear || wz <= 0. ? c : mix(mz / wz, c, sat(age / 4.));
  oC = mix(cs, h, w);
  bool ec = z.x >= ${NONE - 1}., eh = hz.x >= ${NONE - 1}.;
  float zc = ec && eh ? ${NONE}. : ec ? hz.x : eh ? z.x : mix(z.x, hz.x, w);
  oZ = vec4(zc, z.y, min(age + 1., 32.), 1.);
}
`;

const FS_COMPOSITE = /* glsl */ `
uniform sampler2D tScene, tHist, tHistZ;
uniform vec2 uLow;
uniform float uSee;
layout(location = 0) out vec4 oC;
void main() {
  vec4 c = texelFetch(tScene, ivec2(gl_FragCoord.xy), 0);
  float z = sceneZ(), zk = min(z, ${ZMAX}.);
  vec2 g = gl_FragCoord.xy / uRes * uLow - .5;
  ivec2 b = ivec2(floor(g)), top = ivec2(uLow) - 1;
  vec2 f = g - floor(g);
  vec4 q = vec4(0.);
  float Z = 0., ws = 0.;
  bool clear = true;
  for (int k = 0; k < 4; k++) {
    ivec2 o = ivec2(k & 1, k >> 1);
    ivec2 at = clamp(b + o, ivec2(0), top);
    vec4 s = texelFetch(tHist, at, 0);
    vec2 sz = texelFetch(tHistZ, at, 0).xy;
    clear = clear && s == vec4(0., 0., 0., 1.);
    vec2 bw = mix(1. - f, f, vec2(o));
    float w = bw.x * bw.y + .001;
    // Cloud marched at another depth stays off this silhouette.
    if (z > 300.) w /= .02 + abs(sz.y - zk) / max(max(zk, sz.y), 1e-3);
    q += w * min(s, vec4(50000.));
    Z += w * min(sz.x, 50000.);
    ws += w;
  }
  // No cloud near this pixel: the scene passes unchanged.
  if (clear) { oC = c; return; }
  q /= ws;
  Z /= ws;
  float k = 1.;
  if (z <= 300.) {
    k = smoothstep(.55, 1.05, z / max(Z, 1.));
    // The camera inside a cloud: near things are fogged by it too.
    if (Z < 400.) k = max(k, (1. - exp(-.004 * z)) * (1. - q.a));
  }
  q = mix(vec4(0., 0., 0., 1.), q, k * uSee);
  oC = vec4(c.rgb * q.a + q.rgb, c.a);
}
`;

function cloudTarget(w, h) {
  const t = new WebGLRenderTarget(w, h, {
    count: 2, type: HalfFloatType, format: RGBAFormat, depthBuffer: false, generateMipmaps: false,
    minFilter: LinearFilter, magFilter: LinearFilter,
  });
  for (const x of t.textures) { x.minFilter = LinearFilter; x.magFilter = LinearFilter; }
  t.textures[1].minFilter = t.textures[1].magFilter = NearestFilter;
  return t;
}

const whole = (x) => (Number.isFinite(x) ? Math.max(2, Math.floor(x)) : 2);

export function makeClouds() {
  let cur = null, hist = [null, null];
  let march = null, accum = null, comp = null;
  const shared = { ...U, ...V };

  function passes() {
    if (march) return;
    march = full(G_COMMON + G_FX + G_VIEW + G_CLOUD + FS_MARCH, shared);
    accum = full(G_COMMON + G_VIEW + FS_ACCUM, shared);
    comp = full(G_COMMON + G_FX + FS_COMPOSITE, shared);
  }

  function resize(w, h) {
    const x = whole(w), y = whole(h);
    // The scale moves often under "auto": free what is replaced.
    if (cur) cur.dispose();
    for (const t of hist) if (t) t.dispose();
    cur = cloudTarget(x, y);
    hist = [cloudTarget(x, y), cloudTarget(x, y)];
    V.uLow.value.set(x, y);
    V.uReset.value = 1;
    V.tCur.value = V.tCurZ.value = V.tHist.value = V.tHistZ.value = null;
    U.tCloud.value = hist[0].textures[0];
    U.tCloudZ.value = hist[0].textures[1];
  }

  function render(renderer) {
    if (!cur) resize(V.uLow.value.x, V.uLow.value.y);
    passes();
    march.draw(renderer, cur);
    V.tCur.value = cur.textures[0];
    V.tCurZ.value = cur.textures[1];
    V.tHist.value = hist[0].textures[0];
    V.tHistZ.value = hist[0].textures[1];
    accum.draw(renderer, hist[1]);
    const t = hist[0];
    hist[0] = hist[1];
    hist[1] = t;
    V.tHist.value = hist[0].textures[0];
    V.tHistZ.value = hist[0].textures[1];
    U.tCloud.value = hist[0].textures[0];
    U.tCloudZ.value = hist[0].textures[1];
    V.uReset.value = 0;
  }

  function composite(renderer, scene, target) {
    if (!cur) render(renderer);
    passes();
    V.tScene.value = scene;
    comp.draw(renderer, target);
  }

  function dispose() {
    if (cur) cur.dispose();
    for (const t of hist) if (t) t.dispose();
    cur = null; hist = [null, null];
    for (const p of [march, accum, comp]) if (p) p.m.dispose();
    march = accum = comp = null;
  }

  // The targets and the two reduced passes on their own, for tests and benchmarks.
  const parts = () => ({
    march: (renderer) => { passes(); march.draw(renderer, cur); },
    accum: (renderer) => { passes(); accum.draw(renderer, hist[1]); },
  });

  return { resize, render, composite, dispose, targets: () => ({ cur, hist }), parts };
}
