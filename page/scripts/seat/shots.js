// The seat camera's shots: for the player's situation out of a jet (falling, on
// foot, reeling in, riding a jet's back, on a missile) and after the end, what to
// stand beside and where the camera and its look point would be, with the lens, the
// easing rate and the tilt. `seat/cam` eases toward it and places the camera.
// Nothing here allocates: the shot is one reused record.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, ease } from '../core/math.js';
import { up } from '../sim/plane.js';
import { pad } from '../ui/pad.js';
import { L, alive } from './game.js';
import { BUCK } from './bodies.js';
import { riding } from './nerve.js';

// kind: the situation; subj: what the camera is about (a pilot or a jet); at: its
// place; off, look: the camera and the look point from it; wind: extra shake.
export const SHOT = {
  kind: '', subj: null, at: new Vector3(), off: new Vector3(), look: new Vector3(),
  fov: 66, rate: 8, tilt: 0, wind: 0,
};

export const DROP_T = 1.5;
const ORBIT_W = 0.17;
const NEAR2 = 40;    // m² from the jet: closer in, the cable's direction would whip round
const FROM_JET = (P) => P.why !== 'drop';

// The fall direction, eased; the orbit's angle and whom it circles.
const fall = new Vector3(0, -0.25, -1).normalize();
// (numbers on a record: updated in place, where a module variable boxes anew)
const O = { orbit: 0 };
let circled = null;
let was = '';

const _w = new Vector3();
const _v = new Vector3();

// A jet the camera may follow: up, and still in the world (a disposed jet keeps its
// flags but is no longer listed).
const flies = (p) => up(p) && S.planes.indexOf(p) >= 0;
const live = (p) => !!p && p.alive && !p.gone && !!p.pos;

// After the end: the winner's jet (the player's after a win), the killer's while it
// flies, else nothing (the body).
function watched(me) {
  if (me.alive) return me.ph === 'fly' && flies(me.plane) ? me.plane : null;
  const A = alive();
  if (A.length === 1 && A[0].ph === 'fly' && flies(A[0].plane)) return A[0].plane;
  const K = me.by;
  if (K && K !== me && K.alive && K.ph === 'fly' && flies(K.plane)) return K.plane;
  return null;
}

function end(me, dt) {
  const p = watched(me);
  const subj = p || me;
  SHOT.at.copy(subj.pos);
  // A new subject: the circle starts from where the camera already is.
  if (circled !== subj || was !== 'orbit') {
    const c = S.cam.position;
    O.orbit = Math.atan2(c.x - SHOT.at.x, c.z - SHOT.at.z);
    circled = subj;
  }
  O.orbit += ORBIT_W * dt;
  const R = p ? 25 : 17, H = p ? 5 : 7;
  const s = Math.sin(O.orbit), c = Math.cos(O.orbit);
  SHOT.off.set(R * s, H, R * c);
  SHOT.look.set(5 * c, 0, -5 * s);
  SHOT.kind = 'orbit';
  SHOT.subj = subj;
  SHOT.fov = 48;
  SHOT.rate = 1.8;
}

function foot(me) {
  const a = me.yaw + (pad.on ? 1.8 * clamp(Number(pad.lx) || 0, -1, 1) : 0);
  const fx = Math.sin(a), fz = -Math.cos(a);
  const c = live(me.cand) ? me.cand : null;
  const back = c ? 5.4 : 4.8;
  SHOT.off.set(-back * fx + 0.9 * -fz, c ? 2.1 : 2.3, -back * fz + 0.9 * fx);
  SHOT.look.set(12 * fx, 3.2, 12 * fz);
  if (c) {
    _v.subVectors(c.pos, me.pos).sub(SHOT.look).multiplyScalar(0.4);
    const d = _v.length();
    if (d > 14) _v.multiplyScalar(14 / d);
    SHOT.look.add(_v);
  }
}

// The carrier's belly and everybody coming out of it, from below and ahead.
function carrier(me) {
  const h = me.yaw, s = Math.sin(h), c = Math.cos(h);
  SHOT.off.set(9 * s + 5 * c, -3.2, -9 * c + 5 * s);
  SHOT.look.set(-6 * s, 4.5, 6 * c);
  fall.set(s, -0.25, -c).normalize();
  SHOT.fov = 84;
  SHOT.rate = 4;
}

function falling(me, dt) {
  if (me.why === 'drop' && L.t < DROP_T) { carrier(me); return; }
  const ch = !!me.chute;
  const vy = me.vel.y;
  let y = clamp(0.006 * vy - (ch ? 0.1 : 0.2), -0.75, 0.2);
  if (me.t < 4 && y < -0.3) y = -0.3;
  _w.set(Math.sin(me.yaw), y, -Math.cos(me.yaw)).normalize();
  const c = live(me.cand) ? me.cand : null;
  if (c) {
    _v.subVectors(c.pos, me.pos);
    if (_v.lengthSq() > 1e-6) {
      _w.add(_v.normalize());
      if (_w.lengthSq() > 1e-6) _w.normalize(); else _w.copy(_v);
    }
  }
  fall.lerp(_w, ease(4.5, dt));
  if (fall.lengthSq() > 1e-9) fall.normalize(); else fall.copy(_w);
  SHOT.off.copy(fall).multiplyScalar(ch ? -13 : -5.6);
  SHOT.off.y += ch ? 5 : 2.3;
  SHOT.look.copy(fall).multiplyScalar(40);
  if (ch) SHOT.look.y += 4;
  const left = FROM_JET(me);
  SHOT.fov = ch ? 66 : left && me.t < 0.9 ? 100 : clamp(80 - 0.12 * (vy + 40), 78, 92);
  SHOT.rate = me.why === 'drop' && L.t < 2.6 ? 4 : left && me.t < 0.5 ? 2.6 : 9;
  SHOT.tilt = -0.14 * (Number(me.lean) || 0);
  // The wind tears at a body in free fall, hardest in the tumble after leaving a jet.
  const rip = left && me.t < 1.3;
  SHOT.wind = ch ? 0 : clamp(-vy / 150, 0, 1) * 0.3 + (rip ? 0.5 : 0);
}

function reel(me, dt) {
  const p = me.host;
  if (live(p)) {
    _v.subVectors(p.pos, me.pos);
    if (_v.lengthSq() > NEAR2) {
      fall.lerp(_v.normalize(), ease(9, dt));
      if (fall.lengthSq() > 1e-9) fall.normalize(); else fall.copy(_v);
    }
  }
  SHOT.off.copy(fall).multiplyScalar(-5.2);
  SHOT.off.y += 1.9;
  SHOT.look.copy(fall).multiplyScalar(30);
  SHOT.fov = 92;
  SHOT.rate = 10;
}

// On a jet's back, on the jet's own axes: behind or in front, on the view's side.
function ride(me) {
  const p = me.host;
  const v = Number.isInteger(me.view) ? me.view : 0;
  const side = v % 2 ? 1 : -1;
  const pr = clamp(Number(me.prying) || 0, 0, 1);
  const f = p.f, r = p.r, u = p.u;
  const o = SHOT.off, l = SHOT.look;
  if (me.fin) {
    // Both of them in the middle of the picture while the player chooses.
    o.copy(f).multiplyScalar(5.6).addScaledVector(r, 4.6 * side).addScaledVector(u, 1.9);
    l.copy(u).multiplyScalar(0.2);
    SHOT.fov = 58;
    SHOT.rate = 60;
  } else {
    if (v < 2) {
      o.copy(f).multiplyScalar(-7.2).addScaledVector(r, 3.4 * side).addScaledVector(u, 3.2);
      l.copy(f).multiplyScalar(14);
    } else {
      o.copy(f).multiplyScalar(9.5 - 3 * pr).addScaledVector(r, (7 - 2 * pr) * side).addScaledVector(u, 2.8);
      l.copy(f).multiplyScalar(2);
    }
    SHOT.fov = 74 - 14 * pr;
    SHOT.rate = 7;
  }
  const b = me.buck;
  SHOT.tilt = b && b.on && b.t > BUCK[0] ? 0.24 * b.d : 0.05 * side;
}

function missile(me, m) {
  const cp = Math.cos(m.pit);
  _w.set(Math.sin(m.yaw) * cp, Math.sin(m.pit), -Math.cos(m.yaw) * cp);
  SHOT.off.copy(_w).multiplyScalar(-7.5);
  SHOT.off.y += 2.1;
  SHOT.look.copy(_w).multiplyScalar(50);
  SHOT.fov = 94;
  SHOT.rate = 11;
  SHOT.tilt = 0.35 * (Number(m.rx) || 0);
}

const angles = (m) => Number.isFinite(m.yaw) && Number.isFinite(m.pit);

// Fills SHOT for this frame; false while the player flies a jet and the match is on
// (the jet's own camera then).
export function shot(me, dt) {
  const over = !me.alive || !!L.over || S.mode === 'over';
  if (!over && me.ph === 'fly' && me.plane) { was = 'jet'; return false; }
  SHOT.fov = 66;
  SHOT.rate = 8;
  SHOT.tilt = 0;
  SHOT.wind = 0;
  SHOT.subj = me;
  SHOT.at.copy(me.pos);
  const m = over ? null : riding();
  const ph = me.ph;
  let kind;
  if (over) { end(me, dt); kind = 'orbit'; } else if (m && angles(m)) kind = 'missile';
  else if (ph === 'foot') kind = 'foot';
  else if (ph === 'ride' && live(me.host) && me.host.f) kind = 'ride';
  else if (ph === 'reel') kind = 'reel';
  else kind = 'fall';
  // Into a shot that steers by the fall direction from one that does not: it starts
  // along the present view.
  if ((kind === 'fall' || kind === 'reel') && was !== 'fall' && was !== 'reel') S.cam.getWorldDirection(fall);
  if (kind === 'missile') missile(me, m);
  else if (kind === 'foot') foot(me);
  else if (kind === 'ride') ride(me);
  else if (kind === 'reel') reel(me, dt);
  else if (kind === 'fall') falling(me, dt);
  SHOT.kind = kind;
  was = kind;
  return true;
}
