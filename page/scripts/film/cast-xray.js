// The see-through airframe of the killing blow: every mesh of the plane glows at its
// rims, and inside it the engines turn, with the ribs, keel, spars and fuel tanks.
// After the hit the fan blades let go stage by stage and fly out through the skin.
import {
  BoxGeometry, CapsuleGeometry, Color, CustomBlending, CylinderGeometry, DoubleSide, Euler, FrontSide, Group,
  InstancedMesh, Matrix4, Mesh, OneFactor, Quaternion, ShaderMaterial, TorusGeometry, Vector3,
} from 'three';

// The glowing see-through materials: colour, strength, rim power, both sides, depth.
// The skin writes depth so the clouds stay behind the aircraft.
export const GLOWS = Object.freeze({
  skin: { c: [0.2, 0.6, 1], k: 3, p: 2.4, two: true, depth: true },
  bone: { c: [0.75, 0.9, 1], k: 7, p: 1.1, two: true, depth: false },
  hot: { c: [1, 0.3, 0.05], k: 5, p: 0.9, two: true, depth: false },
  fuel: { c: [1, 0.6, 0.1], k: 2.2, p: 1.5, two: false, depth: false },
  person: { c: [1, 0.95, 0.85], k: 9, p: 1.2, two: false, depth: false },
});

// The fan: its place ahead of the nozzle, its seven stages and how they are set.
const FAN_AHEAD = 3.6;
export const DEPTHS = Object.freeze([-2.1, -1.65, -1.25, -0.9, 0.85, 1.25, 1.65]);
export const BLADES = 30;
const STAGE_TURN = 0.13;
const BLADE = [0.02, 0.7, 0.13];     // thick, long (× r), chord
const BLADE_FROM = 0.55;             // × r
const BLADE_PITCH = 0.55;            // rad about its own length, so the stage reads as a fan
const SHAFT = [0.09, 0.12, 4.6];
const CANS = 8, CAN_R = 0.15, CAN_L = 0.6, CAN_AT = 0.55;
// Spin before and after the hit, rad/s; the second engine turns the other way.
export const SPIN_BEFORE = 9, SPIN_AFTER = 2.5;
// The burst: the stage at this depth goes first, the others 0.16 s per metre later.
export const FIRST_DEPTH = 1.65;
export const LAG = 0.16;
// The airframe: ribs from behind the eye to before the nozzles, keel, spars, tanks.
const RIB_STEP = 0.72, RIB_FROM = 1.2, RIB_TO = 1, RIB_R = 0.8, RIB_FLAT = 0.85, RIB_TUBE = 0.022;
const KEEL = [0.05, 0.09], KEEL_LEN = 0.62, KEEL_LOW = 0.45;
const SPARS = 5, SPAR_OUT = 0.94, SPAR_W = 0.03;
const TANK = { r: 0.5, len: 1.9, back: 3.6, low: 0.55 };
const WING_TANK = { r: 0.17, len: 0.3, at: 0.36 };

// A blade's own fixed number, 0..1, from its index.
export const bladeH = (j) => ((j * 7919) % 97) / 97;

// How far blade seconds: its stage lets go max(0, since − 0.16 |depth − 1.65|) after the hit.
export const bladeTime = (since, depth) => Math.max(0, since - LAG * Math.abs(depth - FIRST_DEPTH));

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

const VS = /* glsl */ `
#include <common>
#include <batching_pars_vertex>
#include <skinning_pars_vertex>
varying vec3 vN;
varying vec3 vV;
void main() {
  #include <batching_vertex>
  #include <beginnormal_vertex>
  #include <skinbase_vertex>
  #include <skinnormal_vertex>
  #include <defaultnormal_vertex>
  #include <begin_vertex>
  #include <skinning_vertex>
  #include <project_vertex>
  vN = transformedNormal;
  vV = -mvPosition.xyz;
}`;

// A rim glow, c × k × (0.05 + (1 − |n · v|)^power), added; the alpha (heat) stays.
const FS = /* glsl */ `
uniform vec3 uC;
uniform float uK;
uniform float uP;
varying vec3 vN;
varying vec3 vV;
void main() {
  float f = pow(1. - abs(dot(normalize(vN), normalize(vV))), uP);
  gl_FragColor = vec4(uC * uK * (.05 + f), 0.);
}`;

let mats = null;

// The see-through materials, made once and kept.
export function glows() {
  if (mats) return mats;
  mats = {};
  for (const k in GLOWS) {
    const g = GLOWS[k];
    const m = new ShaderMaterial({
      vertexShader: VS, fragmentShader: FS,
      uniforms: { uC: { value: new Color(g.c[0], g.c[1], g.c[2]) }, uK: { value: g.k }, uP: { value: g.p } },
      transparent: true, depthWrite: g.depth, depthTest: true, side: g.two ? DoubleSide : FrontSide,
      blending: CustomBlending, blendSrc: OneFactor, blendDst: OneFactor, blendSrcAlpha: OneFactor, blendDstAlpha: OneFactor,
    });
    m.name = 'xray ' + k;
    mats[k] = m;
  }
  return mats;
}

// Scratch, used within one call only.
const _m = new Matrix4(), _q = new Quaternion(), _qt = new Quaternion(), _p = new Vector3(), _s = new Vector3(1, 1, 1);
const _e = new Euler(), _z = new Vector3(0, 0, 1), _a = new Vector3(), _b = new Vector3();

// The wing's leading and trailing edge and height at span s, from its stations
// [span, leading z, trailing z, y, thickness]; null without stations.
function wingAt(st, s, out) {
  if (!Array.isArray(st) || st.length < 2) return null;
  let i = 0;
  while (i < st.length - 2 && st[i + 1][0] < s) i++;
  const a = st[i], b = st[i + 1];
  const k = b[0] > a[0] ? Math.min(1, Math.max(0, (s - a[0]) / (b[0] - a[0]))) : 0;
  out.le = a[1] + (b[1] - a[1]) * k;
  out.te = a[2] + (b[2] - a[2]) * k;
  out.y = a[3] + (b[3] - a[3]) * k;
  for (const v of [out.le, out.te, out.y]) if (!fin(v)) return null;
  return out;
}

// A mesh of the inside, drawn before the skin (which writes depth) and never casting.
function part(geo, mat, parent, name, n) {
  const o = n ? new InstancedMesh(geo, mat, n) : new Mesh(geo, mat);
  o.name = name;
  o.renderOrder = -1;
  o.frustumCulled = false;
  o.userData.xray = true;
  parent.add(o);
  return o;
}

// Matrix of a part at (x, y, z), its own y axis laid along unit `dir`, scaled.
function laid(x, y, z, dir, sx, sy, sz) {
  _q.setFromUnitVectors(_a.set(0, 1, 0), dir);
  return _m.compose(_p.set(x, y, z), _q, _s.set(sx, sy, sz));
}

// The inside of model J: fans with their blade sets, cans, ribs, keel, spars, tanks.
function inside(J, M) {
  const g = new Group();
  g.name = 'xray inside';
  g.userData.xray = true;
  const geos = [];
  const keep = (x) => { geos.push(x); return x; };
  const fans = [];
  const noz = (Array.isArray(J.nozzles) ? J.nozzles : []).filter((n) => Array.isArray(n) && n.length >= 4 && n.every(fin) && n[3] > 0);
  const eye = J.eye && fin(J.eye.x) && fin(J.eye.y) && fin(J.eye.z) ? J.eye : _b.set(0, 1, -4);
  const ey = eye.y, ez = eye.z;
  // Engines.
  if (noz.length) {
    const shaft = keep(new CylinderGeometry(SHAFT[0], SHAFT[1], SHAFT[2], 10, 1, true).rotateX(Math.PI / 2));
    const can = keep(new CapsuleGeometry(1, 1, 3, 8).rotateX(Math.PI / 2));
    const shafts = part(shaft, M.bone, g, 'shafts', noz.length);
    const cans = part(can, M.hot, g, 'cans', CANS * noz.length);
    noz.forEach(([x, y, z, r], e) => {
      const fz = z - FAN_AHEAD;
      shafts.setMatrixAt(e, _m.makeTranslation(x, y, fz));
      for (let c = 0; c < CANS; c++) {
        const a = (c / CANS) * Math.PI * 2;
        // The unit capsule is 3 long end to end: 0.15 r round and 0.6 m long.
        const cr = CAN_R * r;
        cans.setMatrixAt(e * CANS + c, _m.compose(_p.set(x + Math.cos(a) * CAN_AT * r, y + Math.sin(a) * CAN_AT * r, fz), _q.identity(), _s.set(cr, cr, CAN_L / 3)));
      }
      const fan = new Group();
      fan.name = 'fan';
      fan.position.set(x, y, fz);
      g.add(fan);
      const blade = keep(new BoxGeometry(BLADE[0], BLADE[1] * r, BLADE[2]));
      const n = DEPTHS.length * BLADES;
      const set = part(blade, M.hot, fan, 'blades', n);
      fans.push({ o: fan, set, r, dir: e % 2 ? -1 : 1, n });
    });
    cans.instanceMatrix.needsUpdate = true;
    shafts.instanceMatrix.needsUpdate = true;
  }
  // Ribs every 0.72 m from behind the eye to before the first nozzle.
  const z0 = ez + RIB_FROM, z1 = noz.length ? noz[0][2] - RIB_TO : ez + RIB_FROM + 6 * RIB_STEP;
  const ribN = z1 >= z0 ? Math.min(60, Math.floor((z1 - z0) / RIB_STEP) + 1) : 0;
  if (ribN > 0) {
    const ring = keep(new TorusGeometry(RIB_R, RIB_TUBE, 5, 40));
    const ribs = part(ring, M.bone, g, 'ribs', ribN);
    for (let i = 0; i < ribN; i++) ribs.setMatrixAt(i, _m.compose(_p.set(0, 0, z0 + i * RIB_STEP), _q.identity(), _s.set(1, RIB_FLAT, 1)));
    ribs.instanceMatrix.needsUpdate = true;
  }
  // The keel along the belly.
  const plan = J.air && J.air.plan;
  const len = fin(J.len) && J.len > 0 ? Math.min(J.len, 400) : 16;
  const mid = plan && fin(plan.nose) && fin(plan.tail) ? (plan.nose + plan.tail) / 2 : 0;
  part(keep(new BoxGeometry(KEEL[0], KEEL[1], KEEL_LEN * len)), M.bone, g, 'keel').position.set(0, -KEEL_LOW, mid);
  // Spars across each wing, from the fuselage to near the outermost tip.
  const st = J.air && Array.isArray(J.air.wings) ? J.air.wings[0] : null;
  let half = plan && fin(plan.half) ? plan.half : 0;
  if (Array.isArray(J.tips)) for (const t of J.tips) { const v = t && (t.v || t); if (v && fin(v[0])) half = Math.max(half, Math.abs(v[0])); }
  const body = plan && fin(plan.body) && plan.body > 0 ? plan.body : st && fin(st[0] && st[0][0]) ? st[0][0] : 0.8;
  const out = SPAR_OUT * half;
  const A = {}, B = {};
  if (half > body && wingAt(st, body, A) && wingAt(st, out, B)) {
    const bar = keep(new BoxGeometry(1, 1, 1));
    const spars = part(bar, M.bone, g, 'spars', 2 * SPARS);
    let i = 0;
    for (const side of [1, -1]) {
      for (let k = 0; k < SPARS; k++) {
        const f = (k + 0.5) / SPARS;
        const ax = side * body, az = A.le + (A.te - A.le) * f, bx = side * out, bz = B.le + (B.te - B.le) * f;
        _b.set(bx - ax, B.y - A.y, bz - az);
        const l = _b.length();
        _b.multiplyScalar(1 / l);
        spars.setMatrixAt(i++, laid((ax + bx) / 2, (A.y + B.y) / 2, (az + bz) / 2, _b, SPAR_W, l, SPAR_W));
      }
    }
    spars.instanceMatrix.needsUpdate = true;
    // A tank in each wing.
    const w = {};
    const s = WING_TANK.at * half;
    if (wingAt(st, s, w)) {
      const tl = WING_TANK.len * half, r = WING_TANK.r;
      const tank = keep(new CapsuleGeometry(r, Math.max(0.01, tl - 2 * r), 3, 10).rotateZ(Math.PI / 2));
      const tanks = part(tank, M.fuel, g, 'wing tanks', 2);
      tanks.setMatrixAt(0, _m.makeTranslation(s, w.y, w.le + 0.4 * (w.te - w.le)));
      tanks.setMatrixAt(1, _m.makeTranslation(-s, w.y, w.le + 0.4 * (w.te - w.le)));
      tanks.instanceMatrix.needsUpdate = true;
    }
  }
  // The fuselage tank behind the cockpit.
  const main = keep(new CapsuleGeometry(TANK.r, TANK.len - 2 * TANK.r, 4, 12).rotateX(Math.PI / 2));
  part(main, M.fuel, g, 'tank').position.set(0, ey - TANK.low, ez + TANK.back);
  return { g, geos, fans };
}

// Blade j of a set at rest (t = 0) or flying t seconds after letting go.
function blade(set, r, j, t) {
  const s = Math.floor(j / BLADES), i = j - s * BLADES;
  const a = (i / BLADES) * Math.PI * 2 + STAGE_TURN * s;
  const h = bladeH(j);
  const d = t * (1.4 + 3.4 * h);
  const rc = (BLADE_FROM + BLADE[1] / 2) * r + d;
  _p.set(Math.cos(a) * rc, Math.sin(a) * rc, DEPTHS[s] + 0.9 * d * (h - 0.35));
  _q.setFromAxisAngle(_z, a - Math.PI / 2);
  _qt.setFromEuler(_e.set(9 * h * t, BLADE_PITCH, 7 * (1 - h) * t));
  _q.multiply(_qt);
  set.setMatrixAt(j, _m.compose(_p, _q, _s.set(1, 1, 1)));
}

// The see-through airframe that each model has on now, so a second one takes over.
const active = new WeakMap();

// The see-through airframe of plane `plane`: its fans spin, faster before the hit.
export class XRay {
  constructor(plane) {
    this.plane = plane || null;
    this.spin = 0;
    this.x = -Infinity;
    this.disposed = false;
    this.swapped = [];
    this.fans = [];
    this.inside = null;
    this.geos = [];
    this.loose = true;          // blades not yet written at rest
    const root = plane && plane.J && plane.J.root;
    if (!root) return;
    const was = active.get(root);
    if (was && was !== this) was.dispose();
    active.set(root, this);
    this.root = root;
    const M = glows();
    // Every mesh of the model as it is, before the inside is added.
    root.traverse((o) => {
      if (!o.isMesh || o.userData.xray) return;
      const m = o.userData.seat ? M.bone : o.isSkinnedMesh || o.userData.person ? M.person : M.skin;
      this.swapped.push(o, o.material);
      // A mesh of several parts keeps its parts: one glow for each.
      o.material = Array.isArray(o.material) ? o.material.map(() => m) : m;
    });
    const { g, geos, fans } = inside(plane.J, M);
    this.inside = g;
    this.geos = geos;
    this.fans = fans;
    root.add(g);
    this.rest();
  }

  // Every blade in its place on its fan.
  rest() {
    for (const f of this.fans) {
      for (let j = 0; j < f.n; j++) blade(f.set, f.r, j, 0);
      f.set.instanceMatrix.needsUpdate = true;
    }
    this.loose = false;
  }

  // x the screen seconds from the hit (negative before it).
  update(dt, x) {
    if (this.disposed) return;
    const h = fin(dt) && dt > 0 ? Math.min(dt, 0.25) : 0;
    // Far past the hit every blade is long gone; the bound keeps the numbers finite.
    if (fin(x)) this.x = Math.max(-1e4, Math.min(1e4, x));
    const after = this.x >= 0;
    this.spin += (after ? SPIN_AFTER : SPIN_BEFORE) * h;
    if (this.spin > 1e4) this.spin -= 2 * Math.PI * Math.floor(this.spin / (2 * Math.PI));
    const fans = this.fans;
    for (let e = 0; e < fans.length; e++) fans[e].o.rotation.z = fans[e].dir * this.spin;
    if (!after) { if (this.loose) this.rest(); return; }
    // After the hit the blades let go, the stage nearest the back first.
    for (let e = 0; e < fans.length; e++) {
      const f = fans[e];
      for (let j = 0; j < f.n; j++) blade(f.set, f.r, j, bladeTime(this.x, DEPTHS[Math.floor(j / BLADES)]));
      f.set.instanceMatrix.needsUpdate = true;
    }
    this.loose = true;
  }

  // Every material back where it was (the plane may have left the scene meanwhile),
  // the inside removed and freed; the shared glows stay.
  dispose() {
    if (this.disposed) return;
    this.disposed = true;
    const sw = this.swapped;
    for (let i = 0; i < sw.length; i += 2) sw[i].material = sw[i + 1];
    sw.length = 0;
    if (this.inside) {
      this.inside.removeFromParent();
      this.inside.traverse((o) => { if (o.isInstancedMesh) o.dispose(); });
      this.inside = null;
    }
    for (const g of this.geos) g.dispose();
    this.geos.length = 0;
    this.fans.length = 0;
    if (this.root && active.get(this.root) === this) active.delete(this.root);
    this.root = null;
    this.plane = null;
  }
}
