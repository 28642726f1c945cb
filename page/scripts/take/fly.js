// The player's flying in One Take: the valley steers. With no hands the jet follows
// the day's route and its height profile; the stick moves it off that line as far as
// the walls allow, the ground never takes it unless the player flies into a cliff,
// and the nose swings onto whatever the player shoots at. Jets are placed directly
// with `pose`, not flown by the flight model. `stick`, `pose` and `fly` allocate
// nothing.
import { Quaternion, Vector3 } from 'three';
import { S, key, hit } from '../core/state.js';
import { clamp, ease } from '../core/math.js';
import { groundH } from '../render/world.js';
import { pad } from '../ui/pad.js';
import { sfx } from '../audio/audio.js';
import { feel } from '../sim/air.js';
import { leadPoint, fireMissile } from '../sim/weapons.js';
import { HELD } from '../arms/rack.js';
import { up } from '../sim/plane.js';
import { K } from './run.js';
import { spot } from './route.js';
import { stunt } from './stunts.js';

const TAU = 2 * Math.PI;
const AHEAD = Object.freeze([0.12, 0.25, 0.42, 0.62, 0.85, 1.1]);
const NO_SEEK = Object.freeze(['none', 'laser', 'command']);

const A = spot(), Bp = spot();
const _v = new Vector3();
const _w = new Vector3();
const _lp = new Vector3();
const _axis = new Vector3();
const ROLL = { t: 0, d: 1 };

// Brought into −π..π.
export const wrapPi = (a) => a - TAU * Math.round(a / TAU);
export const headingOf = (d) => Math.atan2(d.x, -d.z);
const on = (a, b) => !!(key[a] || key[b]);
const smooth = (t) => (t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t));

// The steering keys and the pad into S.sx and S.sy (positive pulls the nose up).
export function stick(dt) {
  const rx = (on('ArrowRight', 'KeyD') ? 1 : 0) - (on('ArrowLeft', 'KeyA') ? 1 : 0);
  let ry = (on('ArrowDown', 'KeyS') ? 1 : 0) - (on('ArrowUp', 'KeyW') ? 1 : 0);
  if (S.invert) ry = -ry;
  const keyX = on('ArrowRight', 'KeyD') || on('ArrowLeft', 'KeyA');
  const keyY = on('ArrowDown', 'KeyS') || on('ArrowUp', 'KeyW');
  const px = pad.on && !keyX ? clamp(Number(pad.x) || 0, -1, 1) : rx;
  let py = pad.on && !keyY ? clamp(Number(pad.y) || 0, -1, 1) : ry;
  if (pad.on && !keyY && S.invert) py = -py;
  S.sx += (px - S.sx) * ease(keyX ? 9 : 12, dt);
  S.sy += (py - S.sy) * ease(keyY ? 7 : 11, dt);
}

// Sets the plane's orientation, speed and velocity; its load, angle of attack and
// control surfaces follow the change since the last pose.
export function pose(p, psi, th, bank, sp, dt) {
  const q = p.q;
  q.setFromAxisAngle(_v.set(0, 1, 0), -psi);
  q.multiply(rot(1, 0, 0, th));
  q.multiply(rot(0, 0, 1, -bank));
  p.axes();
  const ct = Math.cos(th);
  p.sp = sp;
  p.vel.set(sp * Math.sin(psi) * ct, sp * Math.sin(th), -sp * Math.cos(psi) * ct);
  const had = Number.isFinite(p.psi) && Number.isFinite(p.th) && Number.isFinite(p.bk);
  const dp = had ? wrapPi(psi - p.psi) : 0, dth = had ? th - p.th : 0, db = had ? bank - p.bk : 0;
  const w = dt > 0 ? Math.sqrt(dp * dp + dth * dth) / dt : 0;
  p.g += (clamp(1 + w * sp / 16, 0, 8.5) - p.g) * ease(5, dt);
  p.aoa += (0.02 + 0.09 * w - p.aoa) * ease(6, dt);
  if (p.sf) {
    p.sf.el = dt > 0 ? clamp(dth / dt / -3, -0.3, 0.3) : 0;
    p.sf.rl = dt > 0 ? clamp(0.1 * db / dt, -0.35, 0.35) : 0;
    p.sf.yw = 0;
  }
  p.psi = psi; p.th = th; p.bk = bank;
}

const _qq = new Quaternion();
function rot(x, y, z, a) { return _qq.setFromAxisAngle(_w.set(x, y, z), a); }

// Points the plane along the route at K.s and clears the steering (keeping the plane's
// own heading and slope with `keep`).
export function reset(p, keep = false) {
  K.rate = 0; K.lean = 0; K.aim = 0; K.roll = null;
  S.sx = 0; S.sy = 0;
  if (!p || !K.R) return;
  const a = K.R.at(K.s, p.pos, A);
  const psi = keep && Number.isFinite(p.psi) ? p.psi : headingOf(a.d);
  const th = keep && Number.isFinite(p.th) ? p.th : 0;
  p.psi = psi; p.th = th; p.bk = 0;
  pose(p, psi, th, 0, Number.isFinite(p.sp) ? p.sp : 278, 0);
}

// The target: the enemy nearest the velocity's line, the present one and the gold
// jet favoured.
export function choose(me) {
  let best = null, bs = Infinity;
  const list = K.pack;
  const vl = me.vel.length() || 1;
  for (let i = 0; i < list.length; i++) {
    const e = list[i], p = e.p;
    if (!p.foe || !up(p) || e.role === 'husk' || p === me) continue;
    _v.subVectors(p.pos, me.pos);
    const d = _v.length();
    if (d > 1900 || d <= 12) continue;
    const ang = Math.acos(clamp(_v.dot(me.vel) / (d * vl), -1, 1));
    if (ang > 0.42) continue;
    const s = 900 * ang + 0.5 * d - (p === S.target ? 90 : 0) - (e.role === 'gold' ? 60 : 0);
    if (s < bs) { bs = s; best = p; }
  }
  return best;
}

// One step of the player's jet; false when it ran into a wall.
export function fly(dt, hands) {
  const me = S.me, R = K.R;
  if (!me || !R) return true;
  const hx = hands ? S.sx : 0, hy = hands ? S.sy : 0;
  const burn = !!hands && on('ShiftLeft', 'ShiftRight');
  const brake = !!hands && on('KeyQ', 'KeyB');
  const k = K.slow ? 1.5 : 1;
  // 2.
  me.burn += ((burn ? 1 : 0) - me.burn) * ease(4, dt);
  me.brakeT += ((brake ? 1 : 0) - me.brakeT) * ease(5, dt);
  me.thr += ((brake ? 0.25 : burn ? 1 : 0.8) - me.thr) * ease(2, dt);
  let sp = Number.isFinite(me.sp) ? me.sp : 278;
  sp += ((burn ? 352 : brake ? 205 : 278) - sp) * ease(burn || brake ? 1.5 : 1.1, dt);
  // 3.
  K.s = R.find(me.pos, K.s);
  const a = R.at(K.s, me.pos, A);
  const b = R.at(K.s + 1.15 * sp, me.pos, Bp);
  K.lat = (me.pos.x - a.p.x) * a.r.x + (me.pos.z - a.p.z) * a.r.z;
  // 4. Left and right.
  const lat = K.lat;
  const room = Math.max(110, lat >= 0 ? a.right : a.left) + 40;
  const out = Math.abs(lat) - room;
  const bh = headingOf(b.d);
  let want = bh + 0.62 * hx - clamp(lat / 900, -0.22, 0.22) * (1 - Math.min(1, 1.6 * Math.abs(hx)));
  if (out > 0) {
    const back = bh - (lat > 0 ? 0.5 : -0.5);
    want += wrapPi(back - want) * Math.min(1, out / 90);
  }
  let psi = Number.isFinite(me.psi) ? me.psi : bh;
  K.rate += (clamp(3.4 * wrapPi(want - psi), -1.25, 1.25) - K.rate) * ease(8 * k, dt);
  psi += K.rate * dt * k;
  K.lean += (clamp(1.15 * K.rate + 0.5 * hx, -1.35, 1.35) - K.lean) * ease(9 * k, dt);
  let bank = K.lean;
  // 5. The snap roll.
  const r = K.roll;
  if (r) {
    r.t += dt * k;
    const f = Math.min(1, r.t / 0.55);
    bank += r.d * TAU * smooth(f);
    const side = r.d * 150 * Math.sin(Math.PI * f) * dt;
    me.pos.x += a.r.x * side;
    me.pos.z += a.r.z * side;
    if (r.t >= 0.55) K.roll = null;
  }
  // 6. Up and down.
  const h = me.pos.y - a.p.y;
  let wish = Math.atan2(b.p.y - a.p.y, 1.15 * sp) + 0.6 * hy;
  if (hy < 0.2 && h > 130) wish -= clamp((h - 130) / 600, 0, 0.4);
  if (h > 380) wish = Math.min(wish, (420 - h) / 260);
  if (Math.abs(hy) < 0.2 && h < 55) wish += clamp((55 - h) / 260, 0, 0.16);
  // 7. Never into the snow, but very close.
  const sx = Math.sin(psi), sz = -Math.cos(psi);
  let need = -9;
  for (let i = 0; i < AHEAD.length; i++) {
    const t = AHEAD[i], d = sp * t;
    const g = groundH(me.pos.x + sx * d, me.pos.z + sz * d);
    const n = Math.atan2(g + 11 + 5 * t - me.pos.y, d);
    if (n > need) need = n;
  }
  const ground = need > wish;
  if (ground) wish = Math.min(need, 1.15);
  // 8.
  let th = Number.isFinite(me.th) ? me.th : 0;
  th += (wish - th) * ease((ground ? 11 : 5) * k, dt);
  pose(me, psi, th, bank, sp, dt);
  me.pos.addScaledVector(me.vel, dt);
  if (S.mode === 'play') feel(me, dt);
  // 9.
  const gh = groundH(me.pos.x, me.pos.z);
  K.agl = me.pos.y - gh;
  K.wall = need > 1.05 && K.agl < 45;
  if (K.agl < 5) {
    if (need > 0.95) return false;
    me.pos.y = gh + 5;
    K.agl = 5;
    if (S.shake < 0.5) S.shake = 0.5;
  }
  // 10.
  if (hands) guns(me, dt, hx);
  return true;
}

function guns(me, dt, hx) {
  const T = choose(me);
  S.target = T;
  const space = !!key.Space;
  const r = me.arms;
  // 1. The nose swings onto the target.
  let ang = 0;
  if (T) {
    leadPoint(me, T, _lp);
    _v.subVectors(_lp, me.pos);
    const l = _v.length();
    if (l > 1e-6) _v.multiplyScalar(1 / l); else _v.copy(me.f);
    ang = Math.acos(clamp(me.f.dot(_v), -1, 1));
  }
  if (T && ang < 0.4) K.aim += ((space ? 1 : 0.25) - K.aim) * ease(space ? 16 : 6, dt);
  else K.aim += (0 - K.aim) * ease(6, dt);
  if (T && K.aim > 0.02 && ang > 1e-6) {
    _axis.crossVectors(me.f, _v);
    const al = _axis.length();
    if (al > 1e-9) {
      _axis.multiplyScalar(1 / al);
      me.q.premultiply(_qq.setFromAxisAngle(_axis, K.aim * Math.min(ang, 0.36)));
      me.q.normalize();
      me.axes();
    }
  }
  // 2. A gun that never runs out, jams or overheats.
  const gun = r ? r.gun : null;
  if (gun) {
    gun.left = gun.max;
    gun.jam = false;
    if (gun.heat > 0.5) gun.heat = 0.5;
    if (space) r.fire('gun', T, dt);
  }
  me.gun = space && !!gun && gun.arm.kind !== 'rail';
  // 3. Missiles come back by themselves.
  if (K.msl < 3) {
    K.mslT += dt;
    if (K.mslT >= 2.6) { K.msl++; K.mslT = 0; }
  } else K.mslT = 0;
  const g = r ? r.guided || r.main : null;
  if (g && !HELD.includes(g.arm.kind)) g.left = g.max;
  // 4.
  K.lockOn = T && T.pos.distanceTo(me.pos) > 60 ? T : null;
  // 5.
  if (hit.KeyF || hit.Enter) {
    if (K.msl >= 1 && T) {
      K.msl--;
      const type = g && g.arm.seek ? (typeof g.arm.seek.type === 'string' ? g.arm.seek.type : 'fn') : 'none';
      const m = g && !NO_SEEK.includes(type) ? r.release(g, T, 0) : null;
      if (!m) fireMissile(me, T, 'heat');
      if (S.shake < 0.3) S.shake = 0.3;
    } else sfx.ratchet();
  }
  // 6. The snap roll shakes off what is coming.
  if ((hit.KeyZ || hit.PadMove || hit.KeyE) && !K.roll) {
    ROLL.t = 0;
    ROLL.d = Math.abs(hx) > 0.15 ? Math.sign(hx) : K.lat > 0 ? -1 : 1;
    K.roll = ROLL;
    const list = S.msls;
    for (let i = 0; i < list.length; i++) {
      const m = list[i];
      if (m && m.tgt === me && m.pos && m.pos.distanceToSquared(me.pos) < 810000) {
        m.tgt = null;
        stunt('dodge');
      }
    }
  }
}
