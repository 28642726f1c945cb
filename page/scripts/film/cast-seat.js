// The full pilot of a close-up, sat in his plane's cockpit in an ejection seat of his
// own, his head easing toward whatever he watches. The seat's geometry and materials
// are built once and shared by every seated pilot; each one gets his own meshes.
import {
  BoxGeometry, CylinderGeometry, Euler, Group, Matrix4, Mesh, MeshStandardMaterial, Quaternion, SphereGeometry, Vector3,
} from 'three';
import { clamp } from '../core/math.js';
import { S } from '../core/state.js';
import { haze } from '../render/jet.js';
import { Person } from '../things/people.js';

// An enemy's flying kit: a drab suit and a grey helmet.
export const FOE_SUIT = Object.freeze([0.62, 0.66, 0.6]);
export const FOE_HELMET = Object.freeze([0.42, 0.44, 0.46]);
// How he sits: leaning back, his head a little under and behind the cockpit's eye.
const LEAN = 0.16;
const HEAD_DOWN = 0.07;
const HEAD_BACK = 0.1;
// How far he turns his head, and how fast.
export const YAW = 1.35;
export const PITCH_LO = -0.35;
export const PITCH_HI = 0.75;
const TURN_RATE = 5;
// Shares of the turn: the neck does part of it, the head the rest.
const NECK = 0.35, HEAD_YAW = 0.62, HEAD_PITCH = 0.6, CHEST_YAW = 0.1;
// Pressed down in a hard turn, by G = clamp((g − 1) / 8, 0, 1).
const NECK_G = -0.12, HEAD_G = -0.1, CHEST_G = -0.03;
// Thrown about by blows.
const JOLT = 0.09;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// Scratch, used within one call only.
const _d = new Vector3(), _v = new Vector3(), _q = new Quaternion(), _qe = new Quaternion();
const _m = new Matrix4(), _e = new Euler();

// ---- The ejection seat --------------------------------------------------------------

// A box of w × h × d with its edges rounded by r: a subdivided box whose every vertex
// is pushed out from the inner box by r.
export function roundedBox(w, h, d, r, seg = 3) {
  const g = new BoxGeometry(w, h, d, seg, seg, seg);
  r = Math.max(0, Math.min(r, w / 2, h / 2, d / 2));
  const ax = w / 2 - r, ay = h / 2 - r, az = d / 2 - r;
  const p = g.attributes.position, n = g.attributes.normal;
  for (let i = 0; i < p.count; i++) {
    const x = p.getX(i), y = p.getY(i), z = p.getZ(i);
    const cx = clamp(x, -ax, ax), cy = clamp(y, -ay, ay), cz = clamp(z, -az, az);
    _d.set(x - cx, y - cy, z - cz);
    if (_d.lengthSq() < 1e-12) _d.set(n.getX(i), n.getY(i), n.getZ(i));
    _d.normalize();
    p.setXYZ(i, cx + _d.x * r, cy + _d.y * r, cz + _d.z * r);
    n.setXYZ(i, _d.x, _d.y, _d.z);
  }
  return g;
}

// The five materials of the seat.
const KINDS = {
  frame: { color: 0x23272a, roughness: 0.55, metalness: 0.5 },
  padding: { color: 0x2e3327, roughness: 0.95, metalness: 0 },
  box: { color: 0x3a3f36, roughness: 0.8, metalness: 0 },
  webbing: { color: 0x6a6552, roughness: 0.95, metalness: 0 },
  steel: { color: 0x8d9294, roughness: 0.35, metalness: 0.9 },
};

// Its parts in the seat's own space (origin 0.03 m under the eye, +z toward the tail):
// [name, material, geometry maker, x, y, z, tilt back]. The frame leans back 0.2 rad,
// the pads and headrest 0.16 like the man in it.
const BACK = 0.2, PADS = 0.16;
const rb = (w, h, d, r = 0.02) => () => roundedBox(w, h, d, r);
const PARTS = [
  ['chute box', 'box', rb(0.4, 0.3, 0.2, 0.03), 0, -0.26, 0.42, BACK],
  ['headrest', 'padding', rb(0.27, 0.23, 0.07, 0.025), 0, -0.03, 0.27, PADS],
  ['rail', 'frame', rb(0.045, 1.05, 0.13, 0.012), 0.235, -0.46, 0.36, BACK],
  ['rail', 'frame', rb(0.045, 1.05, 0.13, 0.012), -0.235, -0.46, 0.36, BACK],
  ['cheek pad', 'padding', rb(0.05, 0.2, 0.12, 0.02), 0.165, -0.05, 0.2, PADS],
  ['cheek pad', 'padding', rb(0.05, 0.2, 0.12, 0.02), -0.165, -0.05, 0.2, PADS],
  ['backrest', 'padding', rb(0.42, 0.72, 0.1, 0.03), 0, -0.44, 0.27, BACK],
  ['strap', 'webbing', rb(0.05, 0.42, 0.012, 0.005), 0.1, -0.3, 0.13, BACK],
  ['strap', 'webbing', rb(0.05, 0.42, 0.012, 0.005), -0.1, -0.3, 0.13, BACK],
  ['strap', 'webbing', rb(0.05, 0.012, 0.3, 0.005), 0.19, -0.8, 0.02, BACK],
  ['strap', 'webbing', rb(0.05, 0.012, 0.3, 0.005), -0.19, -0.8, 0.02, BACK],
  ['strap', 'webbing', rb(0.05, 0.22, 0.012, 0.005), 0, -0.86, -0.08, BACK],
];
// Two steel handles at the front corners of the pan, four rivets along each.
const HANDLE_R = 0.014, HANDLE_L = 0.34;
const HANDLES = [[0.25, -0.84, -0.06], [-0.25, -0.84, -0.06]];
const RIVETS = 4, RIVET_R = 0.008;

let shared = null;

// The seat, built on first asking and kept for good: geometry, materials and a group
// of its meshes that each seated pilot copies (the copies share both).
export function ejectionSeat() {
  if (shared) {
    // The world's light may have been made after the seat was.
    const env = S.env || null;
    for (const k in shared.mats) {
      const m = shared.mats[k];
      if (m.envMap !== env) { m.envMap = env; m.needsUpdate = true; }
    }
    return shared;
  }
  const mats = {};
  for (const k in KINDS) {
    const m = new MeshStandardMaterial({ ...KINDS[k], envMap: S.env || null, envMapIntensity: 0.7 });
    m.name = 'seat ' + k;
    mats[k] = haze(m, null, null);
  }
  const g = new Group();
  g.name = 'ejection seat';
  const geos = [];
  const put = (geo, mat, x, y, z, tilt, name) => {
    const o = new Mesh(geo, mats[mat]);
    o.name = name;
    o.position.set(x, y, z);
    o.rotation.x = tilt;
    o.castShadow = o.receiveShadow = true;
    o.userData.seat = true;
    o.userData.keep = true;
    g.add(o);
    return o;
  };
  const memo = new Map();
  for (const [name, mat, make, x, y, z, tilt] of PARTS) {
    let geo = memo.get(make);
    if (!geo) { geo = make(); memo.set(make, geo); geos.push(geo); }
    put(geo, mat, x, y, z, tilt, name);
  }
  const rod = new CylinderGeometry(HANDLE_R, HANDLE_R, HANDLE_L, 10).rotateX(Math.PI / 2);
  const rivet = new SphereGeometry(RIVET_R, 6, 4);
  geos.push(rod, rivet);
  for (const [x, y, z] of HANDLES) {
    const h = put(rod, 'steel', x, y, z, 0, 'handle');
    for (let i = 0; i < RIVETS; i++) {
      const r = new Mesh(rivet, mats.steel);
      r.name = 'rivet';
      r.position.set(0, HANDLE_R, ((i + 0.5) / RIVETS - 0.5) * HANDLE_L * 0.8);
      r.castShadow = r.receiveShadow = true;
      r.userData.seat = true;
      r.userData.keep = true;
      h.add(r);
    }
  }
  // A plane freeing its model frees what is its own, never these.
  for (const x of geos) x.userData.keep = true;
  shared = { group: g, mats, geos };
  return shared;
}

// ---- The seated pilot ----------------------------------------------------------------

// The plane's own cockpit pieces a full pilot stands in for.
function own(J) { return J ? [J.pilot, J.seat, J.bow] : []; }

let warned = false;

// A full pilot sat in plane `plane`, his head easing toward what he watches.
export class Seat {
  constructor(plane) {
    this.plane = plane || null;
    this.yaw = 0;
    this.pitch = 0;
    this.shaken = 0;
    this.disposed = false;
    this.person = null;
    this.seat = null;
    this.at = new Vector3();       // where his head sits, in the model's space
    const J = plane && plane.J;
    const e = J && J.eye;
    const ex = e && fin(e.x) ? e.x : 0, ey = e && fin(e.y) ? e.y : 1, ez = e && fin(e.z) ? e.z : -4;
    this.eye = new Vector3(ex, ey, ez);
    const root = J && J.root;
    if (!root) return;
    for (const o of own(J)) if (o) o.visible = false;
    // The seat behind him: 0.03 m under the eye, at its depth.
    const seat = ejectionSeat().group.clone();
    seat.position.set(ex, ey - 0.03, ez);
    root.add(seat);
    this.seat = seat;
    this.person = this.sit(J, root);
  }

  // The full pilot in his kit (drab for an enemy), lit as his plane is, posed sitting
  // and leaning back with his head at the eye point; null without a pilot model.
  sit(J, root) {
    let man = null;
    try {
      const foe = !!this.plane.foe;
      man = new Person(S.env || null, { kit: 'pilot', suit: foe ? FOE_SUIT : undefined, helmet: foe ? FOE_HELMET : undefined, shade: J.shade });
    } catch (err) {
      if (!warned) { warned = true; console.error('film: no full pilot:', err); }
      return null;
    }
    const m = man.mesh;
    m.name = 'full pilot';
    // His buffers are the pilot model's: a plane freeing its model must leave them.
    m.userData.keep = true;
    m.rotation.set(LEAN, 0, 0);
    man.play('sit', 0);
    this.place(man);
    root.add(m);
    return man;
  }

  // Puts the mesh so that the head bone, as posed now, sits where it should.
  place(man) {
    const m = man.mesh, head = man.head;
    this.at.set(this.eye.x, this.eye.y - HEAD_DOWN, this.eye.z + HEAD_BACK);
    if (!head) { m.position.copy(this.at); return; }
    _m.identity();
    for (let b = head; b && b !== m; b = b.parent) { b.updateMatrix(); _m.premultiply(b.matrix); }
    _v.setFromMatrixPosition(_m).applyQuaternion(_q.setFromEuler(m.rotation));
    m.position.copy(this.at).sub(_v);
  }

  // t the screen time, `at` the world point he watches (or nothing), `shaken` how hard
  // blows throw his head about.
  update(t, dt, at, shaken) {
    if (this.disposed) return;
    const p = this.plane;
    const h = fin(dt) && dt > 0 ? Math.min(dt, 0.25) : 0;
    const T = fin(t) ? t : 0;
    this.shaken = fin(shaken) ? clamp(shaken, 0, 20) : 0;
    let yaw = 0, pitch = 0;
    if (p && at && fin(at.x) && fin(at.y) && fin(at.z) && this.frame(p)) {
      _d.copy(at).sub(_v).applyQuaternion(_q.invert()).sub(this.eye);
      const l = _d.length();
      if (l > 1e-6 && fin(l)) {
        _d.multiplyScalar(1 / l);
        // Straight over or under his head the turn to the side means nothing.
        if (_d.x * _d.x + _d.z * _d.z > 1e-8) yaw = clamp(Math.atan2(-_d.x, -_d.z), -YAW, YAW);
        pitch = clamp(Math.asin(clamp(_d.y, -1, 1)), PITCH_LO, PITCH_HI);
      }
    }
    const e = 1 - Math.exp(-TURN_RATE * h);
    this.yaw += (yaw - this.yaw) * e;
    this.pitch += (pitch - this.pitch) * e;
    const man = this.person;
    if (!man) return;
    man.play('sit', T);
    const g = p && fin(p.g) ? p.g : 1;
    const G = clamp((g - 1) / 8, 0, 1);
    const j = JOLT * this.shaken;
    const b = man.bones, id = man.id;
    turn(b[id.chest], CHEST_G * G, CHEST_YAW * this.yaw, 0);
    turn(b[id.neck], NECK * this.pitch + NECK_G * G, NECK * this.yaw, 0);
    turn(b[id.head], HEAD_PITCH * this.pitch + HEAD_G * G + j * Math.sin(41 * T), HEAD_YAW * this.yaw + j * Math.sin(33 * T), j * Math.sin(27 * T));
  }

  // The plane's drawn model in the world: its position in _v, its attitude in _q.
  // The drawn model carries the angle of attack, so that frame is the one he sits in.
  frame(p) {
    const root = p.J && p.J.root;
    const pos = root ? root.position : p.pos, q = root ? root.quaternion : p.q;
    if (!pos || !q || !fin(pos.x) || !fin(pos.y) || !fin(pos.z)) return false;
    if (!fin(q.x) || !fin(q.y) || !fin(q.z) || !fin(q.w)) return false;
    _v.copy(pos);
    _q.copy(q);
    const l = _q.length();
    if (!(l > 1e-6)) return false;
    _q.normalize();
    return true;
  }

  // The plane's own figure, seat and bow come back; the full pilot goes, and the seat's
  // copy (never the shared seat itself).
  dispose() {
    if (this.disposed) return;
    this.disposed = true;
    const J = this.plane && this.plane.J;
    for (const o of own(J)) if (o) o.visible = true;
    if (this.seat) { this.seat.removeFromParent(); this.seat = null; }
    if (this.person) {
      try { this.person.dispose(); } catch (err) { console.error(err); }
      this.person = null;
    }
    this.plane = null;
  }
}

// Bone b turned further by (pitch, yaw, roll) about its own axes.
function turn(b, x, y, z) {
  if (!b) return;
  b.quaternion.multiply(_qe.setFromEuler(_e.set(x, y, z)));
}
