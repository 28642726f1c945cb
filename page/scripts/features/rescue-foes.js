// Enemies and the pilot on foot: the nearest free enemies go for him once he has been
// down a while, and while he is seen they fly shallow strafing runs over him. Each
// runner keeps its pass in its own `ai` record; nothing here allocates.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { groundH } from '../render/world.js';
import { shootFrom } from '../sim/weapons.js';
import { sfx } from '../audio/audio.js';
import { heard } from './rescue-heli.js';

export const AFTER = 5;          // seconds on the ground before they come
export const SEEN = 0.6;         // strafing once he is seen this well
export const TURN_IN = 2500;
export const PULL_OFF = 460;
export const HIGH = 1600;        // farther out they aim above him
export const RANGE = 1350;
export const POINTED = 0.985;
export const EVERY = 0.04;       // a round this often
export const DAMAGE = 8;
export const SPREAD = 0.011;
export const RUN_SPEED = 190;

// The chosen hunters, nearest first (at most two); refilled once a second.
export const hunt = [null, null];
let huntT = 0;

const free = (p) => p.foe && p.alive && !p.gone && !p.gs && !p.away && !p.remote && !(p.ai && p.ai.duty);

export function clearHunt() {
  hunt[0] = hunt[1] = null;
  huntT = 0;
}

// Picks the nearest one (easy) or two free enemies to go for the pilot at `at`.
export function chooseHunters(at, dt) {
  huntT -= dt;
  if (huntT > 0 && (!hunt[0] || free(hunt[0])) && (!hunt[1] || free(hunt[1]))) return;
  huntT = 1;
  const n = S.diff === 0 ? 1 : 2;
  hunt[0] = hunt[1] = null;
  let d0 = Infinity, d1 = Infinity;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!free(p)) continue;
    const d = p.pos.distanceToSquared(at);
    if (d < d0) { hunt[1] = hunt[0]; d1 = d0; hunt[0] = p; d0 = d; } else if (d < d1) { hunt[1] = p; d1 = d; }
  }
  if (n < 2) hunt[1] = null;
}

export const hunting = (p) => p !== null && (p === hunt[0] || p === hunt[1]);

const _aim = new Vector3(), _dir = new Vector3(), _nose = new Vector3();

// One step of a strafing run by p at the pilot standing at `at`.
export function strafe(p, at, dt) {
  const A = p.ai;
  const d = p.pos.distanceTo(at);
  if (A.run === undefined || d > TURN_IN) A.run = true;
  if (d < PULL_OFF) A.run = false;
  if (!(A.rt > 0)) A.rt = 0;
  A.rt -= dt;
  if (A.run) {
    _aim.copy(at);
    _aim.y += d > HIGH ? 330 : 4;
    _dir.subVectors(_aim, p.pos);
    p.tvo = RUN_SPEED;
    p.steer(dt, _dir, 0.55, false, false);
    _dir.subVectors(at, p.pos);
    const l = _dir.length();
    if (d < RANGE && l > 1e-6 && _dir.dot(p.f) / l > POINTED) {
      while (A.rt <= 0) {
        A.rt += EVERY;
        _nose.copy(p.pos).addScaledVector(p.f, 9);
        _dir.subVectors(at, _nose);
        shootFrom(_nose, _dir, p, DAMAGE, SPREAD);
      }
      if (!(S.time - S.foeGunT < 0.16)) { S.foeGunT = S.time; sfx.foeGun(heard(p.pos)); }
    } else if (A.rt < 0) A.rt = 0;
    return;
  }
  // Pulling off: climbing out along its heading, clear of the terrain.
  _dir.set(p.f.x, 0, p.f.z);
  if (_dir.lengthSq() < 1e-9) _dir.set(0, 0, -1);
  _dir.normalize();
  _dir.y = p.pos.y < groundH(p.pos.x, p.pos.z) + 260 ? 1 : 0.35;
  p.steer(dt, _dir, 0.7, true, false);
  if (A.rt < 0) A.rt = 0;
}
