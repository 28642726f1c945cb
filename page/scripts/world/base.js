// Airbases: the four sites with their runway headings, the strip constants, the
// buildings, the coordinate functions and glide path that landing and the missions
// use, and the levelling of the height field under every strip. The painted runway
// and the base models come with the bases themselves.
import {
  BoxGeometry, CircleGeometry, CylinderGeometry, Group, Matrix4, Mesh, MeshStandardMaterial, SphereGeometry, Vector4,
} from 'three';
import { near } from '../core/math.js';
import { U } from '../render/gl.js';
import { groundH } from '../render/world.js';
import { merge } from '../aircraft/shapes.js';
import { Person } from '../things/people.js';
import { helicopter, free } from '../things/models.js';

export const HB = 829;
export const HL = 1150;
export const TD = -850;
export const SLOPE = Math.tan(4.5 * Math.PI / 180);
export const SPOT = Object.freeze([0, 95]);

const site = (name, x, z, h) => Object.freeze({ name, x, z, h, c: Math.sin(h), s: -Math.cos(h) });
export const BASES = Object.freeze([
  site('Northlight', 6560, 12940, 1.83),
  site('Glacier', 18200, 34800, 5.06),
  site('Anvil', 24420, 6540, 0.93),
  site('Frostgate', 39500, 37560, 5.99),
]);

// Buildings, the same at every base: along, right, half length, half width, height, kind.
const bld = (a, r, l, w, h, kind) => Object.freeze({ a, r, l, w, h, kind });
export const BLD = Object.freeze([
  bld(-250, 168, 17, 13, 9, 'arch'),
  bld(-195, 168, 17, 13, 9, 'arch'),
  bld(-140, 168, 17, 13, 9, 'arch'),
  bld(-85, 168, 17, 13, 9, 'arch'),
  bld(60, 190, 34, 24, 15, 'hangar'),
  bld(140, 186, 7, 7, 27, 'tower'),
  bld(185, 190, 20, 9, 7, 'block'),
  bld(235, 175, 8, 8, 8, 'tank'),
  bld(262, 175, 8, 8, 8, 'tank'),
  bld(300, 200, 10, 10, 19, 'dome'),
  bld(-8, 113, 4.2, 1.5, 3, 'truck'),
  bld(-24, 99, 2.6, 1.3, 2.2, 'truck2'),
]);

// Offset from base b's site to p, wrapped into ±half a tile.
const dx = (b, p) => near(p.x, b.x) - b.x;
const dz = (b, p) => near(p.z, b.z) - b.z;

// The base nearest p across the world tile.
export function nearest(p) {
  let best = BASES[0], bd = Infinity;
  for (let i = 0; i < BASES.length; i++) {
    const b = BASES[i];
    const x = dx(b, p), z = dz(b, p);
    const d = x * x + z * z;
    if (d < bd) { bd = d; best = b; }
  }
  return best;
}

// Point p in base b's coordinates: a along the runway, r to its right.
export function local(b, p, out = { a: 0, r: 0 }) {
  const x = dx(b, p), z = dz(b, p);
  out.a = x * b.c + z * b.s;
  out.r = -x * b.s + z * b.c;
  return out;
}

// The world point of base coordinates (a, r) at height y, at the copy of base b
// nearest ref (the site itself without one); written into out.
export function world(b, a, r, y, ref, out) {
  const x = a * b.c - r * b.s, z = a * b.s + r * b.c;
  const bx = ref ? near(b.x, ref.x) : b.x, bz = ref ? near(b.z, ref.z) : b.z;
  out.x = bx + x;
  out.y = y;
  out.z = bz + z;
  return out;
}

// Height of the glide path at a metres along: 1.95 m above the strip at and past
// the touchdown point, rising at the glide slope before it.
export function pathY(a) {
  return HB + 1.95 + Math.max(0, TD - a) * SLOPE;
}

const FLAT = 150;          // metres over which the strip blends into the land
const REACH = 1700;        // metres from the site that a strip may touch
const A0 = HL + 80, R0 = -90, R1 = 260;

// Levels the height field H (side N, cells of `cell` metres) under every strip, in
// place: HB inside the strip's rectangle, blending smoothly to the natural height
// 150 m outside it. Cells wrap across the field.
export function flatten(H, N, cell) {
  const mask = N - 1;
  const n = Math.ceil(REACH / cell);
  const tile = N * cell;
  for (const b of BASES) {
    const ci = Math.round(b.x / cell), cj = Math.round(b.z / cell);
    for (let j = cj - n; j <= cj + n; j++) {
      for (let i = ci - n; i <= ci + n; i++) {
        // The cell's offset from the site, taken at the copy of the cell nearest it.
        let x = i * cell - b.x, z = j * cell - b.z;
        x -= Math.round(x / tile) * tile;
        z -= Math.round(z / tile) * tile;
        const a = x * b.c + z * b.s, r = -x * b.s + z * b.c;
        const ea = Math.max(0, Math.abs(a) - A0);
        const er = Math.max(0, R0 - r, r - R1);
        const d = Math.hypot(ea, er);
        if (d >= FLAT) continue;
        const k = d / FLAT;
        const t = k * k * (3 - 2 * k);
        const at = (j & mask) * N + (i & mask);
        H[at] = HB + (H[at] - HB) * t;
      }
    }
  }
  return H;
}

// ---------------------------------------------------------------------------
// Ground paint. The layout is one function in GLSL and its JavaScript mirror:
// for base coordinates (a, r) and an edge fade w it gives the cover of asphalt,
// concrete, white paint and yellow paint, 0..1 each.

const boxJ = (v, h, w) => 1 - smooth(h - w, h + w, Math.abs(v));
function smooth(e0, e1, x) {
  const t = Math.min(1, Math.max(0, (x - e0) / (e1 - e0)));
  return t * t * (3 - 2 * t);
}
const fract = (x) => x - Math.floor(x);

// Dashes: on for the first `on` metres of every `pitch`, soft at both ends.
function dashJ(v, pitch, on, w) {
  const f = fract(v / pitch) * pitch;
  return smooth(-w, w, f) * (1 - smooth(on - w, on + w, f)) + smooth(pitch - w, pitch + w, f);
}

export function layout(a, r, w, out = { run: 0, con: 0, white: 0, yellow: 0 }) {
  const A = Math.abs(a), R = Math.abs(r);
  const run = boxJ(a, HL, w) * boxJ(r, 23, w);
  const apron = boxJ(a + 20, 330, w) * boxJ(r - 105, 45, w);
  const link = boxJ(A - (HL - 40), 14, w) * boxJ(r - 52, 52, w);
  const par = boxJ(r - 97, 8, w) * boxJ(a, HL - 26, w);
  const con = Math.max(apron, link, par) * (1 - run);
  const edge = boxJ(R - 21.8, 0.225, w);
  const centre = boxJ(r, 0.225, w) * dashJ(a + HL, 60, 30, w) * boxJ(a, HL - 90, w);
  const bars = boxJ(A - (HL - 28), 15, w) * boxJ(r, 20, w) * dashJ(R, 3.6, 1.8, w);
  const aim = boxJ(a - TD, 22, w) * boxJ(R - 9, 3, w);
  const white = run * Math.max(edge, centre, bars, aim);
  const yellow = (1 - run) * Math.max(boxJ(r - 97, 0.225, w) * boxJ(a, HL - 26, w), boxJ(a, 0.225, w) * boxJ(r - 70, 48, w));
  out.run = run; out.con = con; out.white = white; out.yellow = yellow;
  return out;
}

const f1 = (v) => (Number.isInteger(v) ? v + '.' : String(v));
const BOX_H = BLD.map((b) => f1(b.h)).join(', ');

export const G_BASE = /* glsl */ `
uniform vec4 uBase[4];
uniform vec4 uBox[${BLD.length}];
uniform float uBoxH[${BLD.length}];
uniform mat4 uJetM;
uniform float uJetOn, uJetS;
uniform sampler2D tJet;
const float BOX_H[${BLD.length}] = float[](${BOX_H});
float bx(float v, float h, float w) { return 1. - smoothstep(h - w, h + w, abs(v)); }
float dashes(float v, float pitch, float on, float w) {
  float f = fract(v / pitch) * pitch;
  return smoothstep(-w, w, f) * (1. - smoothstep(on - w, on + w, f)) + smoothstep(pitch - w, pitch + w, f);
}
// Cover of asphalt, concrete, white and yellow paint at base coordinates ar, fade w.
vec4 baseLayout(vec2 ar, float w) {
  float a = ar.x, r = ar.y, A = abs(a), R = abs(r);
  float run = bx(a, ${f1(HL)}, w) * bx(r, 23., w);
  float apron = bx(a + 20., 330., w) * bx(r - 105., 45., w);
  float link = bx(A - ${f1(HL - 40)}, 14., w) * bx(r - 52., 52., w);
  float par = bx(r - 97., 8., w) * bx(a, ${f1(HL - 26)}, w);
  float con = max(max(apron, link), par) * (1. - run);
  float edge = bx(R - 21.8, .225, w);
  float centre = bx(r, .225, w) * dashes(a + ${f1(HL)}, 60., 30., w) * bx(a, ${f1(HL - 90)}, w);
  float bars = bx(A - ${f1(HL - 28)}, 15., w) * bx(r, 20., w) * dashes(R, 3.6, 1.8, w);
  float aim = bx(a - (${f1(TD)}), 22., w) * bx(R - 9., 3., w);
  float white = run * max(max(edge, centre), max(bars, aim));
  float yellow = (1. - run) * max(bx(r - 97., .225, w) * bx(a, ${f1(HL - 26)}, w), bx(a, .225, w) * bx(r - 70., 48., w));
  return vec4(run, con, white, yellow);
}
// How much of the sun the buildings of a base leave at P (base coordinates ar).
float boxShadow(vec2 ar, float y, vec3 s, int base) {
  float lit = 1.;
  for (int i = 0; i < ${BLD.length}; i++) {
    vec4 B = uBox[i];
    float h = base == 0 ? uBoxH[i] : BOX_H[i];
    vec3 lo = vec3(B.x - B.z, ${f1(HB)}, B.y - B.w) - vec3(ar.x, y, ar.y);
    vec3 hi = vec3(B.x + B.z, ${f1(HB)} + h, B.y + B.w) - vec3(ar.x, y, ar.y);
    vec3 t0 = lo / s, t1 = hi / s;
    vec3 tn = min(t0, t1), tf = max(t0, t1);
    float a = max(max(tn.x, tn.y), tn.z), b = min(min(tf.x, tf.y), tf.z);
    if (b > max(a, 0.)) lit *= 1. - .93 * smoothstep(0., 1.5, b - max(a, 0.));
  }
  return lit;
}
// The jet's own shadow: its plan-view outline where the sun ray from P crosses its plane.
float jetShadow(vec3 P) {
  vec3 q = (uJetM * vec4(P, 1.)).xyz;
  vec3 s = normalize(mat3(uJetM) * uSun);
  if (abs(s.y) < .03) return 1.;
  float t = -q.y / s.y;
  if (t < -1.) return 1.;
  vec2 uv = (q.xz + s.xz * t) / uJetS + .5;
  if (any(lessThan(uv, vec2(0.))) || any(greaterThan(uv, vec2(1.)))) return 1.;
  float lod = log2(max(1., (.12 + .0045 * t) * 512. / uJetS));
  return 1. - textureLod(tJet, uv, lod).r * .92 * exp(-.0016 * t);
}
void basePaint(vec3 P, float d, vec4 b, vec4 e, inout vec3 albedo, inout float shadow, inout float ice) {
  if (uJetOn > .5 && d < 2500.) shadow *= jetShadow(P);
  for (int i = 0; i < 4; i++) {
    vec4 B = uBase[i];
    vec2 o = P.xz - B.xy;
    o -= SIZE * floor(o / SIZE + .5);
    if (dot(o, o) > 4e6) continue;
    vec2 ar = vec2(o.x * B.z + o.y * B.w, -o.x * B.w + o.y * B.z);
    float w = max(.12, max(fwidth(ar.x), fwidth(ar.y)));
    vec4 L = baseLayout(ar, w);
    float n = .6 * e.r + .4 * b.g;
    float paved = max(max(L.x, L.y), L.w);
    if (paved > 0.) {
      vec3 col = mix(vec3(.17, .165, .155), vec3(.052, .052, .055), sat(L.x / max(paved, 1e-4)));
      col *= .75 + .5 * n;
      float joint = 1. - .35 * L.y * bx(fract(ar.x / 12. + .5) - .5, .012, .004 + w / 12.);
      col *= joint;
      float tyre = L.x * bx(ar.y, 6.5, 2.) * (exp(-pow((ar.x + 840.) / 190., 2.)) + .55 * exp(-pow((ar.x - 840.) / 190., 2.)));
      col *= 1. - .45 * sat(tyre) * (.7 + .3 * e.g);
      float wear = smoothstep(.25, .6, e.b + .3 * b.r);
      col = mix(col, vec3(.62), L.z * wear);
      col = mix(col, vec3(.55, .36, .03), L.w * wear);
      // Drifts in patches, more of them toward the runway's edges.
      float drift = sat(smoothstep(.56, .78, .6 * b.r + .4 * e.g) + .45 * smoothstep(17., 23.5, abs(ar.y)) * L.x);
      col = mix(col, vec3(.72, .76, .80), .75 * drift);
      albedo = mix(albedo, col, paved);
      ice = mix(ice, mix(ice, .25, .5), paved);
    }
    vec3 s = vec3(uSun.x * B.z + uSun.z * B.w, uSun.y, -uSun.x * B.w + uSun.z * B.z);
    shadow *= boxShadow(ar, P.y, s, i);
  }
}
`;

// ---------------------------------------------------------------------------
// Shader uniforms of the bases and the jet's ground shadow, in the shared set.
if (!U.uBase) {
  Object.assign(U, {
    uBase: { value: BASES.map((b) => new Vector4(b.x, b.z, b.c, b.s)) },
    uBox: { value: BLD.map((b) => new Vector4(b.a, b.r, b.l, b.w)) },
    uBoxH: { value: BLD.map((b) => b.h) },
    uJetM: { value: new Matrix4() },
    uJetOn: { value: 0 },
    uJetS: { value: 20 },
    tJet: { value: null },
  });
}

// ---------------------------------------------------------------------------
// The base models.

const MATS = {
  concrete: [0x8d8a83], dark: [0x1b1e21], snow: [0xdfe6ea], steel: [0x5b666d, { metalness: 0.5, roughness: 0.5 }],
  olive: [0x3d4536], glass: [0x0e1a22, { metalness: 0.6, roughness: 0.08, envMapIntensity: 1.4 }],
  white: [0xc9cdcc, { roughness: 0.5 }], red: [0xa8371f], yellow: [0xc48a12], charcoal: [0x0c0b0a, { roughness: 1 }],
};

export function baseMaterials(env, haze) {
  const out = {};
  for (const k in MATS) {
    const [color, o] = MATS[k];
    const m = new MeshStandardMaterial({ color, envMap: env || null, envMapIntensity: 0.8, roughness: 0.8, ...o });
    m.name = k;
    out[k] = typeof haze === 'function' ? haze(m, null) || m : m;
  }
  return out;
}

// A half cylinder with its axis along x, radius 1, above y = 0.
const halfTube = (len, seg = 20, from = 0, arc = Math.PI) => new CylinderGeometry(1, 1, len, seg, 1, true, from, arc).rotateZ(Math.PI / 2);
const halfDisc = (seg = 20) => new CircleGeometry(1, seg, 0, Math.PI);
const cyl = (r, h, seg = 20) => new CylinderGeometry(r, r, h, seg).translate(0, h / 2, 0);
const wheel = (r, w, x, z) => new CylinderGeometry(r, r, w, 12).rotateZ(Math.PI / 2).translate(x, r, z);

// A building's parts as [material, geometry] in its own frame (x right, y up,
// z = −along, its foot at y 0; the runway lies toward −x).
export function parts(b) {
  const L = b.l, W = b.w, H = b.h, P = [];
  const add = (m, g) => P.push([m, g]);
  switch (b.kind) {
    case 'arch': {
      // Lying across the runway: length 2L across, radius W stretched to H.
      add('concrete', halfTube(2 * L).scale(1, H, W));
      add('snow', halfTube(2 * L + 0.4, 12, Math.PI / 4, Math.PI / 2).scale(1, H + 0.35, W + 0.25));
      add('dark', halfDisc().scale(0.84 * W, 0.84 * H, 1).rotateY(-Math.PI / 2).translate(-L - 0.05, 0, 0));
      add('concrete', halfDisc().scale(W, H, 1).rotateY(Math.PI / 2).translate(L, 0, 0));
      break;
    }
    case 'hangar': {
      add('steel', new BoxGeometry(2 * W, H - 3, 2 * L).translate(0, (H - 3) / 2, 0));
      // A ridge 3 m high over the walls: a triangular prism along the length.
      add('snow', new CylinderGeometry(1, 1, 2 * L + 1, 3, 1, false, Math.PI).rotateX(Math.PI / 2)
        .translate(0, 0.5, 0).scale((W + 0.5) / 0.866, 2, 1).translate(0, H - 3, 0));
      add('dark', new BoxGeometry(0.3, H - 5, 2 * L - 6).translate(-W - 0.1, (H - 5) / 2, 0));
      for (let i = 0; i < 5; i++) add('white', new BoxGeometry(0.5, H - 4.5, 0.6).translate(-W - 0.3, (H - 4.5) / 2, -L + 3 + (i * (2 * L - 6)) / 4));
      break;
    }
    case 'tower': {
      add('concrete', cyl(W * 0.45, 20));
      add('dark', cyl(7.6, 0.6).translate(0, 20, 0));
      add('glass', new CylinderGeometry(7.6, 6, 4.2, 16).translate(0, 22.7, 0));
      add('snow', new CylinderGeometry(5.2, 7.9, 1.2, 16).translate(0, 25.4, 0));
      add('steel', cyl(0.18, 7).translate(0, 26, 0));
      break;
    }
    case 'block': {
      add('concrete', new BoxGeometry(2 * W, H, 2 * L).translate(0, H / 2, 0));
      add('snow', new BoxGeometry(2 * W + 0.6, 0.5, 2 * L + 0.6).translate(0, H + 0.25, 0));
      for (let i = 0; i < 9; i++) add('glass', new BoxGeometry(0.12, 1.6, 2.6).translate(-W - 0.05, H * 0.55, -L + 2.2 + (i * (2 * L - 4.4)) / 8));
      break;
    }
    case 'tank': {
      add('white', cyl(L, H));
      add('snow', new SphereGeometry(L * 1.01, 16, 6, 0, Math.PI * 2, 0, Math.PI * 0.18).translate(0, H - L * 0.95, 0));
      break;
    }
    case 'dome': {
      add('concrete', cyl(W * 0.75, 9));
      add('white', new SphereGeometry(6.4, 20, 14).translate(0, 14, 0));
      break;
    }
    case 'truck': {
      // Olive tanker along its length (z).
      add('olive', new CylinderGeometry(1.15, 1.15, 5.4, 14).rotateX(Math.PI / 2).translate(0, 2.1, 0.9));
      add('olive', new BoxGeometry(2.3, 1.8, 1.9).translate(0, 1.8, -2.9));
      add('glass', new BoxGeometry(2.0, 0.7, 0.08).translate(0, 2.25, -3.87));
      add('dark', new BoxGeometry(2.2, 0.45, 8.2).translate(0, 0.85, 0));
      for (const z of [-2.9, 1.2, 2.8]) for (const x of [-1.05, 1.05]) add('dark', wheel(0.55, 0.4, x, z));
      break;
    }
    case 'truck2': {
      add('yellow', new BoxGeometry(2.5, 1.0, 5.0).translate(0, 0.9, 0));
      add('dark', new BoxGeometry(1.5, 1.1, 1.5).translate(0.3, 1.95, 1.3));
      for (const z of [-1.7, 1.7]) for (const x of [-1.2, 1.2]) add('dark', wheel(0.45, 0.35, x, z));
      for (const z of [-2.4, 2.4]) add('white', new BoxGeometry(2.6, 0.15, 0.15).translate(0, 1.45, z));
      break;
    }
  }
  return P;
}

// The ground crew: along, right, heading, pose, vest tint.
export const CREW = Object.freeze([
  [9, 88, 2.2, 'wave', [5, 3.9, 0.25]],
  [2.5, 91.5, 0.9, 'kneel', [2.1, 2.3, 2.1]],
  [-4, 89.5, 1.9, 'guard', [4.6, 0.5, 0.22]],
  [1, 104, -2.4, 'stand', [2.1, 2.3, 2.1]],
  [-14, 84, 0, 'move', [0.5, 0.8, 4]],
]);
const SUIT = [0.75, 0.85, 1.15];
export const PARKED = Object.freeze([['lancer', -230, 128, -1.57], ['halberd', -90, 128, -1.57], ['ironback', 52, 132, -1.25]]);

// The walker's along and heading at time t: between two aircraft and back, 1.5 m/s.
export function walker(t, own = -14, out = { a: 0, h: 0 }) {
  const k = (((t / 24) % 2) + 2) % 2;
  const f = k <= 1 ? k : 2 - k;
  out.a = own - 34 + 36 * f;
  out.h = k <= 1 ? 0 : Math.PI;
  return out;
}

const SHOW = 9000, CREW_R = 900, HELI_R = 3500, LIGHT_R = 11000;

// Squared horizontal distance from p to base b's nearest copy.
function far2(b, p) {
  const x = near(p.x, b.x) - b.x, z = near(p.z, b.z) - b.z;
  return x * x + z * z;
}

const _p = { x: 0, y: 0, z: 0 };
const _l = { a: 0, r: 0 };
const _w = { a: 0, h: 0 };
const _m4 = new Matrix4();

export function makeBase(scene, env, haze, jet) {
  const g = new Group();
  g.name = 'base';
  if (scene) scene.add(g);
  const M = baseMaterials(env, haze);
  const plan = BLD.map((b) => parts(b));
  const wrecked = new Array(BLD.length).fill(false);
  let cur = null, statics = [];

  // Static parts, one mesh per material; wrecks only at the first base.
  function rebuild() {
    for (const m of statics) { g.remove(m); m.geometry.dispose(); }
    statics = [];
    const by = {};
    const ruin = cur === BASES[0];
    BLD.forEach((b, i) => {
      const w = ruin && wrecked[i];
      _m4.makeScale(1, w ? 0.32 : 1, 1).premultiply(new Matrix4().makeTranslation(b.r, 0, -b.a));
      for (const [mat, geo] of plan[i]) {
        const k = w ? 'charcoal' : mat;
        (by[k] = by[k] || []).push(geo.clone().applyMatrix4(_m4));
      }
      U.uBoxH.value[i] = wrecked[i] ? 0.32 * b.h : b.h;
    });
    for (const k in by) {
      const mesh = new Mesh(merge(by[k]), M[k]);
      for (const x of by[k]) x.dispose();
      mesh.name = 'static:' + k;
      mesh.castShadow = mesh.receiveShadow = true;
      mesh.matrixAutoUpdate = false;
      mesh.updateMatrix();
      g.add(mesh);
      statics.push(mesh);
    }
  }

  // Parked jets, grey with their wheels down.
  const jets = [];
  if (typeof jet === 'function') {
    for (const [id, a, r, turn] of PARKED) {
      let J = null;
      try { J = jet(id); } catch (e) { J = null; }
      const root = J && (J.root || (J.isObject3D ? J : null));
      if (!root) continue;
      const gh = J.def && J.def.gear && Number.isFinite(J.def.gear.height) ? J.def.gear.height : 1.6;
      root.position.set(r, gh, -a);
      root.rotation.set(0, turn, 0);
      root.name = 'parked:' + id;
      g.add(root);
      jets.push(J);
    }
  }

  // The helicopter and the crew need the sculpted models; without them the base
  // still stands.
  let heli = null;
  try {
    heli = helicopter(env, { parked: true });
    heli.position.set(126, 1.8, 158);
    heli.rotation.y = 1.9;
    g.add(heli);
  } catch (e) { heli = null; }
  const crew = [];
  const crewG = new Group();
  crewG.name = 'crew';
  g.add(crewG);
  try {
    for (const [a, r, h, pose, vest] of CREW) {
      const p = new Person(env, { kit: 'crew', suit: SUIT, vest, helmet: vest });
      p.mesh.position.set(r, 0, -a);
      p.mesh.rotation.y = -h;
      crewG.add(p.mesh);
      crew.push({ p, a, r, h, pose });
    }
  } catch (e) {
    for (const c of crew) c.p.dispose();
    crew.length = 0;
  }

  // One upright glowing streak, 1.4 times as tall as it is wide, into the batch.
  let lb = null, lref = null, ltrc = null;
  function put(a, r, y, w, cr, cg, cb, k) {
    world(lb, a, r, y, lref, _p);
    ltrc.put(_p.x, _p.y, _p.z, _p.x, _p.y + 1.4 * w, _p.z, w, cr * k, cg * k, cb * k);
  }

  // Approach light heights over the ground, per base, found when the base changes.
  const appY = new Float32Array(30);

  function settle(b, ref) {
    cur = b;
    g.rotation.set(0, -b.h, 0);
    for (let i = 1, k = 0; i <= 10; i++) {
      for (const r of i % 3 === 0 ? [0, -6, 6] : [0]) {
        world(b, -HL - 45 * i, r, 0, ref, _p);
        appY[k++] = groundH(_p.x, _p.z) + 1;
      }
    }
    rebuild();
  }

  const base = {
    g, crew, jets, heli, materials: M,
    get at() { return cur; },

    update(cam, ref) {
      if (!cam) return;
      const b = nearest(cam);
      if (b !== cur) settle(b, ref || cam);
      world(b, 0, 0, HB, ref || cam, _p);
      g.position.set(_p.x, _p.y, _p.z);
      const show = far2(b, cam) < SHOW * SHOW;
      g.visible = show;
      if (!show) return;
      local(b, cam, _l);
      const dA = _l.a, dR = _l.r - 90;
      const crewOn = crew.length > 0 && dA * dA + dR * dR < CREW_R * CREW_R && cam.y < HB + 500;
      crewG.visible = crewOn;
      if (crewOn) {
        const t = U.uTime.value || 0;   // the shader clock: the game's time within the hour
        for (const c of crew) {
          if (c.pose === 'move') {
            walker(t, c.a, _w);
            c.p.mesh.position.z = -_w.a;
            c.p.mesh.rotation.y = -_w.h;
            c.p.play('move', t, 1.5);
          } else c.p.play(c.pose, t);
        }
      }
      if (heli) {
        const hA = -158, hR = 126;   // group x 126, z 158: along −158, right 126
        const x = _l.a - hA, y = _l.r - hR;
        heli.visible = x * x + y * y < HELI_R * HELI_R;
      }
    },

    // Building i wrecked (shown at the first base only); i below 0 clears them all.
    wreck(i, on = true) {
      if (!(i >= 0)) wrecked.fill(false);
      else if (i < BLD.length) wrecked[i | 0] = !!on;
      else return;
      if (cur) rebuild();
      else BLD.forEach((b, k) => { U.uBoxH.value[k] = wrecked[k] ? 0.32 * b.h : b.h; });
    },
    wrecked,

    lights(trc, ref, t) {
      if (!trc || !ref) return;
      const b = nearest(ref);
      if (far2(b, ref) > LIGHT_R * LIGHT_R) return;
      if (b !== cur) settle(b, ref);
      lb = b; lref = ref; ltrc = trc;
      for (let a = -HL; a <= HL; a += 100) {
        put(a, -25, HB + 0.3, 0.28, 1, 0.82, 0.5, 34);
        put(a, 25, HB + 0.3, 0.28, 1, 0.82, 0.5, 34);
      }
      for (let r = -20; r <= 20; r += 5) {
        put(-HL - 2, r, HB, 0.28, 0.2, 1, 0.4, 40);
        put(HL + 2, r, HB, 0.28, 1, 0.12, 0.08, 40);
      }
      const tt = Number.isFinite(t) ? t : 0;
      const step = ((Math.floor(14 * tt) % 12) + 12) % 12;
      for (let i = 1, k = 0; i <= 10; i++) {
        const burn = 11 - i === step ? 160 : 40;
        put(-HL - 45 * i, 0, appY[k++], 0.28, 1, 0.95, 0.85, burn);
        if (i % 3 === 0) {
          put(-HL - 45 * i, -6, appY[k++], 0.28, 1, 0.95, 0.85, burn);
          put(-HL - 45 * i, 6, appY[k++], 0.28, 1, 0.95, 0.85, burn);
        }
      }
      const deg = glideAngle(b, ref);
      for (let i = 0; i < 4; i++) {
        if (deg > 3.5 + 0.55 * i + 1e-9) put(TD, -34 - 5 * i, HB + 0.6, 0.45, 1, 1, 0.95, 60);
        else put(TD, -34 - 5 * i, HB + 0.6, 0.45, 1, 0.08, 0.05, 60);
      }
      const on = ((tt % 1.6) + 1.6) % 1.6 < 0.8;
      put(140, 186, HB + 32.5, 0.5, 1, 0.1, 0.05, on ? 60 : 4);
      ltrc = null; lref = null;
    },

    dispose() {
      for (const m of statics) { g.remove(m); m.geometry.dispose(); }
      statics = [];
      for (const c of crew) c.p.dispose();
      if (heli) free(heli);
      for (const k in M) M[k].dispose();
      for (const gg of plan) for (const [, geo] of gg) geo.dispose();
      g.removeFromParent();
    },
  };
  return base;
}

// The viewer's angle above the glide path's foot at the touchdown point, degrees:
// on the path it reads the path's own slope.
export function glideAngle(b, p) {
  local(b, p, _l);
  return (Math.atan2(p.y - pathY(TD), Math.max(1, TD - _l.a)) * 180) / Math.PI;
}
