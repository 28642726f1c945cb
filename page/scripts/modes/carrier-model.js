// Leviathan's model for the mission: the set piece of the things' models, merged into a
// few meshes. Everything that never moves on its own is one mesh per material; the
// parts that move or vanish one by one (exhaust fires, turret barrels, reactor doors)
// are pieces of one mesh each, whose vertices are rewritten from the piece's own
// transform when it changes. About ten draw calls instead of a hundred and more.
import { BufferAttribute, BufferGeometry, Group, Matrix3, Matrix4, Mesh, Quaternion, Vector3 } from 'three';
import { leviathan } from '../things/models.js';

const _m = new Matrix4();
const _q = new Quaternion();
const _v = new Vector3();
const _n3 = new Matrix3();
const ONE = Object.freeze(new Vector3(1, 1, 1));
const NOSE = Object.freeze(new Vector3(0, 0, -1));

// Position and normal of g (indexed or not) as flat lists of triangle corners, baked by m.
function corners(g, m) {
  const flat = g.index ? g.toNonIndexed() : g;
  const p = flat.attributes.position, n = flat.attributes.normal;
  const pos = new Float32Array(p.count * 3), nor = new Float32Array(p.count * 3);
  _n3.getNormalMatrix(m);
  for (let i = 0; i < p.count; i++) {
    _v.fromBufferAttribute(p, i).applyMatrix4(m);
    pos[3 * i] = _v.x; pos[3 * i + 1] = _v.y; pos[3 * i + 2] = _v.z;
    if (n) _v.fromBufferAttribute(n, i).applyMatrix3(_n3).normalize();
    else _v.set(0, 1, 0);
    nor[3 * i] = _v.x; nor[3 * i + 1] = _v.y; nor[3 * i + 2] = _v.z;
  }
  if (flat !== g) flat.dispose();
  return { pos, nor };
}

function join(list) {
  let n = 0;
  for (const c of list) n += c.pos.length;
  const pos = new Float32Array(n), nor = new Float32Array(n);
  let o = 0;
  for (const c of list) { pos.set(c.pos, o); nor.set(c.nor, o); o += c.pos.length; }
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(pos, 3));
  g.setAttribute('normal', new BufferAttribute(nor, 3));
  return g;
}

// One mesh of several pieces, each with its rest shape and a transform set by `put`
// (or hidden by `hide`); the vertices are rewritten only for pieces that changed.
export class Pieces {
  constructor(list, mat, name) {
    this.rest = list;
    this.start = [];
    let o = 0;
    for (const c of list) { this.start.push(o); o += c.pos.length; }
    this.geo = join(list);
    this.mesh = new Mesh(this.geo, mat);
    this.mesh.name = name;
    this.mesh.castShadow = this.mesh.receiveShadow = !mat.userData.glow;
    this.dirty = false;
  }

  get count() { return this.rest.length; }

  // Piece i drawn through the matrix m (its rest shape is in the model's frame).
  put(i, m) {
    const c = this.rest[i];
    if (!c) return;
    const P = this.geo.attributes.position.array, N = this.geo.attributes.normal.array;
    const e = m.elements, o = this.start[i], src = c.pos, sn = c.nor;
    for (let k = 0; k < src.length; k += 3) {
      const x = src[k], y = src[k + 1], z = src[k + 2];
      P[o + k] = e[0] * x + e[4] * y + e[8] * z + e[12];
      P[o + k + 1] = e[1] * x + e[5] * y + e[9] * z + e[13];
      P[o + k + 2] = e[2] * x + e[6] * y + e[10] * z + e[14];
      const a = sn[k], b = sn[k + 1], d = sn[k + 2];
      N[o + k] = e[0] * a + e[4] * b + e[8] * d;
      N[o + k + 1] = e[1] * a + e[5] * b + e[9] * d;
      N[o + k + 2] = e[2] * a + e[6] * b + e[10] * d;
    }
    this.dirty = true;
  }

  // Piece i gone: its triangles shrink to nothing.
  hide(i) {
    const c = this.rest[i];
    if (!c) return;
    this.geo.attributes.position.array.fill(0, this.start[i], this.start[i] + c.pos.length);
    this.dirty = true;
  }

  flush() {
    if (!this.dirty) return;
    this.dirty = false;
    this.geo.attributes.position.needsUpdate = true;
    this.geo.attributes.normal.needsUpdate = true;
  }
}

// Whether o lies inside the group g.
function under(o, g) {
  for (let p = o; p; p = p.parent) if (p === g) return true;
  return false;
}

// The merged carrier. userData: engines [{ at }], turrets [{ at, s }], the pieces
// `fires`, `barrels`, `doors`, the reactor's `orb` mesh, and `aim (i, dir)`,
// `open (k)` and `flush ()` to pose them.
export function carrierModel(env) {
  const src = leviathan(env);
  src.updateMatrixWorld(true);
  const ud = src.userData;
  const inv = new Matrix4().copy(src.matrixWorld).invert();
  const bake = (o) => _m.multiplyMatrices(inv, o.matrixWorld);
  const statics = new Map();
  const fires = [], barrels = ud.turrets.map(() => []), doors = [];
  let orb = null;
  const geos = new Set();
  src.traverse((o) => {
    if (!o.isMesh) return;
    geos.add(o.geometry);
    if (o === ud.orb) { orb = o; return; }
    const di = ud.doors.indexOf(o);
    if (di >= 0) { doors[di] = corners(o.geometry, bake(o)); return; }
    const fi = ud.engines.findIndex((e) => e.fire === o);
    if (fi >= 0) { fires[fi] = corners(o.geometry, bake(o)); return; }
    const ti = ud.turrets.findIndex((t) => under(o, t.barrel));
    if (ti >= 0) {
      // Barrels keep the shape about their pivot: aimed later from the carrier's frame.
      const t = ud.turrets[ti];
      _m.copy(t.barrel.matrixWorld).invert().multiply(o.matrixWorld);
      barrels[ti].push(corners(o.geometry, _m));
      return;
    }
    const l = statics.get(o.material) || [];
    l.push(corners(o.geometry, bake(o)));
    statics.set(o.material, l);
  });
  const g = new Group();
  g.name = 'leviathan';
  for (const [mat, list] of statics) {
    const m = new Mesh(join(list), mat);
    m.name = 'static';
    m.castShadow = m.receiveShadow = !mat.userData.glow;
    g.add(m);
  }
  const matOf = (o) => o && o.material;
  const fireP = new Pieces(fires, matOf(ud.engines[0].fire), 'fires');
  const barrelP = new Pieces(barrels.map((l) => ({
    pos: Float32Array.from(l.flatMap((c) => Array.from(c.pos))), nor: Float32Array.from(l.flatMap((c) => Array.from(c.nor))),
  })), matOf(ud.turrets[0].barrel.children[0]), 'barrels');
  const doorP = new Pieces(doors, matOf(ud.doors[0]), 'doors');
  for (const p of [fireP, barrelP, doorP]) g.add(p.mesh);
  // The orb keeps its own geometry and material: its colour is the reactor's glow.
  if (orb) {
    orb.removeFromParent();
    orb.position.set(0, 0, 0);
    orb.rotation.set(0, 0, 0);
    orb.updateMatrix();
    g.add(orb);
    geos.delete(orb.geometry);
  }
  for (const x of geos) x.dispose();
  const engines = ud.engines.map((e) => ({ at: e.at.clone() }));
  const turrets = ud.turrets.map((t) => ({ at: t.at.clone(), s: t.s }));
  const open = (k) => {
    for (let i = 0; i < doors.length; i++) {
      _m.makeTranslation((i === 0 ? -10 : 10) * k, 0, 0);
      doorP.put(i, _m);
    }
  };
  // Barrel pair i along the direction d, given in the carrier's frame (a unit vector).
  const aim = (i, d) => {
    const t = turrets[i];
    if (!t) return;
    _q.setFromUnitVectors(NOSE, d);
    _m.compose(t.at, _q, ONE);
    barrelP.put(i, _m);
  };
  g.userData = {
    engines, turrets, fires: fireP, barrels: barrelP, doors: doorP, orb, aim, open,
    flush() { fireP.flush(); barrelP.flush(); doorP.flush(); },
  };
  for (let i = 0; i < turrets.length; i++) aim(i, NOSE);
  open(0);
  g.userData.flush();
  // Bounds from the pieces in place; they swing and slide a few metres, so the bounds
  // grow once to hold them.
  for (const p of [fireP, barrelP, doorP]) {
    p.geo.computeBoundingSphere();
    p.geo.boundingSphere.radius += 12;
  }
  return g;
}

// Meshes the renderer draws for g: one call each.
export function drawCalls(g) {
  let n = 0;
  if (g) g.traverse((o) => { if (o.isMesh && o.visible) n++; });
  return n;
}
