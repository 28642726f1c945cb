// What One Take shows of people outside a jet: the player's figure, the pilots thrown
// out of stolen jets (falling under a canopy for 9 s, then gone), the seat on each aircraft type's
// back, the cable and the player's pose for the recorder. Nothing here changes the
// run. The step allocates nothing: figures and records come from pools.
import { Vector3, Quaternion, Raycaster } from 'three';
import { S } from '../core/state.js';
import { survivor, free } from '../things/models.js';
import { groundH } from '../render/world.js';
import { K } from './run.js';

// Seconds a thrown-out pilot falls before he is gone.
export const THROWN_LIFE = 9;
const THROWN_MOST = 8;
const GRAVITY = 9.81;

// How a figure is made: the survivor model. Tests without the pilot model hand in
// their own maker; a maker that fails is not asked again.
export const figures = { make: () => survivor(S.env), broken: false, made: 0 };
const pool = [];

function borrow() {
  if (pool.length) return pool.pop();
  if (figures.broken) return null;
  let g = null;
  try { g = figures.make(); } catch (err) { figures.broken = true; console.error('no pilot figure:', err); return null; }
  if (!g) return null;
  // The player never opens a parachute in a take; a thrown pilot's opens as he falls.
  if (g.userData && g.userData.chute) g.userData.chute.visible = false;
  figures.made++;
  if (S.scene && typeof S.scene.add === 'function') S.scene.add(g);
  return g;
}
function giveBack(g) {
  if (!g) return;
  g.visible = false;
  pool.push(g);
}
const person = (g) => (g && g.userData && g.userData.person) || null;

// ---- The seat on a jet's back, found once per aircraft type ----

const SEATS = new Map();
const ray = new Raycaster();
const _o = new Vector3(), _d = new Vector3(0, -1, 0), _e = new Vector3();

// In the jet's frame: a ray straight down from 6 m above and 3.4 m behind the eye,
// at most 14 m, against the visible parts of the body; 0.3 m below the eye when it
// meets nothing.
export function seat(p) {
  const id = p && p.craft ? p.craft.id : '';
  let s = SEATS.get(id);
  if (s) return s;
  const J = p && p.J;
  const e = J && J.eye ? _e.copy(J.eye) : _e.set(0, 1, -4);
  s = new Vector3(0, e.y - 0.3, e.z + 3.4);
  const root = J && J.root;
  if (root && typeof root.traverseVisible === 'function') {
    const pos = root.position.clone(), q = root.quaternion.clone();
    root.position.set(0, 0, 0);
    root.quaternion.identity();
    root.updateMatrixWorld(true);
    ray.set(_o.set(0, e.y + 6, e.z + 3.4), _d);
    ray.far = 14;
    const meshes = [];
    root.traverseVisible((o) => { if (o.isMesh && !o.isSkinnedMesh) meshes.push(o); });
    let hits = [];
    try { hits = ray.intersectObjects(meshes, false); } catch { hits = []; }
    if (hits.length) s.y = e.y + 6 - hits[0].distance;
    root.position.copy(pos);
    root.quaternion.copy(q);
    root.updateMatrixWorld(true);
  }
  SEATS.set(id, s);
  return s;
}

// The seat of jet p in the world, into out.
export const seatAt = (p, out) => out.copy(seat(p)).applyQuaternion(p.q).add(p.pos);

// ---- The player's figure ----

let mine = null;
export function figure(B, dt) {
  if (!B || !B.shows) { if (mine) { giveBack(mine); mine = null; } return; }
  if (!mine) mine = borrow();
  if (!mine) return;
  mine.visible = true;
  mine.position.copy(B.pos);
  mine.quaternion.copy(B.q);
  const man = person(mine);
  if (man) man.play(K.ph === 'ride' ? 'kneel' : K.ph === 'take' ? 'sit' : 'fall', S.time);
}
export function hideFigure() { if (mine) { giveBack(mine); mine = null; } }

// ---- Pilots thrown out ----

const thrown = [];
const spare = [];
export const thrownCount = () => thrown.length;

// A pilot falls from pos with velocity vel (both copied).
export function throwOut(pos, vel, q) {
  let r = spare.pop();
  if (!r) r = { pos: new Vector3(), vel: new Vector3(), q: new Quaternion(), t: 0, g: null };
  if (thrown.length >= THROWN_MOST) drop(0);
  r.pos.copy(pos);
  r.vel.copy(vel);
  if (q) r.q.copy(q); else r.q.identity();
  r.t = 0;
  r.g = borrow();
  thrown.push(r);
  return r;
}
function drop(i) {
  const r = thrown[i];
  thrown.splice(i, 1);
  giveBack(r.g);
  r.g = null;
  spare.push(r);
}

export function fallThrown(dt) {
  for (let i = thrown.length - 1; i >= 0; i--) {
    const r = thrown[i];
    r.t += dt;
    if (r.t > THROWN_LIFE) { drop(i); continue; }
    // His canopy opens between 0.75 and 1.45 s and brakes him to a drift.
    const o = Math.min(1, Math.max(0, (r.t - 0.75) / 0.7));
    r.vel.y += (6 * o - GRAVITY) * dt;
    r.vel.multiplyScalar(Math.exp(-(0.25 + 2.6 * o) * dt));
    r.pos.addScaledVector(r.vel, dt);
    const floor = groundH(r.pos.x, r.pos.z);
    if (r.pos.y < floor) { r.pos.y = floor; r.vel.set(0, 0, 0); }
    const g = r.g;
    if (g) {
      g.visible = true;
      g.position.copy(r.pos);
      g.quaternion.copy(r.q);
      const c = g.userData && g.userData.chute;
      if (c) {
        c.visible = o > 0;
        const w = o * o * (3 - 2 * o);
        c.scale.set(0.12 + 0.88 * w, 0.35 + 0.65 * o, 0.12 + 0.88 * w);
      }
      const man = person(g);
      if (man) man.play(o > 0.3 ? 'hang' : 'fall', r.t, 0, 5);
    }
  }
}

export function shiftThrown(x, z) {
  for (let i = 0; i < thrown.length; i++) { thrown[i].pos.x -= x; thrown[i].pos.z -= z; }
}

// Every figure freed (the run is unloaded).
export function clearBodies() {
  while (thrown.length) drop(thrown.length - 1);
  hideFigure();
  for (const g of pool) {
    try { free(g); } catch { /* a figure that cannot be freed is dropped */ }
  }
  pool.length = 0;
}

// ---- The cable ----

const _s = new Vector3();
// Reeling in: from 0.6 m above the body to the seat; riding while the grip lasts:
// from 0.5 m above the body to 1.6 m ahead of the seat.
export function cable(trc, B, e) {
  if (!trc || typeof trc.put !== 'function' || !B || !e || !e.p) return;
  const p = e.p;
  if (K.ph === 'reel') {
    seatAt(p, _s);
    trc.put(B.pos.x, B.pos.y + 0.6, B.pos.z, _s.x, _s.y, _s.z, 0.035, 9, 8, 6);
  } else if (K.ph === 'ride' && K.grip > 0) {
    seatAt(p, _s).addScaledVector(p.f, 1.6);
    trc.put(B.pos.x, B.pos.y + 0.5, B.pos.z, _s.x, _s.y, _s.z, 0.03, 6, 5, 4);
  }
}

// ---- For the recorder ----

const SEEN = [0, 0, 0, 0, 0, 0, 1, 0];
// The body's position (the recorder adds its re-centring offsets), orientation and
// pose: 0 in the air or on the cable, 1 riding, 2 otherwise; null when it does not show.
export function pose(B) {
  if (!K.on || !B || !B.shows) return null;
  SEEN[0] = B.pos.x; SEEN[1] = B.pos.y; SEEN[2] = B.pos.z;
  SEEN[3] = B.q.x; SEEN[4] = B.q.y; SEEN[5] = B.q.z; SEEN[6] = B.q.w;
  SEEN[7] = K.ph === 'leap' || K.ph === 'reel' ? 0 : K.ph === 'ride' ? 1 : 2;
  return SEEN;
}
