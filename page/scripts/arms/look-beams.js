// Drawn beams: lines kept with a colour, width and life (0: this frame only), a keyed
// line replacing the one of its key, the newest ten drawn as camera-facing strips in
// one mesh. The strip's ends are cut in front of the camera here, so a line wholly
// behind it is never drawn.
import {
  BufferAttribute, BufferGeometry, CustomBlending, DoubleSide, DynamicDrawUsage, Matrix4, Mesh, OneFactor,
  ShaderMaterial, Vector3,
} from 'three';
import { S } from '../core/state.js';
import { random } from './look-random.js';
import { U, G_COMMON, G_FX } from '../render/gl.js';

export const DRAWN = 10;
const KEPT = 32;            // lines remembered; the oldest goes when full
const SEG = 24;             // strip segments along a beam
const CUT = 0.6;            // metres in front of the camera
const DEFAULT_C = Object.freeze([5, 34, 60]);
const fin = Number.isFinite;

const pool = Array.from({ length: KEPT }, () => ({
  p: new Vector3(), q: new Vector3(), r: 0, g: 0, b: 0, w: 0.1, life: 0, age: 0, key: null, shown: false,
  scroll: 0, seed: 0,
}));
const lines = [];           // oldest first
let spare = pool.slice();
let drawn = 0;

export const beamsDrawn = () => drawn;
export const beamsKept = () => lines.length;

function free(L) { L.key = null; spare.push(L); }
// Takes line i out of the list in place (splice would make an array).
function removeAt(i) {
  const L = lines[i];
  for (let j = i; j < lines.length - 1; j++) lines[j] = lines[j + 1];
  lines.pop();
  return L;
}

// Keeps a line from p to q; a line with a key takes the place of the one with that key.
export function beam(p, q, col, w, life = 0, key) {
  if (!p || !q || !(fin(p.x) && fin(p.y) && fin(p.z) && fin(q.x) && fin(q.y) && fin(q.z))) return;
  let L = null;
  if (key !== undefined && key !== null) {
    for (let i = 0; i < lines.length; i++) {
      if (lines[i].key === key) { L = removeAt(i); break; }
    }
  }
  if (!L) {
    if (!spare.length) free(removeAt(0));
    L = spare.pop();
    L.scroll = 0; L.seed = random(); L.age = 0; L.shown = false;
  } else { L.age = 0; L.shown = false; }
  const c = Array.isArray(col) && col.length >= 3 && fin(col[0]) && fin(col[1]) && fin(col[2]) ? col : DEFAULT_C;
  L.p.copy(p); L.q.copy(q);
  L.r = c[0]; L.g = c[1]; L.b = c[2];
  L.w = w > 0 && fin(w) ? w : 0.1;
  L.life = life > 0 && fin(life) ? life : 0;
  L.key = key === undefined ? null : key;
  lines.push(L);
}

export function clearBeams() {
  while (lines.length) free(lines.pop());
  drawn = 0;
  if (mesh) mesh.geometry.setDrawRange(0, 0);
}

export function shiftBeams(x, z) {
  for (const L of lines) { L.p.x -= x; L.p.z -= z; L.q.x -= x; L.q.z -= z; }
}

const VS = /* glsl */ `
uniform vec2 uRes;
attribute vec2 aT;       // along 0..1, side -1..1
attribute vec3 aB;       // the other end
attribute vec3 aC;       // colour
attribute vec4 aW;       // width, age share (-1 held), scroll, seed
varying vec2 vT;
varying vec3 vC;
varying vec4 vW;
varying float vDepth, vFade, vU;
void main() {
  vec3 a = (viewMatrix * vec4(position, 1.)).xyz, b = (viewMatrix * vec4(aB, 1.)).xyz;
  vec3 p = mix(a, b, aT.x);
  float depth = max(-p.z, .01);
  float hw = max(5. * aW.x, depth * 5. / max(uRes.y, 1.));
  vec3 along = b - a;
  vec3 side = cross(along, p);
  side = dot(side, side) > 1e-12 ? normalize(side) : vec3(1., 0., 0.);
  p += side * hw * aT.y;
  vT = aT;
  vC = aC;
  vW = aW;
  vU = aT.x * length(along);
  vDepth = depth;
  vFade = min(1., 5. * aW.x / hw * 1.3);
  gl_Position = projectionMatrix * vec4(p, 1.);
}`;

const FS = /* glsl */ `
${G_COMMON}
${G_FX}
varying vec2 vT;
varying vec3 vC;
varying vec4 vW;
varying float vDepth, vFade, vU;
void main() {
  if (sceneZ() < vDepth) discard;
  float x = vT.y;
  float n = texture(tD, vec2(.02 * vU - .1 * vW.z, vW.w)).r;
  float core = exp(-110. * x * x);
  float halo = .13 * exp(-5.5 * abs(x)) * (.4 + 1.3 * n);
  float edge = 1. - smoothstep(.7, 1., abs(x));
  float held = step(vW.y, -.5);
  float share = max(vW.y, 0.);
  float k = held > .5 ? .85 + .3 * n : pow(1. - share, 2.2) * step(.9 * share, n);
  vec3 grey = vec3(.4 * (vC.r + vC.g + vC.b) / 3.);
  vec3 c = mix(vC, grey, .55 * core);
  vec3 col = c * (core + halo) * edge * k * vFade * cloudFade(vDepth);
  gl_FragColor = vec4(col, 0.);
}`;

let mesh = null;
let A = null; // the attribute arrays
const VERTS = DRAWN * (SEG + 1) * 2;

function make(scene) {
  const g = new BufferGeometry();
  const attr = (name, size) => {
    const a = new BufferAttribute(new Float32Array(VERTS * size), size).setUsage(DynamicDrawUsage);
    g.setAttribute(name, a);
    return a;
  };
  A = { pos: attr('position', 3), t: attr('aT', 2), b: attr('aB', 3), c: attr('aC', 3), w: attr('aW', 4) };
  const idx = new Uint16Array(DRAWN * SEG * 6);
  let o = 0;
  for (let s = 0; s < DRAWN; s++) {
    const base = s * (SEG + 1) * 2;
    for (let i = 0; i < SEG; i++) {
      const v = base + i * 2;
      idx[o++] = v; idx[o++] = v + 1; idx[o++] = v + 2; idx[o++] = v + 1; idx[o++] = v + 3; idx[o++] = v + 2;
    }
  }
  g.setIndex(new BufferAttribute(idx, 1));
  g.setDrawRange(0, 0);
  const uniforms = {};
  for (const n of ['uSun', 'uSunE', 'uAmb', 'uHor', 'uCam', 'uSkyMul', 'uTime', 'uFrame', 'uCov', 'uHaz', 'uNight', 'uAur',
    'uPL', 'uPC', 'uPN', 'tSky', 'tD', 'tDN', 'tCov', 'tDepth', 'tCloud', 'tCloudZ', 'uRes']) uniforms[n] = U[n];
  const m = new ShaderMaterial({
    vertexShader: VS, fragmentShader: FS, uniforms, transparent: true, depthTest: false, depthWrite: false,
    blending: CustomBlending, blendSrc: OneFactor, blendDst: OneFactor, side: DoubleSide,
  });
  mesh = new Mesh(g, m);
  mesh.frustumCulled = false;
  mesh.renderOrder = 4;
  if (scene) scene.add(mesh);
}

const _inv = new Matrix4();
const _a = new Vector3();
const _b = new Vector3();

// The ends of L in view space, cut at CUT in front of the camera, back in world space
// into _a and _b; false when the line lies wholly behind.
function cut(L, cam) {
  _a.copy(L.p).applyMatrix4(_inv);
  _b.copy(L.q).applyMatrix4(_inv);
  const za = -_a.z, zb = -_b.z;
  if (!(za >= CUT) && !(zb >= CUT)) return false;
  if (za < CUT) _a.lerp(_b, (CUT - za) / (zb - za));
  else if (zb < CUT) _b.lerp(_a, (CUT - zb) / (za - zb));
  if (!(fin(_a.x) && fin(_a.y) && fin(_a.z) && fin(_b.x) && fin(_b.y) && fin(_b.z))) return false;
  if (_a.distanceToSquared(_b) < 1e-8) return false;
  _a.applyMatrix4(cam.matrixWorld);
  _b.applyMatrix4(cam.matrixWorld);
  return true;
}

// Once per frame: lines already shown age by dt and go at the end of their life; the
// newest ten are drawn.
export function drawBeams(dt) {
  if (!(dt >= 0) || !fin(dt)) dt = 0;
  for (let i = lines.length - 1; i >= 0; i--) {
    const L = lines[i];
    if (!L.shown) continue;
    L.age += dt;
    L.scroll += dt * (L.life > 0 ? 0.4 : 9);
    if (L.age >= L.life) free(removeAt(i));
  }
  const cam = S.cam;
  if (!mesh && (S.fxs || S.scene)) make(S.fxs || S.scene);
  drawn = 0;
  if (cam && cam.matrixWorld) _inv.copy(cam.matrixWorld).invert();
  // Every line has had its frame, drawn or not, so an older one than the ten cannot stay.
  for (let i = 0; i < lines.length; i++) lines[i].shown = true;
  const from = Math.max(0, lines.length - DRAWN);
  for (let i = from; i < lines.length; i++) {
    const L = lines[i];
    if (!cam || !cam.matrixWorld || !cut(L, cam)) continue;
    if (A) put(drawn, L);
    drawn++;
  }
  if (mesh) {
    mesh.geometry.setDrawRange(0, drawn * SEG * 6);
    mesh.visible = drawn > 0;
    if (drawn) for (const k of ['pos', 't', 'b', 'c', 'w']) A[k].needsUpdate = true;
  }
}

// Strip s from _a to _b for line L.
function put(s, L) {
  const P = A.pos.array, T = A.t.array, B = A.b.array, C = A.c.array, W = A.w.array;
  const share = L.life > 0 ? Math.min(1, L.age / L.life) : -1;
  let v = s * (SEG + 1) * 2;
  for (let i = 0; i <= SEG; i++) {
    for (let side = -1; side <= 1; side += 2, v++) {
      P[v * 3] = _a.x; P[v * 3 + 1] = _a.y; P[v * 3 + 2] = _a.z;
      B[v * 3] = _b.x; B[v * 3 + 1] = _b.y; B[v * 3 + 2] = _b.z;
      T[v * 2] = i / SEG; T[v * 2 + 1] = side;
      C[v * 3] = L.r; C[v * 3 + 1] = L.g; C[v * 3 + 2] = L.b;
      W[v * 4] = L.w; W[v * 4 + 1] = share; W[v * 4 + 2] = L.scroll; W[v * 4 + 3] = L.seed;
    }
  }
}
