// A wingman's trip away from the fight: home to a base, a holding circle while the
// runway is busy, the gate and the line-up, the rail down the glide path, the roll-out,
// taxiing in, service on its stand, taxiing out, the take-off and the climb-out.
// `flyTrip` and `busy` run every step for every jet on a trip: they allocate nothing.
import { Quaternion, Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, lerp, random, rnd, X, Y, Z } from '../core/math.js';
import { FLIGHT } from '../aircraft/laws.js';
import { nearest, local, world, HB, HL, TD, SLOPE } from '../world/base.js';
import { avoid, gearH } from '../sim/player.js';
import { chooseTarget } from '../sim/ai.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';
import { bend, facing, spot, taxiSpeed, wayIn, wayOut } from './wingmen-taxi.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const pos0 = (v, d) => (fin(v) && v > 0 ? v : d);
const TAU = Math.PI * 2;
const wrapPi = (a) => a - TAU * Math.floor((a + Math.PI) / TAU);

// Distances of the way home, metres.
export const FAR = 9000;          // beyond: straight to the touchdown point
export const GATE = 4600;         // the gate before the touchdown point
export const GATE_WIDE = 7400;    // after a missed line-up
const GATE_UP = 90;               // above the glide path at the gate
const LINED = 1200;               // this near the gate it is lined up
const MISS = 1500;                // lined up but nearer than this: go round wider
export const RING = Object.freeze({ back: 5200, r: 1500, up: 1500, rate: 0.11 });

const CTL = Object.freeze({ key: 'ctl', gap: 20 });
const NONE = Object.freeze({});
export const SAY = Object.freeze({
  cleared: 'Cleared to land.', final: 'On final.', back: 'Back in the air. On my way to you.',
  spare: 'New jet, same idiot. On my way.',
});

// Scratch, used within one call only.
const _l = { a: 0, r: 0 };
const _m = { a: 0, r: 0 };
const _aim = new Vector3();
const _dir = new Vector3();
const _old = new Vector3();
const _at = new Vector3();
const _q = new Quaternion();

// A new trip record for plane p in phase ph at base b.
export function trip(ph, b) {
  return {
    ph, t: 0, b, line: false, wide: false, a: null, r: null, dy: 0, said: false, s: 0, path: null,
    turned: false, hp: 0, T: 0, spare: false, hold: false, hd: 0, pt: 0, bk: 0, oa: 0, or: 0,
  };
}

// Puts trip T on a new ground path. The cut path does not start exactly where the jet
// stands, so the difference is kept and fades out as it rolls: no jump between paths.
export function onPath(T, path) {
  T.path = path;
  T.s = 0;
  spot(path, 0, _m);
  T.oa = fin(T.a) ? T.a - _m.a : 0;
  T.or = fin(T.r) ? T.r - _m.r : 0;
}

// The gate's place along the runway for a trip.
export const gateOf = (T) => TD - (T.wide ? GATE_WIDE : GATE);
// The glide path's height at a metres along for plane p: the strip plus its gear
// height at the touchdown point, rising at the glide slope before it.
const glide = (a, p) => HB + gearH(p) + Math.max(0, TD - a) * SLOPE;
const onStrip = (a, r) => Math.abs(a) < HL + 900 && Math.abs(r) < 45;

// Is base b's runway in use for plane `self`: the player landing, on the ground
// anywhere but on service, or over the strip; or another wingman on final, taking
// off, or taxiing on the strip itself.
export function busy(b, self) {
  const me = S.me;
  if (me && me.alive && me !== self && nearest(me.pos) === b) {
    local(b, me.pos, _m);
    if (me.ldg && Math.hypot(_m.a, _m.r) < 6500) return true;
    if (me.gs && me.gs !== 'serv') return true;
    if (onStrip(_m.a, _m.r) && me.pos.y - HB < 160) return true;
  }
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    const T = q.trip;
    if (q === self || !T || q.remote || !q.alive || T.b !== b) continue;
    if (T.ph === 'final' || T.ph === 'to') return true;
    if ((T.ph === 'in' || T.ph === 'out') && fin(T.a) && fin(T.r) && onStrip(T.a, T.r)) return true;
  }
  return false;
}

// Puts p at (a, r) of base b at height y, turned hd off the runway heading, pitched
// and banked; its velocity is the way it moved.
function pose(p, b, a, r, y, hd, pt, bk, dt) {
  _old.copy(p.pos);
  world(b, a, r, y, p.pos, p.pos);
  p.q.setFromAxisAngle(Y, -(b.h + hd));
  p.q.multiply(_q.setFromAxisAngle(X, pt));
  p.q.multiply(_q.setFromAxisAngle(Z, -bk));
  p.q.normalize();
  p.axes();
  if (dt > 0) p.vel.subVectors(p.pos, _old).multiplyScalar(1 / dt);
  p.w.set(0, 0, 0);
  p.aoa = 0;
}

// Flies p's trip one step.
export function flyTrip(p, dt) {
  const T = p.trip;
  T.t += dt;
  p.rtb = true;
  p.gun = false;
  if (p.ai) p.ai.gun = 0;
  if (T.ph === 'home') home(p, T, dt);
  else if (T.ph === 'climb') climb(p, T, dt);
  else {
    // On the rail and the ground no flight law runs: the load eases to 1 here.
    p.g += (1 - p.g) * ease(4, dt);
    if (T.ph === 'final') final(p, T, dt);
    else if (T.ph === 'in') { if (T.turned) taxi(p, T, dt, false); else rollOut(p, T, dt); }
    else if (T.ph === 'serv') service(p, T, dt);
    else if (T.ph === 'out') taxi(p, T, dt, true);
    else if (T.ph === 'to') takeOff(p, T, dt);
    else endTrip(p);
  }
}

// 1. Home: straight there from far off, the circle while the runway is busy, else the
// gate, the line-up and the capture onto the glide path.
function home(p, T, dt) {
  const b = T.b;
  local(b, p.pos, _l);
  const s = TD - _l.a;
  const out = Math.hypot(_l.a - TD, _l.r);
  let aa, ar, ay;
  T.hold = false;
  if (out > FAR) {
    aa = TD; ar = 0; ay = HB + RING.up;
  } else if (busy(b, p)) {
    T.hold = true;
    T.line = false;
    const k = RING.rate * S.time + (p.id === 'a1' ? 0 : 3);
    aa = TD - RING.back + RING.r * Math.cos(k);
    ar = RING.r * Math.sin(k);
    ay = HB + RING.up;
  } else {
    if (!T.line && Math.hypot(_l.a - gateOf(T), _l.r) < LINED) T.line = true;
    if (T.line) {
      const along = p.f.x * b.c + p.f.z * b.s;
      if (along > 0.9 && Math.abs(_l.r) < 330 && s >= 1300 && s <= FAR) {
        capture(p, T, b);
        final(p, T, dt);
        return;
      }
      if (s < MISS) { T.line = false; T.wide = true; }
    }
    if (T.line) {
      aa = Math.min(_l.a + 1300, TD); ar = 0; ay = glide(aa, p);
    } else {
      aa = gateOf(T); ar = 0; ay = glide(aa, p) + GATE_UP;
    }
  }
  world(b, aa, ar, ay, p.pos, _aim);
  _dir.subVectors(_aim, p.pos);
  const h = Math.hypot(_dir.x, _dir.z);
  const toAim = Math.hypot(h, _dir.y);
  if (h > 1e-6) { _dir.x /= h; _dir.z /= h; } else { _dir.x = b.c; _dir.z = b.s; }
  _dir.y = clamp((ay - p.pos.y) / Math.max(600, h), -0.3, 0.3);
  avoid(p, _dir, 260);
  if (toAim < 4000 || T.line) p.tvo = 175;
  p.steer(dt, _dir, 0.46, out > FAR && p.hp > 30, false, 2.6);
}

// 2. Captured: onto the rail from where it is.
function capture(p, T, b) {
  local(b, p.pos, _l);
  T.ph = 'final';
  T.t = 0;
  T.a = _l.a;
  T.r = _l.r;
  T.dy = p.pos.y - glide(_l.a, p);
  if (!fin(T.dy)) T.dy = 0;
  T.said = false;
  const along = p.f.x * b.c + p.f.z * b.s, across = -p.f.x * b.s + p.f.z * b.c;
  T.hd = clamp(Math.atan2(across, along), -0.4, 0.4);
  T.pt = Math.asin(clamp(p.f.y, -1, 1));
  T.bk = Math.atan2(-p.r.y, p.u.y);
  call('Tower', SAY.cleared, CTL);
}

// 3. Final: a rail down to the numbers.
function final(p, T, dt) {
  const b = T.b;
  const F = p.craft.flight;
  const rot = pos0(F.rotate, FLIGHT.rotate);
  const s = TD - T.a;
  const want = s > 2100 ? 150 : s > 1000 ? 112 : rot;
  p.sp += (want - p.sp) * ease(0.35, dt);
  if (s < 3300) p.gearT = Math.min(1, p.gearT + 0.5 * dt);
  const da = p.sp * dt;
  const r0 = T.r;
  T.a += da;
  T.r *= Math.exp(-0.42 * dt);
  T.dy *= Math.exp(-0.4 * dt);
  const dr = T.r - r0;
  const floor = HB + gearH(p);
  const y = Math.max(floor, glide(T.a, p) + T.dy);
  const left = TD - T.a;
  const hdW = da > 1e-9 ? clamp(dr / da, -0.4, 0.4) : 0;
  const ptW = (left < 260 ? lerp(-0.035, 0.085, clamp((260 - left) / 260, 0, 1)) : -0.035) + 0.01;
  const bkW = dt > 0 ? clamp((dr / dt) * -0.006, -0.5, 0.5) : 0;
  const k = ease(2.2, dt);
  T.hd += (hdW - T.hd) * k;
  T.pt += (ptW - T.pt) * k;
  T.bk += (bkW - T.bk) * k;
  p.burn += (0 - p.burn) * ease(5, dt);
  p.thr = 0.4;
  p.brakeT += ((left < 2500 ? 0.5 : 0) - p.brakeT) * ease(3, dt);
  pose(p, b, T.a, T.r, y, T.hd, T.pt, T.bk, dt);
  if (!T.said && left <= 1500) {
    T.said = true;
    const me = S.me;
    if (me && me.pos.distanceToSquared(p.pos) < FAR * FAR) call(p.name || 'Skarvel Two', SAY.final, NONE);
  }
  if (T.a >= TD) touchdown(p, T, b);
}

const TYRE = Object.freeze({ life: 1.6, s0: 0.8, s1: 4.5, a: 0.45, alb: 0.9, drag: 1.6, grav: -0.3 });

function touchdown(p, T, b) {
  T.ph = 'in';
  T.t = 0;
  T.turned = false;
  p.gs = 'roll';
  p.gearT = 1;
  const y = HB + gearH(p);
  world(b, T.a, T.r, y, p.pos, p.pos);
  p.vel.y = 0;
  const P = S.parts;
  if (P && typeof P.add === 'function') {
    for (let side = -1; side <= 1; side += 2) {
      for (let i = 0; i < 9; i++) {
        world(b, T.a - 0.7 * i, T.r + 2.2 * side, HB + 0.3, p.pos, _at);
        P.add(_at.x, _at.y, _at.z, 0.15 * p.vel.x + rnd(1.5), 0.6 + random(), 0.15 * p.vel.z + rnd(1.5), TYRE);
      }
    }
  }
  const cam = S.cam && S.cam.position ? S.cam.position : null;
  if (cam && cam.distanceToSquared(p.pos) < 500 * 500) sfx.chirp();
}

// 4. Rolling out, then the turn off the runway at walking pace.
function rollOut(p, T, dt) {
  const b = T.b;
  const F = p.craft.flight;
  p.gs = 'roll';
  p.sp = Math.max(14, (fin(p.sp) ? p.sp : 14) - pos0(F.rollout, FLIGHT.rollout) * dt);
  T.a += p.sp * dt;
  T.r *= Math.exp(-0.6 * dt);
  const k = ease(3, dt);
  T.hd += (0 - T.hd) * k;
  T.pt += (0 - T.pt) * k;
  T.bk += (0 - T.bk) * k;
  p.brakeT += (1 - p.brakeT) * k;
  p.thr = 0.2;
  p.burn = 0;
  pose(p, b, T.a, T.r, HB + gearH(p), T.hd, T.pt, T.bk, dt);
  // Near the far end it turns whatever its speed, so the way in stays on the runway.
  if (p.sp <= 14.1 || T.a > HL - 60) {
    T.turned = true;
    onPath(T, wayIn(T.a, T.r, p.id));
    p.gs = 'taxi';
  }
}

// 5. Taxiing along the trip's path, in to the stand or out to the runway.
function taxi(p, T, dt, out) {
  const b = T.b;
  const path = T.path;
  if (!path) { endTrip(p); return; }
  p.gs = 'taxi';
  const left = path.left(T.s);
  const taken = out && busy(b, p);
  const hold = taken && left >= 130 && left <= 165;
  T.hold = hold;
  let want = taxiSpeed(left, bend(path, T.s), hold);
  // Slowing in time to stop at the hold line while the runway is in use.
  if (taken && left > 165) want = Math.min(want, Math.sqrt(12 * Math.max(0, left - 150)));
  const sp = fin(p.sp) ? p.sp : 0;
  p.sp = Math.max(0, sp + clamp(want - sp, -6 * dt, 4 * dt));
  T.s = Math.min(path.len, T.s + p.sp * dt);
  spot(path, T.s, _l);
  const fade = Math.exp(-1.5 * dt);
  T.oa *= fade;
  T.or *= fade;
  T.a = _l.a + T.oa;
  T.r = _l.r + T.or;
  const f = facing(path, T.s);
  if (fin(f)) T.hd += wrapPi(f - T.hd) * ease(3.5, dt);
  const k = ease(3, dt);
  T.pt += (0 - T.pt) * k;
  T.bk += (0 - T.bk) * k;
  p.brakeT += (0 - p.brakeT) * k;
  p.thr = 0.3;
  p.burn = 0;
  pose(p, b, T.a, T.r, HB + gearH(p), T.hd, T.pt, T.bk, dt);
  if (T.s >= path.len - 0.05) {
    if (out) { T.ph = 'to'; T.t = 0; p.gs = 'to'; T.hold = false; } else startService(p, T);
  }
}

// The service's seconds for health hp and the rack's work: never below 9 or above 32,
// whatever the numbers say (no work known counts as 8).
export function serviceTime(hp, work) {
  const h = fin(hp) ? clamp(hp, 0, 100) : 0;
  const w = fin(work) && work >= 0 ? work : 8;
  return clamp((100 - h) * 0.22 + 0.6 * w, 9, 32);
}

function startService(p, T) {
  T.ph = 'serv';
  T.t = 0;
  T.hp = fin(p.hp) ? clamp(p.hp, 0, 100) : 0;
  const rack = p.arms;
  const work = rack && typeof rack.work === 'function' ? rack.work() : NaN;
  T.T = serviceTime(T.hp, work);
  if (rack && typeof rack.rearm === 'function') rack.rearm(0);
  p.gs = 'serv';
  p.sp = 0;
  p.vel.set(0, 0, 0);
}

const SYS = Object.freeze(['L', 'R', 'WL', 'WR', 'HUD', 'TAIL']);

// 6. Service on the stand: health and stores come back with progress; at the end
// the jet is whole and taxis out.
function service(p, T, dt) {
  p.gs = 'serv';
  p.sp = 0;
  p.vel.set(0, 0, 0);
  p.thr = 0.1;
  p.burn = 0;
  const k = clamp(T.T > 0 ? T.t / T.T : 1, 0, 1);
  p.hp = Math.max(T.hp, lerp(T.hp, 100, k));
  const rack = p.arms;
  if (rack && typeof rack.rearm === 'function') rack.rearm(k);
  if (k < 1) return;
  if (!(rack && typeof rack.rearm === 'function') && fin(p.msl)) p.msl = Math.max(p.msl, 4);
  for (let i = 0; i < SYS.length; i++) p.sys[SYS[i]] = 1;
  p.leak = false;
  p.flame = false;
  p.limp = 0;
  p.fireT = 0;
  p.daze = 0;
  p.stunT = 0;
  if (typeof p.endStun === 'function') p.endStun();
  p.apply();
  T.ph = 'out';
  T.t = 0;
  onPath(T, wayOut(p.id));
  p.gs = 'taxi';
}

// 7. Take-off: lined up for 1.6 s, then full power down the runway and off.
function takeOff(p, T, dt) {
  const b = T.b;
  const F = p.craft.flight;
  p.gs = 'to';
  if (T.t < 1.6) {
    p.thr = 0.6;
    p.sp = Math.max(0, p.sp - 6 * dt);
    T.hd += (0 - T.hd) * ease(3, dt);
  } else {
    p.thr = 1;
    p.burn += (1 - p.burn) * ease(3, dt);
    p.sp += (pos0(F.takeoff, FLIGHT.takeoff) + 3) * dt;
    T.hd = 0;
  }
  T.a += p.sp * dt;
  T.r += (0 - T.r) * ease(1, dt);
  pose(p, b, T.a, T.r, HB + gearH(p), T.hd, 0, 0, dt);
  const rot = pos0(F.rotate, FLIGHT.rotate);
  if (p.sp > rot + 3) {
    T.ph = 'climb';
    T.t = 0;
    p.gs = '';
    p.vel.copy(p.f).multiplyScalar(p.sp);
  }
}

// 8. Climb-out along the runway, the gear coming up; after 7 s back to the fight.
function climb(p, T, dt) {
  const b = T.b;
  p.gs = '';
  p.tk = 1;   // slow flight allowed
  p.gearT = T.t < 1 ? 1 : clamp(1 - (T.t - 1) / 1.7, 0, 1);
  _dir.set(b.c, clamp(0.06 + 0.07 * T.t, 0, 0.3), b.s).normalize();
  p.steer(dt, _dir, 0.3, true, false, 1.2);
  const floor = HB + gearH(p);
  if (p.pos.y < floor) { p.pos.y = floor; if (p.vel.y < 0) p.vel.y = 0; }
  if (T.t > 7) endTrip(p, true);
}

// The trip is over: back in the fight with a new target at once.
export function endTrip(p, said = false) {
  const T = p.trip;
  p.trip = null;
  p.rtb = false;
  p.tk = 0;
  p.gs = '';
  if (!said) return;
  if (!(p.hp >= 100)) p.hp = 100;
  const A = p.ai;
  if (A) {
    A.tgt = chooseTarget(p) || null;
    A.seen = S.time;
    A.tt = 3 + 3 * random();
  }
  call(p.name || 'Skarvel Two', T && T.spare ? SAY.spare : SAY.back, NONE);
}
