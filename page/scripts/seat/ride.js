// The missile ride: the player leaves the jet on a hunter drone's body grown big
// enough to kneel on, steers it a little while it steers itself toward whatever lies
// ahead, and either steps off (the missile flies on at its lock) or goes up with it
// and is thrown clear. Records and their models are pooled; a step allocates nothing.
import { Vector3, Quaternion } from 'three';
import { S, key, hit } from '../core/state.js';
import { clamp, ease, random, X, Y, Z, q1 } from '../core/math.js';
import { up, boom } from '../sim/plane.js';
import { smoke } from '../sim/weapons.js';
import { arm } from '../arms/index.js';
import { build } from '../arms/kit.js';
import { groundH } from '../render/world.js';
import { sfx } from '../audio/audio.js';
import { pad, rumble } from '../ui/pad.js';
import { L, flying, hold, news, nerve } from './game.js';
import { out } from './seats.js';
import { say } from './minds.js';

export const SCALE = 1.7;   // the drone's model, this much larger
export const LEFT = 5;      // s a missile flies on alone
export const LIFE = 9;      // s a ridden missile lasts
export const NEAR = 17;     // m from a jet: it bursts
export const LOW = 3;       // m over the terrain: it bursts
export const BLAST = 75;    // m
export const DAMAGE = 600;
const SPEED = 430;
const LOCK_R = 2600;
const LOCK_A = 0.42;
const SEAT = 0.32;
const TAIL = 3.4;
const PUFF = 0.03;
const OFF_AFTER = 0.25;

const FLAME = Object.freeze({ life: 0.06, s0: 0.8, s1: 0.35, heat: 9, a: 0.9, alb: 0.1, drag: 0 });

const pool = [];   // records not in the air
const loose = [];  // stepped off, flying on
let ride = null;

const _v = new Vector3();
const _u = new Vector3();
const _w = new Vector3();
const heading = (x, z) => Math.atan2(x, -z);
const wrapA = (a) => a - Math.round(a / (2 * Math.PI)) * 2 * Math.PI;
const axis = (a, b, c, d) => (key[a] || key[b] ? 1 : 0) - (key[c] || key[d] ? 1 : 0);

export const riding = () => ride;

function model() {
  try {
    const g = build(arm('hound'));
    g.scale.multiplyScalar(SCALE);
    g.visible = false;
    if (S.scene && typeof S.scene.add === 'function') S.scene.add(g);
    return g;
  } catch (err) {
    console.error('no missile model:', err);
    return null;
  }
}

function record() {
  const r = pool.pop() || {
    o: null, pos: new Vector3(), dir: new Vector3(), q: new Quaternion(), yaw: 0, pit: 0, sp: 0, t: 0,
    from: null, tgt: null, rx: 0, ry: 0, lock: null, left: 0, puff: 0,
  };
  if (!r.o) r.o = model();
  if (r.o && S.scene && r.o.parent !== S.scene && typeof S.scene.add === 'function') S.scene.add(r.o);
  return r;
}

function drop(r) {
  if (r.o) r.o.visible = false;
  r.from = null;
  r.tgt = null;
  r.lock = null;
  pool.push(r);
}

function aim(r) {
  const c = Math.cos(r.pit);
  r.dir.set(Math.sin(r.yaw) * c, Math.sin(r.pit), -Math.cos(r.yaw) * c);
}

// The attitude: the yaw, then the pitch, then a roll against the stick.
function pose(r) {
  r.q.setFromAxisAngle(Y, -r.yaw).multiply(q1.setFromAxisAngle(X, r.pit)).multiply(q1.setFromAxisAngle(Z, -0.9 * r.rx));
  if (r.o) {
    r.o.position.copy(r.pos);
    r.o.quaternion.copy(r.q);
    r.o.visible = true;
  }
}

function trail(r, dt) {
  const P = S.parts;
  if (!P || typeof P.add !== 'function') return;
  _w.copy(r.pos).addScaledVector(r.dir, -TAIL);
  P.add(_w.x, _w.y, _w.z, r.dir.x * 20, r.dir.y * 20, r.dir.z * 20, FLAME);
  r.puff -= dt;
  if (r.puff > 0) return;
  r.puff = PUFF;
  smoke(_w.x, _w.y, _w.z, r.dir);
}

// The player leaves the jet on a missile that starts below and ahead of it.
export function mount(P) {
  const p = P && P.plane;
  if (!p || ride) return null;
  const tgt = S.target;
  const r = record();
  r.pos.copy(p.pos).addScaledVector(p.f, 14).addScaledVector(p.u, -3);
  r.yaw = heading(p.f.x, p.f.z);
  r.pit = Math.asin(clamp(p.f.y, -1, 1));
  r.sp = Math.max(260, (Number.isFinite(p.sp) ? p.sp : 0) + 40);
  r.t = 0;
  r.from = p;
  r.tgt = tgt || null;
  r.rx = 0;
  r.ry = 0;
  r.lock = null;
  r.left = LEFT;
  r.puff = 0;
  aim(r);
  out(P, 'missile');
  if (p.J && p.J.body) p.J.body.visible = true;
  if (p.J && p.J.canopy) p.J.canopy.visible = false;
  P.ph = 'missile';
  P.t = 0;
  ride = r;
  seat(P, r);
  pose(r);
  sfx.whoosh(_w.set(0, 0, -4));
  S.shake = Math.max(S.shake, 1);
  hold(0.05);
  say("He's riding the missile!", 1);
  news('Riding a missile', true);
  return r;
}

function seat(P, r) {
  _u.set(0, 1, 0).applyQuaternion(r.q);
  P.pos.copy(r.pos).addScaledVector(_u, SEAT);
  P.vel.copy(r.dir).multiplyScalar(r.sp);
  P.yaw = r.yaw;
}

// The jet ahead it would home on: up, flown, no ally, not the one it left, the
// nearest in angle within reach.
function lockOf(r) {
  const list = S.planes;
  let best = null, ba = LOCK_A;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === r.from || p === L.dummy || !up(p) || !p.pilot || p.pilot.ally) continue;
    _v.subVectors(p.pos, r.pos);
    const d = _v.length();
    if (!(d <= LOCK_R) || d < 1e-6) continue;
    const a = Math.acos(clamp(_v.dot(r.dir) / d, -1, 1));
    if (a < ba) { ba = a; best = p; }
  }
  return best;
}

// Turns toward where the lock will be when the missile gets there.
function home(r, k) {
  const p = r.lock;
  const d = p.pos.distanceTo(r.pos);
  _v.copy(p.pos).addScaledVector(p.vel, d / 700).sub(r.pos);
  const err = clamp(wrapA(heading(_v.x, _v.z) - r.yaw), -1, 1);
  r.yaw += err * 1.6 * k;
  const pit = Math.atan2(_v.y, Math.hypot(_v.x, _v.z));
  r.pit = clamp(r.pit + 1.6 * k * (pit - r.pit), -1.35, 1.35);
}

// A jet that is up within reach of a burst, other than the one it left.
function nearJet(r) {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p !== r.from && up(p) && p.pos.distanceToSquared(r.pos) < NEAR * NEAR) return true;
  }
  return false;
}

const low = (r) => r.pos.y - groundH(r.pos.x, r.pos.z) < LOW;

// Who gets the blame: the player's jet, or the dummy while out of one.
export const shooter = () => (flying(L.me) ? L.me.plane : L.dummy);

// The burst: every jet that is up within reach but the player's own takes the blast.
export function burst(r, P = null) {
  _w.copy(r.dir).multiplyScalar(0.2 * r.sp);
  boom(r.pos, _w, 2.2);
  const me = L.me;
  const own = me && me.ph === 'fly' ? me.plane : null;
  const by = shooter();
  let n = 0;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === own || p === L.dummy || !up(p) || p.pos.distanceToSquared(r.pos) > BLAST * BLAST) continue;
    const hp = p.hp;
    p.hurt(DAMAGE, by, 'blast');
    if (p.remote || p.hp !== hp || !p.alive) n++;
  }
  if (n > 0) {
    news(n > 1 ? 'Bullseye: ' + n + ' at once' : 'Bullseye', true);
    hold(0.12);
    nerve(me, 0.15);
  }
  if (P && P.alive) thrownClear(P, r);
  drop(r);
  return n;
}

function fall(P, cool) {
  P.ph = 'fall';
  P.why = 'jump';
  P.t = 0;
  P.host = null;
  P.grip = 1;
  P.chute = false;
  P.cool = cool;
  P.spin = random() < 0.5 ? -1 : 1;
}

// The rider goes up with the missile and comes down beside the fireball.
function thrownClear(P, r) {
  const hx = Math.sin(r.yaw), hz = -Math.cos(r.yaw);
  fall(P, 0.3);
  P.pos.set(r.pos.x - hx * 110 * 0.25, 0, r.pos.z - hz * 110 * 0.25);
  P.pos.y = Math.max(r.pos.y + 12, groundH(P.pos.x, P.pos.z) + 12);
  P.vel.set(hx * 110, 74, hz * 110);
  P.yaw = r.yaw;
  S.shake = Math.max(S.shake, 1.5);
  rumble(1, 0.6, 400);
}

// The rider steps off; the missile flies on alone at its lock.
function stepOff(P, r) {
  fall(P, 0.3);
  P.vel.copy(r.dir).multiplyScalar(r.sp);
  P.vel.y += 38;
  letGo(r);
}

function letGo(r) {
  ride = null;
  r.left = LEFT;
  loose.push(r);
}

// Every step of the ride: the stick, the lock, the flight, stepping off, the burst.
export function guide(P, dt) {
  const r = ride;
  if (!r) return;
  if (!P || !P.alive || P.ph !== 'missile') { letGo(r); return; }
  r.t += dt;
  let x = axis('ArrowRight', 'KeyD', 'ArrowLeft', 'KeyA');
  let y = axis('ArrowDown', 'KeyS', 'ArrowUp', 'KeyW');
  const keys = key.ArrowRight || key.KeyD || key.ArrowLeft || key.KeyA || key.ArrowDown || key.KeyS || key.ArrowUp || key.KeyW;
  if (!keys && pad.on) { x = clamp(Number(pad.x) || 0, -1, 1); y = clamp(Number(pad.y) || 0, -1, 1); }
  if (S.invert) y = -y;
  r.rx += (x - r.rx) * ease(7, dt);
  r.ry += (y - r.ry) * ease(7, dt);
  r.yaw += 1.5 * r.rx * dt;
  r.pit = clamp(r.pit + 1.2 * r.ry * dt, -1.35, 1.35);
  r.sp += (SPEED - r.sp) * ease(1.2, dt);
  r.lock = lockOf(r);
  if (r.lock) home(r, 1.5 * dt * (1 - Math.min(0.75, Math.abs(x) + Math.abs(y))));
  r.yaw = wrapA(r.yaw);
  aim(r);
  r.pos.addScaledVector(r.dir, r.sp * dt);
  pose(r);
  trail(r, dt);
  seat(P, r);
  if (hit.KeyV && r.t > OFF_AFTER) { stepOff(P, r); return; }
  if (nearJet(r) || low(r) || r.t >= LIFE) {
    ride = null;
    burst(r, P);
  }
}

// Missiles stepped off fly straight at their lock until near it or out of time.
export function fly(dt) {
  for (let i = loose.length - 1; i >= 0; i--) {
    const r = loose[i];
    const p = r.lock;
    let end = !p || !up(p);
    if (!end) {
      r.left -= dt;
      r.t += dt;
      _v.subVectors(p.pos, r.pos);
      const d = _v.length();
      if (d > 1e-6) r.dir.copy(_v).divideScalar(d);
      r.yaw = heading(r.dir.x, r.dir.z);
      r.pit = Math.asin(clamp(r.dir.y, -1, 1));
      r.rx = 0;
      r.pos.addScaledVector(r.dir, Math.min(d, r.sp * dt));
      pose(r);
      trail(r, dt);
      end = r.left <= 0 || r.pos.distanceToSquared(p.pos) < NEAR * NEAR || low(r);
    }
    if (!end) continue;
    loose.splice(i, 1);
    burst(r, null);
  }
}

export function shift(x, z) {
  const move = (r) => {
    r.pos.x -= x;
    r.pos.z -= z;
    if (r.o) r.o.position.copy(r.pos);
  };
  if (ride) move(ride);
  for (let i = 0; i < loose.length; i++) move(loose[i]);
}

// The ride and every missile flying on, gone without a burst.
export function clear() {
  if (ride) drop(ride);
  ride = null;
  while (loose.length) drop(loose.pop());
}
