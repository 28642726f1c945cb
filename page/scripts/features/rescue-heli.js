// Angel Six, the rescue helicopter: where it comes from, how it flies to the pilot
// (holding off while enemies are about), sets down in a clearing, and climbs away
// with him aboard; its rotor wash, blade beat and lamps. Works on the rescue record
// it is given; every step allocates nothing.
import { Euler, Matrix4, Quaternion, Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, random } from '../core/math.js';
import { groundH } from '../render/world.js';
import { U } from '../render/gl.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';
import { helicopter, free, LAMPS } from '../things/models.js';
import { clearing } from './rescue-place.js';

export const FAR = 2600;        // where it comes from
export const CRUISE = 90;       // metres above the terrain on the way in
export const PICK = 700;        // a landing zone is chosen this close
export const FLARE_LZ = 28;     // a burning flare brings it this close to him
export const LZ = 95;
export const HOT = 1500;        // an enemy this close to him keeps it off
export const STOP = 1200;       // and it waits this far out
export const HOLD = 18;         // but no longer than this
export const READY_H = 3;
export const READY_D = 9;
const PRI = Object.freeze({ pri: 1 });
const HOT_CALL = Object.freeze({ pri: 1, key: 'hot', gap: 40 });
const WASH = Object.freeze({ life: 1.6, s0: 1.2, s1: 6, a: 0.5, alb: 0.92, drag: 1.6, grav: 0.6 });
const BEAT = 0.088;

export const SAY = Object.freeze({
  inbound: "Skarvel One, Angel Six. We're inbound, hang on.",
  flare: 'I see your flare. Coming in.',
  minute: 'One minute out. Keep your head down.',
  hot: 'Too hot to land. Clear those jets.',
  ready: 'Get in, get in!',
});

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const _goal = new Vector3(), _rel = new Vector3(), _lz = { x: 0, z: 0 };
const _m = new Matrix4(), _q = new Quaternion(), _e = new Euler(0, 0, 0, 'YXZ'), _one = new Vector3(1, 1, 1);
const _a = new Vector3();
let warned = false;

// Turns a by at most `most` toward b (angles in radians).
function turnTo(a, b, most) {
  let d = b - a;
  d -= 2 * Math.PI * Math.round(d / (2 * Math.PI));
  return a + clamp(d, -most, most);
}

// The helicopter record, 2600 m from (x, z) in a random direction, 90 m above the
// terrain there and facing him; its model when one can be had.
export function heliNew(x, z) {
  const a = 2 * Math.PI * random();
  const hx = x + FAR * Math.sin(a), hz = z - FAR * Math.cos(a);
  const H = {
    g: null, pos: new Vector3(hx, groundH(hx, hz) + CRUISE, hz), vel: new Vector3(), yaw: a + Math.PI,
    lz: null, zone: new Vector3(), ready: false, said: false, hotAt: -Infinity, t: 0, beat: 0, pitch: 0, roll: 0, sp: 0,
  };
  try {
    H.g = helicopter(S.env || null);
    if (S.scene) S.scene.add(H.g);
  } catch (err) {
    if (!warned) { warned = true; console.error('rescue: no helicopter model:', err); }
    H.g = null;
  }
  call('Angel Six', SAY.inbound, PRI);
  pose(H);
  return H;
}

export function heliFree(H) {
  if (!H || !H.g) return;
  const g = H.g;
  H.g = null;
  try { free(g); } catch (err) { console.error(err); }
}

// Whether an enemy in the air is within r of him.
function enemyNear(p, r) {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (!q.foe || !q.alive || q.gone || q.gs || q.away) continue;
    if (q.pos.distanceToSquared(p) < r * r) return true;
  }
  return false;
}

// One step of the helicopter for the record R (its pilot at R.pos, R.lit seconds of
// flare light left, R.ph "aboard" once he is in, R.t the phase clock).
export function heliStep(R, dt) {
  const H = R.heli;
  H.t += dt;
  // Rotors and crew.
  if (H.g && typeof H.g.userData.spin === 'function') H.g.userData.spin(dt, H.t);
  const aboard = R.ph === 'aboard';
  const hx = H.pos.x - R.pos.x, hz = H.pos.z - R.pos.z;
  // A landing zone once near.
  if (!aboard && !H.lz && hx * hx + hz * hz < PICK * PICK) {
    const lit = R.lit > 0;
    clearing(R.pos.x, R.pos.z, lit ? FLARE_LZ : LZ, false, _lz);
    H.lz = H.zone.set(_lz.x, groundH(_lz.x, _lz.z), _lz.z);
    call('Angel Six', lit ? SAY.flare : SAY.minute, PRI);
  }
  // Its goal and what it wants there.
  if (H.lz) _goal.copy(H.lz); else _goal.copy(R.pos);
  const gx = _goal.x - H.pos.x, gz = _goal.z - H.pos.z;
  const d = Math.hypot(gx, gz);
  let ground = groundH(H.pos.x, H.pos.z);
  if (d > 200) ground = Math.max(ground, groundH(H.pos.x + 3 * H.vel.x, H.pos.z + 3 * H.vel.z));
  let speed, height;
  if (aboard) {
    speed = 0;
    height = ground + 4 + 5 * R.t * R.t;
  } else {
    speed = clamp(0.32 * d, 0, 78);
    height = ground + clamp(0.3 * d, 0, 70) + (d < 8 ? 1.8 : 14);
    // Hot: enemies about him and no zone yet; it waits out of reach, for a while.
    if (!H.lz && R.wait < HOLD && enemyNear(R.pos, HOT)) {
      R.wait += dt;
      if (d < STOP) speed = 0;
      // Asked again only once the radio would take it, so a held-off step makes nothing.
      if (H.t - H.hotAt >= HOT_CALL.gap) { H.hotAt = H.t; call('Angel Six', SAY.hot, HOT_CALL); }
    }
  }
  // Flying there.
  const k = ease(1.1, dt);
  const ux = d > 1e-6 ? gx / d : 0, uz = d > 1e-6 ? gz / d : 0;
  const was = Math.hypot(H.vel.x, H.vel.z);
  H.vel.x += (ux * speed - H.vel.x) * k;
  H.vel.z += (uz * speed - H.vel.z) * k;
  const y0 = H.pos.y;
  H.pos.x += H.vel.x * dt;
  H.pos.z += H.vel.z * dt;
  H.pos.y += (height - H.pos.y) * ease(0.9, dt);
  const floor = groundH(H.pos.x, H.pos.z) + 1.8;
  if (H.pos.y < floor) H.pos.y = floor;
  H.vel.y = dt > 0 ? (H.pos.y - y0) / dt : 0;
  const now = Math.hypot(H.vel.x, H.vel.z);
  H.sp = now;
  if (d > 14 && now > 0.5) H.yaw = turnTo(H.yaw, Math.atan2(H.vel.x, -H.vel.z), 1.5 * dt);
  let pitch = -0.0035 * now;
  if (d < 260 && now < was) pitch += 0.13;
  H.pitch = clamp(pitch, -0.3, 0.2);
  H.roll = 0.02 * Math.sin(0.9 * H.t);
  pose(H);
  // Rotor wash and the beat of the blades.
  const above = H.pos.y - groundH(H.pos.x, H.pos.z);
  const P = S.parts;
  if (above < 22 && P && typeof P.add === 'function') {
    const gy = groundH(H.pos.x, H.pos.z) + 0.5;
    for (let i = 0; i < 3; i++) {
      const a = 2 * Math.PI * random();
      const cx = Math.cos(a), sz = Math.sin(a);
      P.add(H.pos.x + 6 * cx, gy, H.pos.z + 6 * sz, 17 * cx, 1.5, 17 * sz, WASH);
    }
  }
  H.beat -= dt;
  if (H.beat <= 0) {
    H.beat += BEAT;
    if (H.beat <= 0) H.beat = BEAT;
    const c = S.cam && S.cam.position;
    const dc = c ? H.pos.distanceTo(c) : 0;
    sfx.chop(clamp(1 - dc / 1400, 0, 1));
  }
  // Set down beside him.
  if (!aboard && above < READY_H && d < READY_D) {
    H.ready = true;
    if (!H.said) { H.said = true; call('Angel Six', SAY.ready, PRI); }
  }
}

// The model where the record says.
function pose(H) {
  const g = H.g;
  if (!g) return;
  g.position.copy(H.pos);
  g.rotation.set(H.pitch, -H.yaw, H.roll, 'YXZ');
  g.updateMatrixWorld();
}

// The seat inside where the picked-up pilot rides, in the world, into out.
export function seatOf(H, out) {
  _e.set(H.pitch, -H.yaw, H.roll, 'YXZ');
  _q.setFromEuler(_e);
  return out.set(-0.35, -1.52, 0.28).applyQuaternion(_q).add(H.pos);
}

// The lamps as short upright streaks: steady ones dim, the beacons in short flashes.
export function heliLamps(H, trc) {
  if (!H || !trc || typeof trc.put !== 'function') return;
  const n = fin(U.uNight.value) ? clamp(U.uNight.value, 0, 1) : 0;
  const dim = 1 - 0.5 * n;
  const on = (H.t % 1.1) < 0.12;
  _e.set(H.pitch, -H.yaw, H.roll, 'YXZ');
  _m.compose(H.pos, _q.setFromEuler(_e), _one);
  for (let i = 0; i < LAMPS.length; i++) {
    const [x, y, z, c, flashing] = LAMPS[i];
    if (flashing && !on) continue;
    const w = flashing ? 0.14 : 0.06, k = (flashing ? 60 : 9) * dim;
    _a.set(x, y, z).applyMatrix4(_m);
    trc.put(_a.x, _a.y, _a.z, _a.x, _a.y + 1.4 * w, _a.z, w, c[0] * k, c[1] * k, c[2] * k);
  }
}

// A world shift: the helicopter and its landing zone, each once.
export function heliShift(H, x, z) {
  if (!H) return;
  H.pos.x -= x; H.pos.z -= z;
  if (H.lz) { H.lz.x -= x; H.lz.z -= z; }
  pose(H);
}

// Where it is relative to the listener, for sounds placed in the world.
export function heard(p) {
  const c = S.cam && S.cam.position;
  return c ? _rel.subVectors(p, c) : _rel.set(0, 0, 0);
}

export const LINES = Object.freeze([
  { voice: 'Angel Six', pack: 'rescue', words: [SAY.inbound, SAY.flare, SAY.minute, SAY.ready] },
  { voice: 'Angel Six', pack: 'rescue', twice: true, words: [SAY.hot] },
]);
