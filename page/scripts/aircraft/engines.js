// Engine kinds, and how the health of each engine follows the damage of its side.
// health, power and single run every frame for every plane: they allocate nothing.
import { CylinderGeometry, Mesh, ShaderMaterial, Vector2, Vector3, CustomBlending, OneFactor, AddEquation, DoubleSide } from 'three';
import * as GL from '../render/gl.js';

// a near flame colour, b far, d shock diamonds; len flame length (m); idle flame
// strength shown without the burner; glow the inside of the nozzle [r, g, b, idle, full].
export const ENGINES = Object.freeze({
  jet: Object.freeze({ a: [1, 0.52, 0.22], b: [0.42, 0.36, 1], d: [1, 0.66, 0.38], len: 6.5, idle: 0, glow: [1, 0.42, 0.14, 0.25, 26] }),
  // quiet, cool, short flame
  fan: Object.freeze({ a: [1, 0.6, 0.3], b: [0.5, 0.45, 0.9], d: [0.6, 0.4, 0.25], len: 4.6, idle: 0, glow: [1, 0.4, 0.13, 0.12, 13] }),
  // white-hot and long
  rocket: Object.freeze({ a: [1, 0.82, 0.55], b: [1, 0.55, 0.25], d: [1, 0.86, 0.6], len: 13, idle: 0, glow: [1, 0.7, 0.4, 0.4, 44] }),
  // always lit, brighter with power
  ion: Object.freeze({ a: [0.25, 0.75, 1], b: [0.35, 0.25, 1], d: [0.2, 0.5, 0.8], len: 9, idle: 0.32, glow: [0.22, 0.75, 1, 5, 30] }),
});
for (const k of Object.values(ENGINES)) for (const v of Object.values(k)) if (Array.isArray(v)) Object.freeze(v);

// A record stands for itself; a name gives its entry; anything else the jet.
export function engineKind(k) {
  if (k !== null && typeof k === 'object') return k;
  if (typeof k === 'string' && Object.hasOwn(ENGINES, k)) return ENGINES[k];
  return ENGINES.jet;
}

const enginesOf = p => {
  const d = p && (p.craft || p);
  return (d && Array.isArray(d.engines)) ? d.engines : null;
};

// Per engine list, made once on first use: each engine's side (0 centre,
// 1 left, 2 right), its place among its side's engines counted from the
// inside (|x|, then y, then list order), how many that side has, and its
// thrust share. Reading typed arrays keeps the hot calls free of allocation
// whatever shape the definitions' engine records have (a definition in play
// never changes its engines).
const TABLES = new WeakMap();
function tableOf(E) {
  let t = TABLES.get(E);
  if (t) return t;
  const n = E.length;
  t = { n, side: new Int8Array(n), place: new Int16Array(n), count: new Int16Array(n), thrust: new Float64Array(n), total: 0, centred: true };
  for (let i = 0; i < n; i++) {
    const e = E[i];
    t.side[i] = e.side === 'L' ? 1 : e.side === 'R' ? 2 : 0;
    if (t.side[i]) t.centred = false;
    t.thrust[i] = e.thrust === undefined ? 1 : e.thrust;
    t.total += t.thrust[i];
  }
  for (let i = 0; i < n; i++) {
    if (!t.side[i]) continue;
    const ax = Math.abs(E[i].at[0]), ay = E[i].at[1];
    for (let k = 0; k < n; k++) {
      if (t.side[k] !== t.side[i]) continue;
      t.count[i]++;
      const ox = Math.abs(E[k].at[0]), oy = E[k].at[1];
      if (ox < ax || (ox === ax && (oy < ay || (oy === ay && k < i)))) t.place[i]++;
    }
  }
  TABLES.set(E, t);
  return t;
}

// True when every engine sits on the centre line (no engine of side L or R).
export function single(p) {
  const E = enginesOf(p);
  return !E || tableOf(E).centred;
}

const side01 = v => (typeof v === 'number' && v > 0 ? (v < 1 ? v : 1) : 0);

// Health of engine i given the health of each side.
function share(t, i, L, R) {
  const side = t.side[i];
  if (side === 0) return t.centred ? (L < R ? L : R) : (L + R) / 2;
  const h = (side === 1 ? L : R) * t.count[i] - t.place[i];
  return h < 0 ? 0 : h > 1 ? 1 : h;
}

const WHOLE = Object.freeze({ L: 1, R: 1 });

// Health 0..1 of engine i of plane p. Centre engines follow both sides (the
// worse one when every engine is centred); side engines fail one at a time
// from the outside in; both run out (p.flame) stops them all.
export function health(p, i) {
  const E = enginesOf(p);
  if (p.flame || !E) return 0;
  const t = tableOf(E);
  if (!(i >= 0 && i < t.n)) return 0;
  const sys = p.sys || WHOLE;
  return share(t, i | 0, side01(sys.L), side01(sys.R));
}

// Share of thrust left, 0..1: every engine counted by its thrust share.
export function power(p) {
  const E = enginesOf(p);
  if (p.flame || !E) return 0;
  const t = tableOf(E);
  if (!(t.total > 0)) return 0;
  const sys = p.sys || WHOLE;
  const L = side01(sys.L), R = side01(sys.R);
  let got = 0;
  for (let i = 0; i < t.n; i++) got += t.thrust[i] * share(t, i, L, R);
  return got / t.total;
}

// The afterburner flame: one open tube shared by every flame, lying along z
// from the nozzle (0) to the tail (1); each flame has its own material.


let tube = null;
function tubeGeometry() {
  if (!tube) {
    tube = new CylinderGeometry(1, 1, 1, 28, 24, true);
    tube.rotateX(Math.PI / 2); // the cylinder's y becomes z
    tube.translate(0, 0, 0.5);
  }
  return tube;
}

// Uniform slots that the common and effect chunks declare; the material holds
// the shared slots themselves, so their values follow every frame.
const SHARED = ['uSun', 'uSunE', 'uAmb', 'uHor', 'uCam', 'uSkyMul', 'uTime', 'uFrame', 'uCov', 'uHaz', 'uNight', 'uAur',
  'uPL', 'uPC', 'uPN', 'tSky', 'tD', 'tDN', 'tCov', 'tDepth', 'tCloud', 'tCloudZ', 'uRes'];

const VERT = `
uniform float uLen, uR;
uniform vec2 uXY;
varying float vV, vZ;
varying vec3 vN, vView, vON;
void main() {
  float v = position.z;
  float r = uR * (1.0 - 0.12 * v + 0.10 * sin(28.0 * v) * exp(-3.0 * v)) * mix(1.0, 0.25, smoothstep(0.45, 1.0, v));
  vec2 xy = mix(uXY, vec2(1.0), 0.6 * v);
  vec3 p = vec3(position.xy * r * xy, v * uLen * (1.0 + 0.04 * sin(71.0 * uTime)));
  vec4 mv = modelViewMatrix * vec4(p, 1.0);
  vN = normalize(normalMatrix * normal);
  vON = normal;
  vView = normalize(-mv.xyz);
  vV = v;
  vZ = -mv.z;
  gl_Position = projectionMatrix * mv;
}`;

const FRAG = `
uniform float uB;
uniform vec3 uC1, uC2, uC3;
varying float vV, vZ;
varying vec3 vN, vView, vON;
void main() {
  if (sceneZ() < vZ - 0.05) discard;
  float f = pow(abs(dot(normalize(vN), normalize(vView))), 1.6);
  float D = pow(abs(cos(5.5 * PI * vV)), 7.0) * exp(-3.2 * vV);
  float n = texture2D(tD, vec2(0.35 * vV - 2.7 * uTime, 0.2 * vON.x)).r;
  vec3 c = mix(uC1, uC2, smoothstep(0.0, 0.35, vV)) * exp(-3.6 * vV) * 3.2 + uC3 * D * 9.0;
  c *= smoothstep(1.0, 0.55, vV) * f * uB * (0.65 + 0.7 * n);
  gl_FragColor = vec4(c * 2.1 * cloudFade(vZ), 0.0);
}`;

const rgb = (c, d) => new Vector3(...(Array.isArray(c) ? c : d));

// Makes the afterburner flame of engine e in the given scene (the effects
// scene drawn after the clouds) and returns it; its uniform uB is its strength.
export function flame(scene, e, kind = engineKind(e.kind)) {
  const b = e.burner || {};
  const r = e.r;
  const uniforms = {
    uB: { value: 0 },
    uLen: { value: b.len !== undefined ? b.len : kind.len },
    uR: { value: 0.86 * r },
    uXY: { value: e.w !== undefined ? new Vector2(e.w / r, (e.h !== undefined ? e.h : 0.62 * r) / r) : new Vector2(1, 1) },
    uC1: { value: rgb(b.color, kind.a) },
    uC2: { value: rgb(b.core, kind.b) },
    uC3: { value: rgb(b.diamond, kind.d) },
  };
  for (const k of SHARED) if (GL.U[k]) uniforms[k] = GL.U[k];
  const material = new ShaderMaterial({
    uniforms,
    vertexShader: GL.G_COMMON + VERT,
    fragmentShader: GL.G_COMMON + GL.G_FX + FRAG,
    transparent: true,
    depthTest: false,
    depthWrite: false,
    side: DoubleSide,
    blending: CustomBlending, // one plus one
    blendSrc: OneFactor,
    blendDst: OneFactor,
    blendEquation: AddEquation,
  });
  const mesh = new Mesh(tubeGeometry(), material);
  mesh.frustumCulled = false;
  mesh.renderOrder = 3;
  mesh.userData.keep = true; // the tube is shared: disposing a flame keeps it
  if (scene) scene.add(mesh);
  return mesh;
}
