// Jet materials in the world's light: three.js's standard and physical materials
// patched so that jets, set pieces, people and munitions take the terrain's sun,
// cloud shadow, moving lights and haze, and wear a paint scheme laid on in metres.
import { MeshStandardMaterial, Vector2, Vector4 } from 'three';
import { U, G_COMMON } from './gl.js';
import { skinTex, wear } from '../aircraft/paint.js';

export { loft, mirror, wing } from '../aircraft/shapes.js';

const COMMON = ['uSunE', 'uAmb', 'uHor', 'uCam', 'uTime', 'uFrame', 'tSky', 'tD', 'tDN', 'tCov', 'uSun', 'uSkyMul', 'uCov', 'uHaz',
  'uNight', 'uAur', 'uPL', 'uPC', 'uPN'];
const ONE = { value: 1 }, ZERO = { value: 0 }, WHOLE = { value: new Vector2(99, 99) };

// Three.js defines its own PI and saturate; ours keep out of their way.
const CHUNK = G_COMMON.replace(/#ifndef PI[\s\S]*?#endif/, '').replace(/\bsat\(/g, 'sat_(');

const VS_HEAD = /* glsl */ `
varying vec3 vW, vP, vN, vWN;
#ifdef H_REST
attribute vec3 po;
attribute vec3 no;
#endif
#ifdef H_PARTS
attribute vec3 rm;
varying vec3 vRm;
#endif
`;

const VS_TAIL = /* glsl */ `
vW = (modelMatrix * vec4(transformed, 1.)).xyz;
vWN = normalize(mat3(modelMatrix) * objectNormal);
#ifdef H_REST
vP = po; vN = no;
#else
vP = position; vN = objectNormal;
#endif
#ifdef H_PARTS
vRm = rm;
#endif
`;

const FS_HEAD = /* glsl */ `
varying vec3 vW, vP, vN, vWN;
uniform float uShade, uScar, uVeil;
uniform vec2 uCut;
#ifdef H_PARTS
varying vec3 vRm;
#endif
#if H_PAINT > 0
uniform sampler2D tTop, tSide;
#endif
#if H_PAINT > 1
uniform sampler2D tGT, tGS;
#endif
#ifdef H_FIT
uniform vec4 uFa, uFb;
uniform vec2 uFc;
#endif
#ifdef H_PAN
uniform sampler2D tPan;
uniform vec4 uPm;
uniform vec2 uPs;
#endif
float hScorch = 0.;
vec3 hPaint = vec3(1.);
float hSide = 0.;
vec2 hT, hS;
`;

// Paint, panel lines, wing cut, burns and the cloak, before the lights.
const FS_PAINT = /* glsl */ `
{
  vec3 P = vP;
  vec3 Nn = normalize(vN);
  hSide = smoothstep(.45, .6, abs(Nn.y));
#ifdef H_FIT
  float vf = P.z * uFb.x + uFb.y;
  float ax = abs(P.x);
  float ux = ax < uFa.x ? ax * uFa.y / uFa.x : 3.7 + (ax - uFa.z) * uFa.w;
  float vw = mix(vf, 2.8 + (P.z - uFb.z) * uFa.w, smoothstep(uFa.x, uFa.x + .9, ax));
  float ys = P.y < uFb.w ? P.y * uFc.x : 1. + (P.y - uFb.w) * uFc.y;
  hT = vec2(sign(P.x) * ux / 14. + .5, .52 - vw / 21.);
  hS = vec2(vf / 21. + .48, ys / 9. + .42);
#else
  hT = vec2(P.x / 14. + .5, .52 - P.z / 21.);
  hS = vec2(P.z / 21. + .48, P.y / 9. + .42);
#endif
#if H_PAINT > 0
  hPaint = mix(texture2D(tSide, hS).rgb, texture2D(tTop, hT).rgb, hSide);
#endif
#ifdef H_PAN
  float pz = P.z * uPm.y + uPm.z;
  float pT = texture2D(tPan, vec2(P.x * uPm.x + .5, pz * 2. / 3.)).r;
  float pS = texture2D(tPan, vec2(pz, 2. / 3. + (uPs.x - P.y) * uPs.y / 3.)).r;
  hPaint *= pow(max(mix(pS, pT, hSide) * 1.9922, 0.), 1.6);
#endif
#ifdef H_REST
  float e = 1.3 * (texture2D(tD, P.xz * .55).r - .5);
  float d = P.x > 0. ? uCut.x - P.x : uCut.y + P.x;
#ifdef H_PARTS
  if (d < 0.) discard;
#else
  if (d + e < 0.) discard;
  float sn = texture2D(tD, P.xz * .23 + P.y * .11 + .31).r;
  hScorch = min(1., smoothstep(1.02 - .62 * uScar, 1.14 - .62 * uScar, sn + .22) + smoothstep(.55, 0., d + e));
  hPaint = mix(hPaint, vec3(.012, .011, .010), .93 * hScorch);
  if (uScar >= .3 && texture2D(tD, P.xz * 1.9 + .57).r >= .985) hPaint *= .05;
#endif
#endif
#ifdef H_VEIL
  float ign = fract(52.9829189 * fract(dot(gl_FragCoord.xy + 5.588238 * mod(uFrame, 8.), vec2(.06711056, .00583715))));
  if (ign < .92 * uVeil) discard;
#endif
  diffuseColor.rgb *= hPaint;
}
`;

const FS_ROUGH = /* glsl */ `
#ifdef H_PARTS
roughnessFactor = vRm.x;
#elif H_PAINT > 0
roughnessFactor = clamp(roughnessFactor - .5 * (dot(hPaint, vec3(.2126, .7152, .0722)) - .2) + .35 * (texture2D(tD, vP.xz * .3).r - .5), .2, .9);
#endif
`;

const FS_METAL = /* glsl */ `
#ifdef H_PARTS
metalnessFactor = vRm.y;
#endif
`;

const FS_SKY = /* glsl */ `
#ifdef H_PARTS
iblIrradiance *= vRm.z;
#ifdef USE_ENVMAP
radiance *= vRm.z;
#endif
#endif
`;

const FS_LIGHT = /* glsl */ `
reflectedLight.directDiffuse *= uShade;
reflectedLight.directSpecular *= uShade;
if (uPN > 0) reflectedLight.directDiffuse += plit(vW, normalize(vWN)) * (diffuseColor.rgb * .318 + .02);
`;

const FS_GLOW = /* glsl */ `
#if H_PAINT > 1
{
  vec3 gl = mix(texture2D(tGS, hS).rgb, texture2D(tGT, hT).rgb, hSide);
  totalEmissiveRadiance += gl * gl * mix(4.5, 2.2, uNight) * (.86 + .14 * sin(2.2 * uTime + .7 * vP.z)) * (1. - hScorch);
}
#endif
`;

const FS_IRID = /* glsl */ `
#ifdef USE_IRIDESCENCE
material.iridescenceThickness *= .55 + 1.5 * texture2D(tD, vP.xz * .045 + vP.y * .05).r + .25 * sin(.8 * vP.z + .6 * vP.x);
#endif
`;

const FS_END = /* glsl */ `
gl_FragColor.rgb = aerial(gl_FragColor.rgb, vW);
#ifdef H_OPAQUE
gl_FragColor.a = 2.;
#endif
`;

const after = (src, chunk, add) => src.replace(`#include <${chunk}>`, `#include <${chunk}>\n${add}`);

// Patches the material's shaders when three.js compiles it; returns the material.
// tex: null, [top, side] or [top, side, glowing top, glowing side].
export function haze(material, tex, shade, o = {}) {
  const paint = Array.isArray(tex) && tex.length >= 2 && tex[0] && tex[1] ? (tex.length >= 4 && tex[2] && tex[3] ? 2 : 1) : 0;
  const fit = !!o.fit, pan = fit && !!o.panel && !!o.panel.t, rest = !!o.rest, parts = !!o.parts, veil = !!o.veil;
  const uni = {};
  for (const n of COMMON) uni[n] = U[n];
  uni.uShade = shade && typeof shade.value === 'number' ? shade : ONE;
  uni.uCut = shade && shade.cut && shade.cut.value ? shade.cut : WHOLE;
  uni.uScar = shade && shade.scar && typeof shade.scar === 'object' ? shade.scar : ZERO;
  uni.uVeil = veil && shade && shade.veil && typeof shade.veil === 'object' ? shade.veil : ZERO;
  if (paint) { uni.tTop = { value: tex[0] }; uni.tSide = { value: tex[1] }; }
  if (paint > 1) { uni.tGT = { value: tex[2] }; uni.tGS = { value: tex[3] }; }
  if (fit) {
    const f = o.fit;
    uni.uFa = { value: new Vector4(...f.a) };
    uni.uFb = { value: new Vector4(...f.b) };
    uni.uFc = { value: new Vector2(...f.c) };
  }
  if (pan) {
    uni.tPan = { value: o.panel.t };
    uni.uPm = { value: new Vector4(...o.panel.m) };
    uni.uPs = { value: new Vector2(...o.panel.s) };
  }
  const defs = { H_PAINT: paint };
  if (fit) defs.H_FIT = '';
  if (pan) defs.H_PAN = '';
  if (rest) defs.H_REST = '';
  if (parts) defs.H_PARTS = '';
  if (veil) defs.H_VEIL = '';
  material.userData.haze = uni;
  material.onBeforeCompile = (sh) => {
    Object.assign(sh.uniforms, uni);
    const d = { ...defs };
    if (!material.transparent) d.H_OPAQUE = '';
    sh.defines = Object.assign(sh.defines || {}, d);
    sh.vertexShader = after(sh.vertexShader, 'common', VS_HEAD);
    sh.vertexShader = after(sh.vertexShader, 'project_vertex', VS_TAIL);
    let fs = after(sh.fragmentShader, 'common', CHUNK + FS_HEAD);
    fs = after(fs, 'map_fragment', FS_PAINT);
    fs = after(fs, 'roughnessmap_fragment', FS_ROUGH);
    fs = after(fs, 'metalnessmap_fragment', FS_METAL);
    fs = after(fs, 'lights_physical_fragment', FS_IRID);
    fs = after(fs, 'lights_fragment_maps', FS_SKY);
    fs = after(fs, 'lights_fragment_end', FS_LIGHT);
    fs = after(fs, 'emissivemap_fragment', FS_GLOW);
    fs = after(fs, 'dithering_fragment', FS_END);
    sh.fragmentShader = fs;
  };
  // One program per combination of options.
  const key = `haze${paint}${+fit}${+pan}${+rest}${+parts}${+veil}${+!material.transparent}`;
  material.customProgramCacheKey = () => key;
  return material;
}

// Painted, panelled metal for big set pieces: the scheme repeats every 14 x 21 m.
export function plating(env, shade, skinId = 'black') {
  const m = new MeshStandardMaterial({ envMap: env || null, envMapIntensity: 0.8, metalness: 0.35, roughness: 0.5 });
  const tex = skinTex(skinId);
  haze(m, tex, shade || ONE);
  // Set pieces keep their paint on the card until their material goes.
  wear(m);
  return m;
}

// A plain material in full sunlight, no paint.
export function matte(env, colour, options = {}) {
  const m = new MeshStandardMaterial({ color: colour, envMap: env || null, envMapIntensity: 0.7, roughness: 0.75, ...options });
  return haze(m, null, ONE);
}

// The same with a shared shade record.
export function tinted(env, colour, shade) {
  const m = new MeshStandardMaterial({ color: colour, envMap: env || null, envMapIntensity: 0.7, roughness: 0.75 });
  return haze(m, null, shade || ONE);
}
