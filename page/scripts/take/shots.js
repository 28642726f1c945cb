// One Take's shots: for what the player is doing (flying, in the air, on the cable,
// riding, climbing in, cut) and after the run, what the camera is about and where it
// and its look point would stand, with the lens, the easing rate and the tilt.
// `take/cam` eases toward it and places the camera. Nothing here allocates: the shot
// is one reused record, the eased directions live here.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { ease } from '../core/math.js';
import { K } from './run.js';
import { spot } from './route.js';

// kind: the situation ('fly', 'leap', 'reel', 'ride', 'take', 'wipe', 'over');
// subj: what it is about; at: its place; off, look: the camera and its look point
// from there; wind: extra shake.
export const SHOT = {
  kind: '', subj: null, at: new Vector3(), off: new Vector3(), look: new Vector3(),
  fov: 66, rate: 9, tilt: 0, wind: 0,
};

// Wider jets are filmed from farther away.
export const bigOf = (p) => {
  const half = p && p.craft && p.craft.size ? p.craft.size.span / 2 : 7.4;
  return Math.max(1, (Number(half) || 7.4) / 7.4);
};

// The shot's eased view direction, and the orbit's angle (on a record: updated in
// place, where a module variable would box a fresh number every frame).
const dir = new Vector3(0, 0, -1);
const O = { orbit: 0, circling: false };
let was = '';

const A = spot();
const _w = new Vector3();
const _v = new Vector3();
const _r = new Vector3();

// A pack entry or a plane: the plane, when it has a place.
const jetOf = (x) => (x && x.p && x.p.pos ? x.p : x && x.pos ? x : null);
const flies = (p) => !!p && p.alive !== false && !p.gone;

// The situation: the phase, with a body and a ridden jet where it needs them.
function situation(me) {
  const ph = K.ph;
  if (ph === 'wipe') return 'wipe';
  if (ph === 'fly' || !K.B || !K.B.pos) return 'fly';
  if ((ph === 'ride' || ph === 'take') && !flies(jetOf(K.on_))) return 'leap';
  if (ph === 'reel' && !jetOf(K.on_)) return 'leap';
  return ph === 'reel' || ph === 'ride' || ph === 'take' ? ph : 'leap';
}

// The horizontal right of direction d (world right when d is vertical).
function rightOf(d, out) {
  out.set(-d.z, 0, d.x);
  if (out.lengthSq() < 1e-9) out.set(1, 0, 0); else out.normalize();
  return out;
}

function steer(to, k, dt) {
  if (!(to.lengthSq() > 1e-9)) return;
  dir.lerp(to, ease(k, dt));
  if (dir.lengthSq() > 1e-9) dir.normalize(); else dir.copy(to);
}

function over(me, dt) {
  // A new circle starts from where the camera is.
  if (!O.circling) {
    const c = S.cam.position;
    O.orbit = Math.atan2(c.x - SHOT.at.x, c.z - SHOT.at.z);
    O.circling = true;
  }
  O.orbit += 0.16 * dt;
  const a = O.orbit, big = bigOf(me), s = Math.sin(a), c = Math.cos(a);
  SHOT.off.set(25 * big * s, 5 + 3 * Math.sin(0.7 * a), 25 * big * c);
  SHOT.look.set(-5 * c, 0, 5 * s);
  SHOT.rate = 1.6;
  SHOT.fov = 46;
}

function flying(me, dt) {
  _w.copy(me.vel);
  if (!(_w.lengthSq() > 1e-6)) _w.copy(me.f);
  _w.normalize();
  steer(_w, 6, dt);
  const big = bigOf(me);
  const burn = Number(me.burn) || 0, brake = Number(me.brakeT) || 0;
  const slow = K.slow ? 0.72 : 1, skim = !!K.skim;
  const back = (20 + 4 * burn - 3 * brake) * big * slow;
  const up = (7.4 - (skim ? 2.6 : 0)) * big * slow;
  SHOT.off.copy(dir).multiplyScalar(-back);
  SHOT.off.y += up;
  SHOT.look.copy(dir).multiplyScalar(70);
  SHOT.look.y += 3.5;
  SHOT.fov = 68 + 13 * burn + (skim ? 4 : 0) - (K.slow ? 13 : 0);
  // The picture leans with the jet's bank (a turn about the view axis, as the bank is
  // about the jet's), but not with a roll.
  SHOT.tilt = K.roll ? 0 : -0.3 * (Number(K.lean) || 0);
  SHOT.rate = 16;
  SHOT.wind = (skim ? 0.0022 : 0) + 0.0012 * burn;
}

function air(dt) {
  const R = K.R, B = K.B;
  if (R && typeof R.at === 'function') {
    const a = R.at((Number(K.s) || 0) + 120, B.pos, A);
    _w.copy(a.d);
  } else _w.copy(dir);
  const c = jetOf(K.cand);
  if (c) {
    _v.subVectors(c.pos, B.pos);
    if (_v.lengthSq() > 1e-6) _w.lerp(_v.normalize(), 0.55);
  } else _w.y -= 0.16;
  if (_w.lengthSq() > 1e-9) _w.normalize();
  steer(_w, 4.5, dt);
  rightOf(dir, _r);
  SHOT.off.copy(dir).multiplyScalar(-5.4).addScaledVector(_r, 1.9);
  SHOT.off.y += 2.4;
  SHOT.look.copy(dir).multiplyScalar(40);
  SHOT.fov = 80;
  SHOT.tilt = -0.12 * (Number(S.sx) || 0);
  SHOT.rate = 8;
}

function cable(dt) {
  const p = jetOf(K.on_);
  _v.subVectors(p.pos, K.B.pos);
  // Close to the jet the line to it would whip round.
  if (_v.lengthSq() > 6.3 * 6.3) steer(_v.normalize(), 9, dt);
  rightOf(dir, _r);
  SHOT.off.copy(dir).multiplyScalar(-5).addScaledVector(_r, 1.8);
  SHOT.off.y += 2;
  SHOT.look.copy(dir).multiplyScalar(30);
  SHOT.fov = 92;
  SHOT.rate = 10;
}

// On the jet's back, along its direction (world up, so a bank does not swing the
// camera under it): behind it swaying, or ahead beside the cockpit.
function ride(climbing) {
  const p = jetOf(K.on_);
  const f = p.f;
  rightOf(f, _r);
  if (climbing) {
    SHOT.off.copy(f).multiplyScalar(6.5).addScaledVector(_r, 5.5);
    SHOT.off.y += 2.6;
    SHOT.look.copy(f).multiplyScalar(-2);
    SHOT.fov = 62;
  } else {
    SHOT.off.copy(f).multiplyScalar(-7.5).addScaledVector(_r, 3.6 * Math.cos(0.8 * (Number(K.t) || 0)));
    SHOT.off.y += 3.4;
    SHOT.look.copy(f).multiplyScalar(16);
    SHOT.fov = 76;
  }
  dir.copy(f);
  SHOT.rate = 7;
  SHOT.tilt = 0.08;
}

function cut() {
  // Staying where it was, looking just above the point.
  SHOT.off.subVectors(S.cam.position, SHOT.at);
  SHOT.look.set(0, 4, 0);
  SHOT.fov = 58;
  SHOT.rate = 0.6;
}

const point = (p) => !!p && Number.isFinite(p.x) && Number.isFinite(p.y) && Number.isFinite(p.z);

// Fills SHOT for this frame; false when there is nothing to film.
export function shot(me, dt) {
  if (!me || !me.pos || !S.cam) return false;
  const kind = situation(me);
  SHOT.fov = 66;
  SHOT.tilt = 0;
  SHOT.rate = 9;
  SHOT.wind = 0;
  const subj = kind === 'wipe' ? (point(K.wipeAt) ? K.wipeAt : me.pos) : kind === 'fly' ? me.pos : K.B.pos;
  SHOT.subj = subj;
  SHOT.at.copy(subj);
  // Into a shot steered by the direction: flying starts along the jet's path, the
  // body's shots along the present view when they do not follow another of them.
  if (kind !== was) {
    if (kind === 'fly') {
      _w.copy(me.vel);
      if (!(_w.lengthSq() > 1e-6)) _w.copy(me.f);
      if (_w.lengthSq() > 1e-9) dir.copy(_w).normalize();
    } else if ((kind === 'leap' || kind === 'reel') && was !== 'fly' && was !== 'leap' && was !== 'reel') {
      S.cam.getWorldDirection(dir);
    }
  }
  if (S.mode === 'over') over(me, dt);
  else {
    O.circling = false;
    if (kind === 'wipe') cut();
    else if (kind === 'fly') flying(me, dt);
    else if (kind === 'leap') air(dt);
    else if (kind === 'reel') cable(dt);
    else ride(kind === 'take');
  }
  SHOT.kind = kind;
  was = kind;
  return true;
}
