// Post-processing: from the composited high-dynamic-range picture to the screen.
// Bloom on six halving levels, then one pass for everything else: weave, heat
// haze, motion blur or fringes, depth of field, glare, the vision modes, exposure,
// vignette, G and damage, streaks, the AgX response, film looks, grain, ice and
// the letterbox. AgX's output is display-ready: nothing encodes it again.
import { HalfFloatType, LinearFilter, RGBAFormat, Vector2, Vector3, Vector4, WebGLRenderTarget, ClampToEdgeWrapping } from 'three';
import { U, G_COMMON, G_FX, full } from './gl.js';
import { V } from './clouds.js';

export const PU = {
  tIn: { value: null }, tBloom: { value: null },
  uSunS: { value: new Vector3() }, uExp: { value: 0.37 }, uG: { value: 0 }, uRed: { value: 0 },
  uHit: { value: 0 }, uHeatA: { value: new Vector2() }, uHeatB: { value: new Vector2() },
  uHeat: { value: 0 }, uBlur: { value: 1 }, uFade: { value: 1 }, uMode: { value: 0 }, uIce: { value: 0 },
  uBar: { value: 0 }, uDof: { value: 0 }, uFoc: { value: 100 }, uRet: { value: 0 }, uAsp: { value: 1 },
  uLk: { value: 0 }, uDim: { value: 1 }, uCut: { value: 1 }, uLA: { value: new Vector4() },
  uLB: { value: new Vector3(1, 1, 1) }, uLC: { value: new Vector3(1, 1, 1) }, uLD: { value: new Vector4() },
};

export const LEVELS = 6;

const G_FIN = /* glsl */ `
bool bad(float x) { return (floatBitsToUint(x) & 0x7f800000u) == 0x7f800000u; }
// A non-finite sample counts as black, so one broken pixel stays one pixel.
vec4 fin(vec4 v) { return bad(v.x) || bad(v.y) || bad(v.z) || bad(v.w) ? vec4(0.) : v; }
`;

const FS_DOWN = /* glsl */ `
${G_FIN}
uniform sampler2D tSrc;
uniform vec2 uTexel;
uniform int uFirst;
layout(location = 0) out vec4 oC;
in vec2 vUv;
vec3 tap(vec2 o) {
  vec3 c = min(fin(texture(tSrc, vUv + o * uTexel)).rgb, vec3(120.));
  // Lone bright pixels must not flare.
  if (uFirst == 1) c /= 1. + .08 * max(c.r, max(c.g, c.b));
  return c;
}
void main() {
  vec3 s = .125 * tap(vec2(0.));
  s += .125 * (tap(vec2(-1., -1.)) + tap(vec2(1., -1.)) + tap(vec2(-1., 1.)) + tap(vec2(1., 1.)));
  s += .03125 * (tap(vec2(-2., -2.)) + tap(vec2(2., -2.)) + tap(vec2(-2., 2.)) + tap(vec2(2., 2.)));
  s += .0625 * (tap(vec2(-2., 0.)) + tap(vec2(2., 0.)) + tap(vec2(0., -2.)) + tap(vec2(0., 2.)));
  oC = vec4(s, 1.);
}
`;

const FS_UP = /* glsl */ `
uniform sampler2D tSmall, tSame;
uniform vec2 uTexel;
layout(location = 0) out vec4 oC;
in vec2 vUv;
vec3 at(vec2 o) { return texture(tSmall, vUv + o * uTexel).rgb; }
void main() {
  vec3 s = .25 * at(vec2(0.));
  s += .125 * (at(vec2(-1., 0.)) + at(vec2(1., 0.)) + at(vec2(0., -1.)) + at(vec2(0., 1.)));
  s += .0625 * (at(vec2(-1., -1.)) + at(vec2(1., -1.)) + at(vec2(-1., 1.)) + at(vec2(1., 1.)));
  oC = vec4(mix(texture(tSame, vUv).rgb, s, .62), 1.);
}
`;

// The AgX base transform with the punchy look; shared with the reference tests.
export const G_AGX = /* glsl */ `
vec3 agx(vec3 c) {
  const mat3 inset = mat3(
    vec3(.856627153315983, .137318972929847, .11189821299995),
    vec3(.0951212405381588, .761241990602591, .0767994186031903),
    vec3(.0482516061458583, .101439036467562, .811302368396859));
  const mat3 outset = mat3(
    vec3(1.1271005818144368, -.1413297634984383, -.14132976349843826),
    vec3(-.11060664309660323, 1.157823702216272, -.11060664309660294),
    vec3(-.016493938717834573, -.016493938717834257, 1.2519364065950405));
  c = inset * c;
  // log2 of 0 is -inf and of a negative number NaN, which no clamp removes.
  c = (clamp(log2(max(c, vec3(1e-10))), -12.47393, 4.026069) + 12.47393) / 16.5;
  vec3 x2 = c * c, x4 = x2 * x2;
  c = 15.5 * x4 * x2 - 40.14 * x4 * c + 31.96 * x4 - 6.868 * x2 * c + .4298 * x2 + .1191 * c - .00232;
  // The curve dips just under 0 at its foot: no power of a negative.
  c = pow(max(c, vec3(0.)), vec3(1.3));
  float l = dot(c, vec3(.2126, .7152, .0722));
  c = l + 1.3 * (c - l);
  return clamp(outset * c, 0., 1.);
}
`;

const FS_FINAL = /* glsl */ `
${G_FIN}
${G_AGX}
uniform sampler2D tIn, tBloom;
uniform vec3 uSunS, uLB, uLC;
uniform vec2 uHeatA, uHeatB;
uniform vec4 uLA, uLD;
uniform float uExp, uG, uRed, uHit, uHeat, uBlur, uFade, uMode, uIce, uBar, uDof, uFoc, uRet, uAsp, uLk, uDim, uCut;
uniform mat4 uInvP, uCamW, uPrevVP;
in vec2 vUv;
layout(location = 0) out vec4 oC;
float hash11(float n) { return hash12(vec2(n, n * .7315 + 11.17)); }
// Bilinear by hand, each texel checked on its own: a filtered read would carry a
// broken texel into its neighbours.
vec4 src(vec2 uv) {
  vec2 sz = vec2(textureSize(tIn, 0)), g = uv * sz - .5, f = fract(g);
  ivec2 b = ivec2(floor(g)), top = ivec2(sz) - 1;
  vec4 a0 = fin(texelFetch(tIn, clamp(b, ivec2(0), top), 0));
  vec4 a1 = fin(texelFetch(tIn, clamp(b + ivec2(1, 0), ivec2(0), top), 0));
  vec4 a2 = fin(texelFetch(tIn, clamp(b + ivec2(0, 1), ivec2(0), top), 0));
  vec4 a3 = fin(texelFetch(tIn, clamp(b + ivec2(1, 1), ivec2(0), top), 0));
  return mix(mix(a0, a1, f.x), mix(a2, a3, f.x), f.y);
}
vec3 scene(vec2 uv) { return src(uv).rgb; }
float depthAt(vec2 uv) { return linZ(texture(tDepth, uv).r); }
float grey(vec3 c) { return dot(c, vec3(1. / 3.)); }
void main() {
  vec2 uv = vUv, px = gl_FragCoord.xy;
  float frame = uFrame;
  // 1. Film gate weave.
  if (uLk > 0.) {
    float fn = floor(uTime * 24.);
    uv += (vec2(hash11(fn), hash11(fn + 37.)) - .5) * .0016 * uLD.z * uLk;
  }
  // 2. Scene depth.
  float zc = depthAt(uv);
  // 3. Heat haze in a cone widening back from the nozzle.
  if (uHeat > .01) {
    vec2 a = uHeatA * vec2(uAsp, 1.), b = uHeatB * vec2(uAsp, 1.), p = uv * vec2(uAsp, 1.);
    vec2 ab = b - a;
    float L = length(ab);
    if (L > 1e-5) {
      float k = clamp(dot(p - a, ab) / (L * L), 0., 1.);
      float ds = length(p - a - ab * k);
      float w = (1. - smoothstep(0., L * (.10 + .25 * k), ds)) * smoothstep(0., .12, k) * (1. - k) * uHeat;
      vec2 n = vec2(texture(tD, uv * vec2(2.6 * uAsp, 2.6) + vec2(.7, 1.9) * uTime).r,
                    texture(tD, 7. * uv - 2.3 * uTime).r) - .5;
      uv += .012 * w * n;
    }
  }
  // 4. Velocity from last frame's view of this pixel's world point.
  float cz;
  vec4 v = uInvP * vec4(uv * 2. - 1., 1., 1.);
  vec3 dv = normalize(v.xyz / v.w);
  cz = max(-dv.z, 1e-4);
  vec3 wp = uCamW[3].xyz + mat3(uCamW) * dv * (min(zc, 60000.) / cz);
  vec4 pc = uPrevVP * vec4(wp, 1.);
  vec2 vel = vec2(0.);
  if (pc.w > 0.) vel = (uv - (pc.xy / pc.w * .5 + .5)) * .5 * uBlur;
  float vl = length(vel);
  if (vl > .018) vel *= .018 / vl;
  vec4 raw = src(uv);
  vec3 col;
  // 5. Motion blur of the far world only; otherwise lens fringes.
  if (zc > 70. && length(vel) > .0006) {
    vec3 s = min(raw.rgb, vec3(200.));
    float n = 1.;
    float j = hash12(px + fract(frame * .618034) * 97.) - .5;
    for (int i = 0; i < 7; i++) {
      vec2 q = uv + vel * ((float(i) + j) / 6. - .5);
      if (depthAt(q) > 70.) { s += min(scene(q), vec3(200.)); n += 1.; }
    }
    col = s / n;
  } else {
    vec2 f = (uv - .5) * dot(uv - .5, uv - .5) * .0035;
    col = vec3(scene(uv + f).r, raw.g, scene(uv - f).b);
  }
  // 6. Depth of field for films.
  if (uDof > .01) {
    float foc = max(uFoc, .5);
    float cc = min(.016, abs(1. / max(zc, .5) - 1. / foc) * .042 * uDof * min(foc, 12.) / 3.);
    if (zc > 3. * foc) cc = max(cc, .0045 * uDof);
    if (cc > .0007) {
      vec3 s = col;
      float n = 1., turn = 6.2831853 * hash12(px + 3.1);
      bool far = zc > 1.35 * foc;
      for (int i = 1; i <= 19; i++) {
        float an = 2.39996 * float(i) + turn, r = sqrt(float(i) / 20.) * cc;
        vec2 q = uv + vec2(cos(an) / uAsp, sin(an)) * r;
        float w = far && depthAt(q) < 1.35 * foc ? .03 : 1.;
        s += w * min(scene(q), vec3(90.));
        n += w;
      }
      col = s / n;
    }
  }
  // 7. Bloom.
  vec3 bl = fin(texture(tBloom, uv)).rgb;
  col = mix(col, bl, .075);
  // 8. Sun glare, hidden by terrain and cloud.
  if (uSunS.z > 0.) {
    float vis = 0.;
    for (int i = 0; i < 8; i++) {
      float an = float(i) * .7853982;
      vec2 q = uSunS.xy + vec2(cos(an) / uAsp, sin(an)) * .006;
      if (q.x >= 0. && q.x <= 1. && q.y >= 0. && q.y <= 1.)
        vis += (depthAt(q) >= 60000. ? 1. : 0.) * texture(tCloud, q).a;
    }
    vis /= 8.;
    if (vis > 0.) {
      vec2 o = (uv - uSunS.xy) * vec2(uAsp, 1.);
      float l = length(o), an = atan(o.y, o.x);
      float rays = .55 + 1.35 * texture(tD, vec2(an * .35, .31)).r * texture(tD, vec2(an * .9, .73)).r;
      col += uSunE * vis * (.045 * exp(-4. * l) + .30 * exp(-18. * l) * rays);
    }
  }
  // 9. Luminance and vignette distance.
  float lum = dot(vec3(.3, .59, .11), col);
  float vg = length((vUv - .5) * vec2(1.15, 1.));
  float rr = length((vUv - .5) * vec2(uAsp, 1.));
  bool bar = abs(vUv.y - .5) > .5 - uBar;
  float end = uFade * uCut;
  float blum = dot(vec3(.3, .59, .11), bl);
  // 10. Wing-gun film.
  if (uMode > 2.5) {
    float t = smoothstep(.04, .93, 1. - exp(-.42 * lum));
    float f18 = floor(uTime * 18.);
    t += (hash12(px + f18 * vec2(17.3, 31.7)) - .5) * .13;
    if (hash11(f18 + 5.) < .4 && abs(vUv.x - hash11(f18 + 9.)) < .0012) t += .35;
    t *= 1. - .96 * smoothstep(.36, .62, .82 * rr);
    vec2 c = (vUv - .5) * vec2(uAsp, 1.);
    float lw = 1.2 / uRes.y;
    bool ring = abs(length(c) - .07) < lw;
    bool ticks = (abs(c.x) < lw && abs(c.y) > .018 && abs(c.y) < .05) || (abs(c.y) < lw && abs(c.x) > .018 && abs(c.x) < .05);
    if (ring || ticks) t += .55;
    oC = vec4(bar ? vec3(0.) : vec3(.95, .93, .86) * max(t, 0.) * end, 1.);
    return;
  }
  // 11. The vision modes see more at night.
  float nl = lum * mix(1., 13., uNight);
  // 12. Thermal, white-hot.
  if (uMode > 1.5) {
    float t = zc >= 60000. ? .035 + .03 * vUv.y : .42 * pow(sat(.075 * nl), .65) + .05;
    t = mix(t, .40 + .45 * sat(.22 * nl), smoothstep(1.02, 1.3, raw.a));
    t += sat(.10 * (raw.r - 1.25 * raw.b - 4.));
    t += .004 * blum;
    t += (hash12(floor(px / 1.4) + fract(frame * .618034) * 131.) - .5) * .045;
    t *= 1. - .5 * smoothstep(.45, 1., vg);
    t += .012 * sin(1.6 * px.y);
    if (uRet > .5) {
      vec2 c = abs((vUv - .5) * vec2(uAsp, 1.));
      float r = .10 + .012 * sin(9. * uTime), lw = 1.5 / uRes.y;
      bool br = (abs(c.x - r) < lw && c.y > r - .03 && c.y < r + lw) || (abs(c.y - r) < lw && c.x > r - .03 && c.x < r + lw);
      if (br) t += .8;
      if ((c.x < .5 / uRes.y && c.y > .16) || (c.y < .5 / uRes.y && c.x > .16)) t += .4;
    }
    oC = vec4(bar ? vec3(0.) : vec3(max(t, 0.) * end), 1.);
    return;
  }
  // 13. Image intensifier, green phosphor in a round eyepiece; no letterbox.
  if (uMode > .5) {
    float t = 1. - exp(-.62 * pow(.62 * nl, .72)) + .025 * blum;
    t += (hash12(px + fract(frame * .618034) * 113.) - .5) * .16 * (1. - .6 * t);
    t *= (1. - smoothstep(.60, .72, rr)) * .97 + .03;
    t = max(t, 0.);
    oC = vec4(((vec3(.16, .98, .42) * t + vec3(.5, .1, .35) * pow(t, 5.)) * end), 1.);
    return;
  }
  // 14. Exposure and vignette.
  col *= uExp * uDim;
  col *= 1. - .42 * smoothstep(.32, .95, vg);
  // 15. G tunnel, grey-out, red-out and the hit flash.
  float tun = 1. - smoothstep(.62 - .45 * uG, 1.1 - .55 * uG, vg);
  col = mix(col, col * tun, sat(1.6 * uG));
  col = mix(col, vec3(dot(col, vec3(.3, .6, .1))), sat(1.3 * uG));
  col = mix(col, col * vec3(1.3, .35, .3), uRed);
  col = mix(col, col * vec3(1.2, .5, .42), uHit * smoothstep(.2, .75, vg));
  // 16. Lens streaks of a film look.
  if (uLD.w > .01) {
    vec3 s = vec3(0.);
    for (int i = 1; i <= 12; i++) {
      vec2 o = vec2(.017 * float(i), 0.);
      float w = exp(-.22 * float(i));
      s += w * (max(fin(texture(tBloom, uv + o)).rgb - 7., 0.) + max(fin(texture(tBloom, uv - o)).rgb - 7., 0.));
    }
    s = min(s, vec3(60.));
    col += grey(s) * vec3(.35, .6, 1.) * .010 * uLD.w * uLk * uExp;
  }
  // 17. Film response.
  col = agx(col);
  // 18. Film look.
  if (uLk > 0.) {
    vec3 k = col;
    float l = dot(k, vec3(.2126, .7152, .0722));
    k = l + (k - l) * uLA.x;
    k = mix(k, k * k * (3. - 2. * k), uLA.y);
    k *= mix(uLB, uLC, smoothstep(.05, .7, l));
    k += vec3(1., .26, .08) * smoothstep(1.5, 26., grey(bl)) * (1. - l) * uLA.w * .5;
    k = mix(k, vec3(1., .96, .9), uLD.x);
    k *= 1. - smoothstep(.3, .95, vg) * uLD.y;
    col = mix(col, clamp(k, 0., 1.), uLk);
  }
  // 19. Grain.
  col += (hash12(px + fract(frame * .618034) * 71.) - .5) * .022 * (1. + uLA.z * uLk) * (1. - .6 * grey(col));
  // 20. Canopy ice, growing in from the edges.
  if (uIce > .01) {
    vec2 a = vUv * vec2(uAsp, 1.);
    float cr = .6 * texture(tD, a * 1.7).g + .4 * texture(tD, a * 5.3).b;
    float ice = smoothstep(1.05 - .55 * uIce, 1.35 - .45 * uIce, vg + .62 * cr);
    col = mix(col, vec3(.80, .87, .93) * (.55 + .6 * cr), .8 * ice);
  }
  // 21. Letterbox. 22. Fades.
  if (bar) col = vec3(0.);
  oC = vec4(col * end, 1.);
}
`;

function level(w, h) {
  return new WebGLRenderTarget(w, h, {
    type: HalfFloatType, format: RGBAFormat, depthBuffer: false, generateMipmaps: false,
    minFilter: LinearFilter, magFilter: LinearFilter, wrapS: ClampToEdgeWrapping, wrapT: ClampToEdgeWrapping,
  });
}

const whole = (x) => (Number.isFinite(x) ? Math.max(2, Math.floor(x)) : 2);

export function makePost() {
  let down = [], up = [];
  let dp = null, upp = null, fp = null;
  let W = 0, H = 0;
  const texel = new Vector2();

  function passes() {
    if (fp) return;
    dp = full(FS_DOWN, { tSrc: { value: null }, uTexel: { value: new Vector2() }, uFirst: { value: 0 } });
    upp = full(FS_UP, { tSmall: { value: null }, tSame: { value: null }, uTexel: { value: new Vector2() } });
    fp = full(G_COMMON + G_FX + FS_FINAL, { ...U, ...PU, uInvP: V.uInvP, uCamW: V.uCamW, uPrevVP: V.uPrevVP });
  }

  function free() {
    for (const t of down) t.dispose();
    for (const t of up) t.dispose();
    down = []; up = [];
  }

  function resize(w, h) {
    const x = whole(w), y = whole(h);
    if (x === W && y === H && down.length) return;
    free();
    W = x; H = y;
    let lw = x, lh = y;
    for (let i = 0; i < LEVELS; i++) {
      lw = Math.max(2, lw >> 1); lh = Math.max(2, lh >> 1);
      down.push(level(lw, lh));
      // The smallest level is its own way up.
      if (i < LEVELS - 1) up.push(level(lw, lh));
    }
    PU.tBloom.value = up[0].texture;
  }

  function bloom(renderer, src, sw, sh) {
    dp.u.uFirst.value = 1;
    for (let i = 0; i < LEVELS; i++) {
      dp.u.tSrc.value = i === 0 ? src : down[i - 1].texture;
      const s = i === 0 ? texel.set(sw, sh) : texel.set(down[i - 1].width, down[i - 1].height);
      dp.u.uTexel.value.set(1 / s.x, 1 / s.y);
      dp.draw(renderer, down[i]);
      dp.u.uFirst.value = 0;
    }
    for (let i = LEVELS - 2; i >= 0; i--) {
      const small = i === LEVELS - 2 ? down[LEVELS - 1] : up[i + 1];
      upp.u.tSmall.value = small.texture;
      upp.u.tSame.value = down[i].texture;
      upp.u.uTexel.value.set(1 / small.width, 1 / small.height);
      upp.draw(renderer, up[i]);
    }
  }

  function render(renderer, source, w, h, out = null) {
    if (!down.length || whole(w) !== W || whole(h) !== H) resize(w, h);
    passes();
    const tex = source && source.isRenderTarget ? source.texture : source;
    bloom(renderer, tex, W, H);
    PU.tIn.value = tex;
    PU.tBloom.value = up[0].texture;
    fp.draw(renderer, out);
  }

  function dispose() {
    free();
    for (const p of [dp, upp, fp]) if (p) p.m.dispose();
    dp = upp = fp = null;
    W = H = 0;
  }

  // The two halves on their own, for benchmarks.
  const parts = () => ({
    bloom: (renderer, tex) => { passes(); bloom(renderer, tex, W, H); },
    final: (renderer, out = null) => { passes(); fp.draw(renderer, out); },
  });

  return { resize, render, dispose, levels: () => ({ down, up }), parts };
}
