// The storm's two pictures, drawn in the effects scene: the wall (an open cylinder
// round the eye, its texture in the wall's own kilometres: the angle round the eye
// times the radius, and the height above its foot) and the veil (a sphere round the
// camera, seen from inside, that thickens with the scene's depth). Both are
// premultiplied and read the scene's depth and the clouds like the other effects.
import { CustomBlending, OneFactor, OneMinusSrcAlphaFactor, ShaderMaterial, DoubleSide, BackSide } from 'three';
import { U, G_COMMON, G_FX } from '../render/gl.js';

const SHARED = ['uSun', 'uSunE', 'uAmb', 'uHor', 'uCam', 'uSkyMul', 'uTime', 'uFrame', 'uCov', 'uHaz', 'uNight', 'uAur',
  'uPL', 'uPC', 'uPN', 'tSky', 'tD', 'tDN', 'tCov', 'tDepth', 'tCloud', 'tCloudZ', 'uRes'];
const PREMUL = { transparent: true, depthTest: false, depthWrite: false, blending: CustomBlending,
  blendSrc: OneFactor, blendDst: OneMinusSrcAlphaFactor };

// Hashed value noise, four octaves (weights sum to 1, so it stays in 0..1).
const G_NOISE = /* glsl */ `
float vn(vec2 p) {
  vec2 i = floor(p), f = p - i;
  vec2 u = f * f * (3. - 2. * f);
  float a = hash12(i), b = hash12(i + vec2(1., 0.)), c = hash12(i + vec2(0., 1.)), d = hash12(i + vec2(1., 1.));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
float fbm4(vec2 p) {
  return .5 * vn(p) + .27 * vn(p * 2.1 + vec2(17.3, 9.1)) + .15 * vn(p * 4.3 + vec2(-5.7, 31.9))
    + .08 * vn(p * 8.7 + vec2(41.2, -13.4));
}
`;

const W_VS = /* glsl */ `
varying vec3 vL, vW;
varying float vDepth;
void main() {
  vL = position;
  vec4 w = modelMatrix * vec4(position, 1.);
  vW = w.xyz;
  vec4 mv = viewMatrix * w;
  vDepth = -mv.z;
  gl_Position = projectionMatrix * mv;
}`;

const W_FS = /* glsl */ `
${G_COMMON}
${G_FX}
${G_NOISE}
uniform float uR, uFlash, uFA;
varying vec3 vL, vW;
varying float vDepth;
// The three sheets (big, mid, fine) at q = (angle × radius, height) in km, bent by a
// slow field of their own.
vec3 sheets(vec2 q, float t) {
  vec2 p = q * .55;
  vec2 b = vec2(fbm4(p + .02 * t), fbm4(p + vec2(5.2, 1.3) - .015 * t)) - .5;
  float big = fbm4(q * vec2(.34, .5) + .9 * b + vec2(.03, -.012) * t);
  float mid = fbm4(q * vec2(1.3, 2.1) + 2.2 * b + vec2(.11, .02) * t);
  float fine = fbm4(q * vec2(5., 2.2) + 3. * b + vec2(.5, -.16) * t);
  return vec3(big, mid, fine);
}
void main() {
  if (vDepth < 2.) discard;
  float soft = sat((sceneZ() - vDepth) / 420.);
  if (soft <= 0.) discard;
  float h = sat(vL.y);
  float a = atan(vL.z, vL.x);
  float rk = uR / 1000.;
  vec2 q = vec2(a * rk, h * 6.4);
  float t = uTime;
  vec3 s = sheets(q, t);
  // The angle jumps by a whole turn behind the eye: there the sheets fade into their
  // own copy one turn on, so both sides of the jump show the same picture.
  float w = .5 * smoothstep(PI - .35, PI, abs(a));
  if (w > 0.) s = mix(s, sheets(q - vec2(sign(a) * 2. * PI * rk, 0.), t), w);
  float big = s.x, mid = s.y, fine = s.z;
  float n = .55 * big + .32 * mid + .13 * fine;
  float edge = 1. - smoothstep(.34, .86, h + .75 * (.5 - big) + .2 * (.5 - mid));
  float al = clamp(edge * soft * smoothstep(0., 300., length(vW - uCam)) * (.8 + .5 * mid), 0., .985);
  al *= cloudFade(vDepth);
  if (al < .002) discard;
  float lit = smoothstep(.36, .66, n) * (.35 + 1.105 * h);
  vec3 c = mix(uAmb * .34 + uSunE * .004, uAmb * 1.25 + uSunE * .085, sat(1.25 * lit));
  c *= mix(.62, 1., smoothstep(0., .25, h));
  float da = a - uFA;
  da -= 2. * PI * floor((da + PI) / (2. * PI));
  float x = da * uR * .0011;
  float f = uFlash * exp(-x * x) * (1. - smoothstep(.3, .62, 2.2 * abs(h - .22))) * (.35 + mid);
  c += vec3(.62, .74, 1.) * 9. * f;
  gl_FragColor = vec4(c * al, al);
}`;

const V_VS = /* glsl */ `
varying vec3 vD;
void main() {
  vD = position;
  gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.);
}`;

const V_FS = /* glsl */ `
${G_COMMON}
${G_FX}
${G_NOISE}
uniform float uVeil;
varying vec3 vD;
float thick(vec2 c, float t) {
  return .6 * fbm4(c * 1.7 + vec2(.5, .1) * t) + .4 * fbm4(c * vec2(5., 8.) + vec2(2.1, -.4) * t);
}
void main() {
  vec3 d = normalize(vD);
  float ang = atan(d.z, d.x);
  vec2 c = vec2(ang * 1.9, d.y * 2.4);
  float t = uTime;
  float a = thick(c, t);
  // The same fade across the angle's jump as the wall's.
  float w = .5 * smoothstep(PI - .35, PI, abs(ang));
  if (w > 0.) a = mix(a, thick(c - vec2(sign(ang) * 2. * PI * 1.9, 0.), t), w);
  float s = uVeil * (1. - exp(-sceneZ() / (260. + 520. * a)));
  if (s < .002) discard;
  vec3 g = vec3(dot(uAmb, vec3(.2126, .7152, .0722)));
  vec3 col = mix(uAmb, g, .8) * (.75 + 1.25 * a) + uSunE * .02 * a;
  gl_FragColor = vec4(col * s, s);
}`;

function uniforms(own) {
  const u = {};
  for (const n of SHARED) u[n] = U[n];
  return Object.assign(u, own);
}

export function wallMaterial() {
  return new ShaderMaterial({
    vertexShader: W_VS, fragmentShader: W_FS, side: DoubleSide, ...PREMUL,
    uniforms: uniforms({ uR: { value: 1 }, uFlash: { value: 0 }, uFA: { value: 0 } }),
  });
}

export function veilMaterial() {
  return new ShaderMaterial({
    vertexShader: V_VS, fragmentShader: V_FS, side: BackSide, ...PREMUL,
    uniforms: uniforms({ uVeil: { value: 0 } }),
  });
}
