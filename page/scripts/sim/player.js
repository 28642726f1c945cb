// The player's flying: keys and pad, easy flying, the landing autopilot, touchdown,
// the roll-out, service on the apron and take-off, and the obstacle avoidance that
// computer pilots use too. flyMe, autopilot, ground, apart and avoid run every step:
// they use the module's scratch objects and allocate nothing.
import { Quaternion, Vector3 } from 'three';
import { S, key, hit, av, rec, camQ } from '../core/state.js';
import { ev } from '../net/room.js';
import { clamp, lerp, ease, pick, secs, random, wrap, Y } from '../core/math.js';
import { FLIGHT } from '../aircraft/laws.js';
import { groundH } from '../render/world.js';
import { V } from '../render/clouds.js';
import { cloudAt } from '../world/sight.js';
import { nearest, local, world, pathY, HB, HL, TD, SPOT, BASES } from '../world/base.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';
import { pad } from '../ui/pad.js';
import { leadPoint } from './weapons.js';
import { up } from './plane.js';

// Scratch, used within one call only.
const _dir = new Vector3();
const _aim = new Vector3();
const _gap = new Vector3();
const _rv = new Vector3();
const _q = new Quaternion();
const _l = { a: 0, r: 0 };
const _lt = { a: 0, r: 0 };

// Radio options and the aim-assist strength by difficulty, made once.
const PRI = Object.freeze({ pri: 1 });
const L30 = Object.freeze({ key: 'l30', pri: 1 });
const ICE = Object.freeze({ key: 'ice', gap: 60 });
const GA = Object.freeze({ key: 'ga', gap: 20 });
const RE = Object.freeze({ key: 're', gap: 20 });
const AIM = Object.freeze([1.3, 1, 0.6]);

const TAU = Math.PI * 2;
const wrapPi = (a) => a - TAU * Math.floor((a + Math.PI) / TAU);
// asin of a value that rounding may have pushed just past ±1.
const asin1 = (x) => Math.asin(clamp(x, -1, 1));

// Wheel height: the jet's centre above the strip standing on its gear.
export const gearH = (p) => (p.craft.gear && p.craft.gear.height > 0 ? p.craft.gear.height : 1.95);
// The airframe's least y (negative): what a belly landing rests on.
const bellyOf = (p) => {
  const b = p.J && p.J.air && p.J.air.plan ? p.J.air.plan.belly : NaN;
  return Number.isFinite(b) ? b : -(p.craft.size.height || 4) / 2;
};
// A ground setting that is missing or not above 0 takes the default handling.
const pos0 = (v, d) => (v > 0 ? v : d);
// A fade is under way (picture going down, or its action still to run).
const fading = () => !!S.fadeFn || S.fadeTo === 0;
const engines = (p) => !p.flame && p.engF >= 0.1;
const bankOf = (p) => Math.atan2(-p.r.y, p.u.y);

export function axis(a, b) {
  const A = !!key[a], B = !!key[b];
  return A === B ? 0 : A ? 1 : -1;
}

// Either of two keys counts as one.
const held2 = (a, b) => !!key[a] || !!key[b];
function axis2(a1, a2, b1, b2) {
  const A = held2(a1, a2), B = held2(b1, b2);
  return A === B ? 0 : A ? 1 : -1;
}

// The lowest predicted clearance above the terrain at three or four look-ahead times.
function lowAhead(p, t0, t1, t2, t3) {
  let low = Infinity;
  for (let i = 0; i < 4; i++) {
    const t = i === 0 ? t0 : i === 1 ? t1 : i === 2 ? t2 : t3;
    if (!(t > 0)) continue;
    const x = p.pos.x + p.vel.x * t, z = p.pos.z + p.vel.z * t;
    const c = p.pos.y + p.vel.y * t - groundH(x, z);
    if (c < low) low = c;
  }
  return low;
}

export function flyMe(dt) {
  const p = S.me;
  const F = p.craft.flight;
  // 1. Keys first; the pad's stick only for an axis whose keys are idle.
  let rollIn = axis2('ArrowRight', 'KeyD', 'ArrowLeft', 'KeyA');
  let pitchIn = axis2('ArrowDown', 'KeyS', 'ArrowUp', 'KeyW');
  const rollKeys = rollIn !== 0 || held2('ArrowRight', 'KeyD') || held2('ArrowLeft', 'KeyA');
  const pitchKeys = pitchIn !== 0 || held2('ArrowDown', 'KeyS') || held2('ArrowUp', 'KeyW');
  const padOn = !!pad.on;
  const rollPad = padOn && !rollKeys;
  const pitchPad = padOn && !pitchKeys;
  if (rollPad) rollIn = clamp(Number(pad.x) || 0, -1, 1);
  if (pitchPad) pitchIn = clamp(Number(pad.y) || 0, -1, 1);
  if (S.invert) pitchIn = -pitchIn;
  // 2. The smoothed stick.
  S.sx += (rollIn - S.sx) * ease(rollIn === 0 ? 12 : rollPad ? 16 : 9, dt);
  S.sy += (pitchIn - S.sy) * ease(pitchIn === 0 ? 11 : pitchPad ? 13 : 7.5, dt);
  // 3.
  const burn = held2('ShiftLeft', 'ShiftRight');
  const brake = held2('KeyQ', 'KeyB');
  p.brake = brake;
  p.pullUp = false;
  // 4.
  if (p.gs) { ground(dt, burn, brake); return; }
  // 5. Landing mode.
  if (hit.KeyG) {
    p.ldg = !p.ldg;
    p.ap = 'entry';
    p.miss = 0;
    p.wide = false;
    if (p.lg) { p.lg.leg = ''; p.lg.n = 0; }
    if (p.ldg) {
      call('Tower', 'Skarvel One, Tower.|' + nearest(p.pos).name + ' base has you.|'
        + (S.assist ? "Autopilot's got it. Take the stick whenever you want." : 'Follow the blue gates in.'), PRI);
    } else p.tvo = 0;
  }
  // 6. Engine time after a fuel hit: only a running timer can run out.
  if (p.limp > 0) {
    const was = p.limp;
    p.limp -= dt;
    if (was > 30 && p.limp <= 30 && p.limp > 0) call('Tower', 'Thirty seconds of engine left.', L30);
    if (p.limp <= 0) {
      p.limp = 0;
      if (!p.flame) {
        p.flame = true;
        p.apply();
        call('Skarvel Two', 'Lead, both your engines are out! Glide it in!', PRI);
      }
    }
  }
  // 7. Cloud and ice.
  const cloud = cloudAt(p.pos.x, p.pos.y, p.pos.z);
  p.inCloud = (p.inCloud || 0) + (cloud - (p.inCloud || 0)) * ease(3, dt);
  S.ice = clamp(S.ice + ((p.inCloud > 0.2 ? 0.05 : -0.05) - 0.03 * p.burn) * dt, 0, 1);
  if (S.ice > 0.5) call('Skarvel Two', "You're picking up ice. Get out of the cloud.", ICE);
  const iceK = 1 - 0.4 * S.ice;
  // 8. Take-off climb.
  if (p.tk > 0) {
    p.tk -= dt;
    if (p.tk < 3.4) p.gearT = Math.max(0, p.gearT - 0.6 * dt);
    _dir.set(p.f.x, 0, p.f.z);
    if (_dir.lengthSq() < 1e-8) { const b = p.lb || nearest(p.pos); _dir.set(b.c, 0, b.s); }
    _dir.normalize();
    _dir.y = 0.2;
    _dir.normalize();
    p.steer(dt, _dir, 0.25, true, false, 1.2);
    const floor = HB + gearH(p) + 0.05;
    if (p.pos.y < floor) { p.pos.y = floor; if (p.vel.y < 0) p.vel.y = 0; }
    return;
  }
  // 9. Where the jet is. Landing, the base stays until another is 3 km nearer, so an
  // approach flown about halfway between two bases does not start over at each.
  let b = nearest(p.pos);
  if (p.ldg && p.lb && p.lb !== b) {
    local(p.lb, p.pos, _l);
    const was = Math.hypot(_l.a, _l.r);
    local(b, p.pos, _l);
    if (was - Math.hypot(_l.a, _l.r) < 3000) b = p.lb;
  }
  p.lb = b;
  local(b, p.pos, _l);
  p.la = _l.a;
  p.lr = _l.r;
  const manual = Math.abs(S.sx) > 0.18 || Math.abs(S.sy) > 0.18;
  // 10. Gear and approach speed.
  if (p.ldg) {
    const s = TD - _l.a;
    const d = Math.hypot(_l.a - TD, _l.r);
    p.gearT = clamp(p.gearT + (d < 3000 ? 0.5 : -0.5) * dt, 0, 1);
    const A = Array.isArray(F.approach) ? F.approach : FLIGHT.approach;
    p.tvo = d > 6500 ? 0 : A[p.ap === 'entry' ? 0 : s > 1900 ? 1 : s > 1000 ? 2 : 3];
  } else {
    p.gearT = Math.max(0, p.gearT - 0.5 * dt);
    p.tvo = 0;
  }
  // 11. The autopilot flies.
  if (p.ldg && S.assist && !manual) {
    autopilot(dt, b, _l, burn && p.ap === 'entry');
    return;
  }
  // 12. Manual flight.
  const bank = bankOf(p);
  let pitch = S.sy * (S.sy > 0 ? F.pitch : F.push) * iceK;
  let roll, turn = 0, yaw = 0;
  // 13. Easy flying.
  if (S.assist) {
    let want = S.sx * F.assistBank;
    const holdPitch = Math.abs(S.sy) > 0.25 && Math.abs(S.sx) < 0.15;
    const ab = Math.abs(bank);
    if (Math.abs(p.f.y) > 0.92 || (holdPitch && ab > 1.7)) roll = S.sx * F.roll * 28 / 33 * iceK;
    else if (holdPitch && ab < 0.25) roll = -1.5 * bank;
    else {
      if (Math.abs(S.sx) < 0.1 && ab > 1.7) want = 0;
      const most = F.roll * 31 / 33;
      roll = clamp((want - bank) * 3.2, -most, most);
    }
    turn = p.u.y <= -0.1 ? 0 : Math.sin(clamp(bank, -1.5, 1.5)) * F.assistTurn * iceK * (1 - p.f.y * p.f.y);
    if (Math.abs(S.sy) < 0.15 && Math.abs(p.f.y) < 0.5 && ab < 1.6) pitch += clamp(-0.35 * p.f.y, -0.12, 0.12) * p.u.y;
  } else roll = S.sx * F.roll * iceK;
  // 14. Damage pulls the jet around.
  const sys = p.sys;
  roll += (sys.WL - sys.WR) * 0.75 + (sys.L - sys.R) * 0.22;
  if (sys.TAIL < 1) roll += Math.sin(S.time * 2.3) * 0.16;
  turn += (sys.L - sys.R) * -0.035;
  if (p.hp < 40) { const sh = 0.1 + 0.1 * random(); if (S.shake < sh) S.shake = sh; }
  // 15. Aim assist.
  const tg = S.target;
  if (tg && tg !== p && up(tg) && !p.ldg && tg.pos.distanceToSquared(p.pos) < 2300 * 2300) {
    leadPoint(p, tg, _aim);
    _aim.sub(p.pos);
    const ahead = _aim.dot(p.f), upc = _aim.dot(p.u), side = _aim.dot(p.r);
    const len = _aim.length();
    const ang = len > 0 ? Math.acos(clamp(ahead / len, -1, 1)) : Math.PI;
    if (ang < 0.17) {
      const k = (key.Space ? 2.7 : 1.5) * (1 - 0.75 * ang / 0.17) * (AIM[S.diff] || 1);
      pitch += clamp(Math.atan2(upc, ahead) * 1.6 * k, -0.34, 0.34);
      yaw = clamp(Math.atan2(side, ahead) * 1.6 * k, -0.34, 0.34);
    }
  }
  // 16. Ground-collision recovery, except while landing on a strip.
  const onStrip = p.ldg && Math.abs(_l.r) < 700 && _l.a > -7000 && _l.a < HL;
  if (!onStrip) {
    const low = lowAhead(p, 0.65, 1.3, 1.95, 2.6);
    if (low < 60) p.pullUp = true;
    if (S.assist && low < 25 && engines(p)) {
      pitch = p.u.y > 0.2 ? Math.max(pitch, 0.95) : 0;
      roll = p.u.y > 0.75 ? roll * 0.4 : clamp(-4 * bank, -4, 4);
      turn *= 0.3;
    }
  }
  // 17.
  p.fly(dt, roll, pitch, yaw, turn, burn, brake);
  // 18. A low supersonic pass.
  if (!p.ldg && p.sp > 334 && p.pos.y - groundH(p.pos.x, p.pos.z) < 190) shock(p);
}

// Flies plane p with airliner manners toward dir: bank toward the heading, ease the
// nose to the wanted slope, turn with the horizon, never roll over.
function gentle(p, dt, dir, burn) {
  const F = p.craft.flight;
  const bank = bankOf(p);
  const hWant = Math.atan2(dir.x, -dir.z);
  const hNow = Math.atan2(p.f.x, -p.f.z);
  const err = wrapPi(hWant - hNow);
  const want = clamp(1.7 * err, -0.95, 0.95);
  const rm = Math.min(2, F.roll);
  const roll = clamp((want - bank) * 2.6, -rm, rm);
  const k = p.gl * (p.sys.TAIL < 1 ? 0.72 : 1);
  const pitch = clamp(2 * (asin1(dir.y) - asin1(p.f.y)) / Math.max(0.05, k), -0.42, 0.55);
  const turn = clamp(0.9 * err, -0.34, 0.34);
  p.fly(dt, roll, pitch, 0, turn, burn, false);
}

// Limits a unit direction's descent to a sine of `most`, keeping its heading.
function noSteeper(dir, most) {
  if (dir.y >= -most) return dir;
  const h = Math.hypot(dir.x, dir.z);
  const y = -Math.min(most, 0.99);
  const k = h > 1e-9 ? Math.sqrt(1 - y * y) / h : 0;
  dir.x *= k; dir.z *= k; dir.y = y;
  if (h <= 1e-9) dir.x = Math.sqrt(1 - y * y);
  return dir.normalize();
}

// Off the approach: too far across the centreline or (soft) far above the path.
const lostOf = (p, l, s, soft) => Math.abs(l.r) > 260 || (soft && s > 900 && p.pos.y - pathY(l.a) > 170);

export function autopilot(dt, b, l, burn) {
  const p = S.me;
  const F = p.craft.flight;
  const dive = F.dive > 0 ? F.dive : 1;
  const soft = dive < 1;
  const s = TD - l.a;
  if (p.ap !== 'final' && entry(p, dt, b, l, burn, soft, dive, s, true)) return;
  // 2. Go-around.
  if (s > -200 && s < 1900 && lostOf(p, l, s, soft) && engines(p)) {
    p.ap = 'entry';
    if (!(S.time - p.missT < 15)) { p.miss = (p.miss || 0) + 1; p.missT = S.time; }
    p.wide = soft || p.miss > 3;
    if (p.lg) p.lg.leg = '';
    call('Tower', "You're wide. Going around.", GA);
    entry(p, dt, b, l, burn, soft, dive, s, false);
    return;
  }
  // 3. Final.
  const h = p.pos.y - HB - gearH(p);
  if (s > 260 && h > 16) {
    const look = clamp(0.4 * s, 260, 1100);
    let y = pathY(l.a + look);
    if (soft && s > 1500) y += 0.6 * Math.max(0, Math.abs(l.r) - 90);
    world(b, l.a + look, 0, y, p.pos, _aim);
    _dir.subVectors(_aim, p.pos).normalize();
    if (soft) noSteeper(_dir, dive);
    if (s > 3000) avoid(p, _dir, soft ? 200 : 120);
    fly(p, dt, soft, 0.45, 1.8, false);
  } else {
    // The flare: along the centreline with a sink that eases off near the strip.
    world(b, l.a + 420, 0, p.pos.y, p.pos, _aim);
    _dir.subVectors(_aim, p.pos);
    _dir.y = 0;
    const hl = _dir.length();
    if (hl < 1e-6) _dir.set(b.c, 0, b.s); else _dir.multiplyScalar(1 / hl);
    _dir.y = -(1.3 + 0.26 * Math.max(0, h)) / Math.max(1, p.sp);
    _dir.normalize();
    fly(p, dt, soft, 0.4, 1.2, false);
  }
}

// Soft aircraft fly with airliner manners, the rest like a pilot.
function fly(p, dt, soft, maxE, maxR, burn) {
  if (soft) gentle(p, dt, _dir, burn);
  else p.steer(dt, _dir, maxE, burn, false, maxR);
}

// The entry phase: onto the centreline before the gate. Returns false when it hands
// over to the final phase instead of flying (only when `may` allows it).
//
// A jet that only chases the gate orbits it whenever it arrives across the runway's
// line inside its own turning circle, so the entry flies legs. "in": toward a point
// that runs ahead of the jet on the centreline, so it closes on the line at no more
// than 45° and turns onto it. "out": to a point beyond the gate and two turn widths to
// one side, from where one turn inbound lines it up. A leg that runs out of room,
// turns through more than 450° or outlasts its time is given up: the tower says so and
// the jet goes out again, each time a wider pattern.
function entry(p, dt, b, l, burn, soft, dive, s, may) {
  let gateA = TD - 3900;
  let gateY = pathY(gateA) + 60;
  const g = legOf(p, b);
  const base = p.wide ? 7600 : 3900;
  const align = p.f.x * b.c + p.f.z * b.s;
  if (p.wide) {
    const y = pathY(gateA) + 500;
    gateA = TD - 7600;
    gateY = y;
    // Ends at the gate, or once the jet runs in past it on the centreline's side.
    if (Math.hypot(l.a - gateA, l.r) < 1200 || (g.leg === 'in' && s < 7600)) p.wide = false;
  } else {
    const high = p.pos.y - gateY - Math.max(0, Math.hypot(l.a - gateA, l.r) - 1300) * dive;
    if (high > 260) gateA = TD - (3900 + clamp(high / dive, 1500, 9000));
    // Near the gate the jet must also be headed down the runway: one that reaches the
    // gate flying away from it (after a go-around) turns at the gate first.
    else if (may && !lostOf(p, l, s, soft)
      && ((Math.hypot(l.a - gateA, l.r) < 1300 && align > 0.3) || (s > 1400 && s < 7500 && Math.abs(l.r) < 260 + 0.08 * s && align > 0.6))) {
      p.ap = 'final';
      g.leg = '';
      return false;
    }
  }
  const sg = TD - gateA;
  const hd = Math.atan2(p.f.x, -p.f.z);
  g.turn += Math.abs(wrapPi(hd - g.h));
  g.h = hd;
  g.t += dt;
  // The turn's radius, with room to spare (more after every try), and how far ahead
  // on the centreline the in leg aims: a 45° closing angle at most.
  let R = turnR(p, g);
  let reach = Math.max(1.5 * R, Math.abs(l.r));
  const room = s - reach > 1400 && (s > sg || align > 0.5);
  if (!g.leg) startLeg(p, g, b, room ? 'in' : 'out', s, l, outAt(p, s, gateY, base, dive, R), R);
  else if (g.leg === 'out' && s - reach > 1400 && (s > g.oS - 0.5 * R || Math.hypot(s - g.oS, l.r - g.oR) < 1.5 * R)) {
    startLeg(p, g, b, 'in', s, l, 0, R);
  } else if ((g.leg === 'in' && s - reach < 1400) || g.turn > LEG_TURN || g.t > g.lim) {
    g.n++;
    R = turnR(p, g);
    reach = Math.max(1.5 * R, Math.abs(l.r));
    call('Tower', "Can't make the gate from there. Taking you out and back in.", RE);
    startLeg(p, g, b, 'out', s, l, outAt(p, s, gateY, base, dive, R), R);
  }
  let aimA, aimR, dist, ty;
  if (g.leg === 'in') {
    aimA = TD - (s - reach);
    aimR = 0;
    ty = s > sg ? gateY : pathY(l.a) + 60;
    dist = s > sg ? Math.hypot(s - sg, l.r) : reach;
  } else {
    aimA = TD - g.oS;
    aimR = g.oR;
    ty = gateY;
    dist = Math.hypot(s - g.oS, l.r - g.oR);
  }
  world(b, aimA, aimR, p.pos.y, p.pos, _aim);
  _dir.subVectors(_aim, p.pos);
  _dir.y = 0;
  const hl = _dir.length();
  if (hl < 1e-6) _dir.set(p.f.x, 0, p.f.z).normalize(); else _dir.multiplyScalar(1 / hl);
  // On the in leg a point behind the jet could be turned to either way, and the short
  // way can lead away from the line: the turn goes toward the centreline, the side
  // chosen once and kept until the point is ahead.
  if (g.leg === 'in') {
    const ahead = _dir.x * p.f.x + _dir.z * p.f.z;
    if (ahead < 0) {
      if (!g.dir) g.dir = l.r > 0 ? -1 : 1;
      _dir.set(-b.s * g.dir, 0, b.c * g.dir);
    } else if (ahead > 0.3) g.dir = 0;
  }
  // Down toward the leg's height, but over every rise on the way to the leg's point
  // (the jet may still be turning toward it): at least the climb that clears each.
  let slope = (ty - p.pos.y) / Math.max(800, dist);
  const sp = Math.max(100, p.sp);
  for (let i = 0; i < LOOK.length; i++) {
    const d = sp * LOOK[i];
    if (d > dist) break;
    const need = (groundH(p.pos.x + _dir.x * d, p.pos.z + _dir.z * d) + 300 - p.pos.y) / d;
    if (need > slope) slope = need;
  }
  _dir.y = slope;
  _dir.normalize();
  if (soft) noSteeper(_dir, 1.3 * dive);
  avoid(p, _dir, 330);
  if (soft) {
    // Look ahead along the flight path and climb early over what rises there.
    const v = Math.max(1, p.vel.length());
    for (let i = 0; i < 3; i++) {
      const t = 6 + 3 * i;
      const gy = groundH(p.pos.x + p.vel.x * t, p.pos.z + p.vel.z * t) + 220;
      const ay = p.pos.y + p.vel.y * t;
      if (gy > ay) {
        const c = 1.3 * Math.min(1.2, (gy - ay) / (v * t));
        if (_dir.y < c) {
          const h = Math.hypot(_dir.x, _dir.z) || 1;
          _dir.x /= h; _dir.z /= h; _dir.y = c;
          _dir.normalize();
        }
      }
    }
  }
  fly(p, dt, soft, 0.42, 2.4, burn || (soft && _dir.y > 0.2));
  return true;
}

// Seconds ahead at which the legs look for rising ground.
const LOOK = Object.freeze([2, 4, 7, 10, 14]);

// A leg turning through more than this is circling.
const LEG_TURN = 2.5 * Math.PI;

// Measured turns under the autopilot run 0.27 to 0.5 rad/s at entry speeds, healthy.
// Damaged wings (less lift) widen the turn.
const turnR = (p, g) => Math.max(550, p.sp / 0.28) / clamp(p.gl || 1, 0.5, 1) * (1 + 0.35 * Math.min(g.n, 10));

// How far out the out leg's point lies: beyond the gate with room for a turn inbound,
// and far enough that the height to lose fits the way out and back at the aircraft's
// steepest descent.
const outAt = (p, s, gateY, base, dive, R) =>
  Math.max(base + 2 * R + 800, (Math.max(0, p.pos.y - gateY) / dive + Math.max(0, s) + base) / 2 + R);

// The jet's entry legs toward base b, made once per jet; a new base starts afresh.
function legOf(p, b) {
  let g = p.lg;
  if (!g) g = p.lg = { leg: '', t: 0, lim: 0, turn: 0, h: 0, n: 0, b: null, oS: 0, oR: 0, dir: 0 };
  if (g.b !== b) { g.b = b; g.leg = ''; g.n = 0; }
  return g;
}

// Starts a leg: the out leg's point, stays on the side the jet is on (or heading to);
// the time allowed is the way there at the present speed, a turn and a margin.
function startLeg(p, g, b, leg, s, l, out, R) {
  g.leg = leg;
  g.dir = 0;
  g.t = 0;
  g.turn = 0;
  g.h = Math.atan2(p.f.x, -p.f.z);
  let dist;
  if (leg === 'out') {
    const across = -p.vel.x * b.s + p.vel.z * b.c;
    const side = Math.abs(l.r) > 0.3 * R ? Math.sign(l.r) : across < 0 ? -1 : 1;
    g.oS = out;
    g.oR = side * 2 * R;
    dist = Math.hypot(s - g.oS, l.r - g.oR);
  } else dist = Math.max(0, s - 1400) + Math.abs(l.r);
  g.lim = (dist + 3.5 * R) / Math.max(100, p.sp) + 25;
}

// Bends dir away from every other plane in the air that p would pass too close to.
export function apart(p, dir) {
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const o = planes[i];
    if (o === p || !up(o)) continue;
    _gap.subVectors(p.pos, o.pos);
    if (_gap.lengthSq() > 1.2e6) continue;
    _rv.subVectors(p.vel, o.vel);
    const vv = _rv.lengthSq();
    // Planes at the same speed keep their gap: the closest point is now.
    const t = vv > 1e-9 ? clamp(-_gap.dot(_rv) / vv, 0, 2.2) : 0;
    _gap.addScaledVector(_rv, t);
    const d = _gap.length();
    const room = o.foe === p.foe ? 34 : 42;
    if (!(d < room)) continue;
    if (d < 1) {
      // Ids compare as text, so exactly one of the pair goes sideways.
      if (String(p.id) > String(o.id)) _gap.copy(p.r); else _gap.copy(p.u);
    } else _gap.multiplyScalar(1 / d);
    dir.addScaledVector(_gap, (1 - d / room) * (2.2 - 0.6 * t));
  }
  return dir;
}

// Bends dir away from others and from terrain closer than min ahead; returns the
// lowest predicted clearance.
export function avoid(p, dir, min) {
  if (!p.gs) apart(p, dir);
  const low = lowAhead(p, 1.2, 2.6, 4.2, 0);
  if (low < min) dir.y += clamp((min - low) / (0.6 * min), 0, 3);
  const l = dir.length();
  if (l > 1e-9) dir.multiplyScalar(1 / l); else dir.copy(p.f);
  return low;
}

export function touchdown() {
  const p = S.me;
  if (!p) return false;
  const b = nearest(p.pos);
  local(b, p.pos, _lt);
  if (Math.abs(_lt.a) > HL + 90 || Math.abs(_lt.r) > 60) return false;
  const gh = gearH(p);
  if (p.pos.y > HB + gh + 0.03) return false;
  const sink = -p.vel.y;
  if (Math.abs(bankOf(p)) > 0.5 || sink > (S.assist ? 16 : 9) || p.sp > 170) return false;
  p.gs = 'roll';
  p.lb = b;
  p.la = _lt.a;
  p.lr = _lt.r;
  p.w.set(0, 0, 0);
  if (p.gearT < 0.6) {
    p.belly = true;
    p.pos.y = HB + 0.95 * Math.abs(bellyOf(p));
    p.hp = Math.min(p.hp, Math.max(4, p.hp - 18));
    S.shake = Math.max(S.shake, 1.2);
    call('Tower', "Belly landing! Crash crew's rolling!", PRI);
    p.apply();
  } else {
    p.belly = false;
    p.pos.y = HB + gh;
    S.shake = Math.max(S.shake, 0.5);
    call('Tower', pick(['Good touchdown. Welcome back.', 'Wheels down. Nice work.']), PRI);
  }
  p.vel.y = 0;
  sfx.chirp();
  return true;
}

// The runway heading as an attitude.
const headingQ = (b, out) => out.setFromAxisAngle(Y, -b.h);
const stripY = (p) => (p.belly ? HB + 0.95 * Math.abs(bellyOf(p)) : HB + gearH(p));

function onRunway(p, b, y) {
  world(b, p.la, p.lr, y, p.pos, p.pos);
}

export function ground(dt, burn, brake) {
  const p = S.me;
  const F = p.craft.flight;
  const b = p.lb || nearest(p.pos);
  p.lb = b;
  const H = HB + gearH(p);
  p.g = 1;
  p.aoa = 0;
  p.w.set(0, 0, 0);
  p.brakeT += ((p.gs === 'roll' ? 1 : 0) - p.brakeT) * ease(3, dt);
  const bT = p.gs === 'to' && burn ? 1 : 0;
  p.burn += (bT - p.burn) * ease(bT > p.burn ? 3 : 5, dt);
  if (p.gs === 'roll') {
    p.q.slerp(headingQ(b, _q), ease(3, dt));
    p.q.normalize();
    p.axes();
    const slow = brake ? pos0(F.wheelBrake, FLIGHT.wheelBrake) : pos0(F.rollout, FLIGHT.rollout);
    p.sp = Math.max(0, p.sp - slow * dt);
    p.la += p.sp * dt;
    p.lr += (0 - p.lr) * ease(0.8, dt) + S.sx * 3 * dt;
    onRunway(p, b, stripY(p));
    p.thr = 0.2;
    if (p.belly && p.sp > 3 && S.parts) {
      for (let i = 0; i < 2; i++) {
        S.parts.add(p.pos.x + (random() - 0.5) * 3, HB + 0.2, p.pos.z + (random() - 0.5) * 3,
          p.vel.x * 0.5, 2 + random() * 3, p.vel.z * 0.5, SPARK);
      }
    }
    if (p.sp < 1 && !fading()) fadeOut(park);
  } else if (p.gs === 'serv') service(p, dt);
  else if (p.gs === 'to') {
    p.q.copy(headingQ(b, _q));
    p.axes();
    p.thr = burn ? 1 : 0.3;
    p.sp = Math.max(0, p.sp + (burn ? pos0(F.takeoff, FLIGHT.takeoff) * p.engF + 3 : -9) * dt);
    p.la += p.sp * dt;
    p.lr += (0 - p.lr) * ease(1, dt);
    onRunway(p, b, H);
    if (p.sp > 40) S.shake = Math.max(S.shake, 0.12);
    const rot = pos0(F.rotate, FLIGHT.rotate);
    if (p.sp > rot || p.la > HL - 60) {
      p.gs = '';
      p.sp = Math.max(p.sp, rot);
      p.tk = 5.2;
      p.ldg = false;
      p.tvo = 0;
      call('Tower', 'Airborne. Good hunting.', PRI);
    }
  }
  p.vel.copy(p.f).multiplyScalar(p.sp);
}

const SYS = ['L', 'R', 'WL', 'WR', 'HUD', 'TAIL'];

// Everything the crew fix once the work is past 60 %.
function mend(p) {
  for (const k of SYS) p.sys[k] = 1;
  p.leak = false;
  p.fireT = 0;
  p.daze = 0;
  p.stunT = 0;
  p.stunHud = 0;
  if (p.mv) p.mv.cool = 0;
  p.flame = false;
  p.limp = 0;
  p.apply();
}

const count = (v, d) => (Number.isFinite(v) ? v : d);

function service(p, dt) {
  const v = p.svc;
  if (!v) { p.svc = null; park(); return; }
  v.t += dt;
  // Held at 1: the work goes on while the fade to the runway runs.
  const k = clamp(v.t / v.T, 0, 1);
  v.k -= dt;
  if (v.k <= 0) { sfx.ratchet(); v.k = 0.5 + random(); }
  p.hp = Math.max(v.hp, lerp(v.hp, 100, k));
  const rack = p.arms;
  if (rack && typeof rack.rearm === 'function') rack.rearm(k);
  else {
    // Refills never take away what the jet came in with.
    p.ammo = Math.max(v.ammo, Math.floor(lerp(v.ammo, 900, k)));
    p.msl = Math.max(v.msl, Math.floor(lerp(v.msl, 6, k)));
    p.flr = Math.max(v.flr, Math.floor(lerp(v.flr, 12, k)));
    showRails(p);
  }
  p.thr = 0.15;
  const sh = p.J && p.J.shade;
  if (sh && sh.scar && typeof sh.scar === 'object') sh.scar.value = clamp(1 - p.hp / 100, 0, 1);
  if (k > 0.6 && !v.fixed) { v.fixed = true; mend(p); }
  if ((k >= 1 || hit.Space || hit.Enter) && !fading()) {
    if (k >= 1) {
      call('Crew chief', pick(["You're good to go. Give 'em hell.", "She's all yours. Try to bring her back this time."]), PRI);
    } else {
      for (const s of SYS) if (!(p.sys[s] >= 0.5)) p.sys[s] = 0.5;
      p.flame = false;
      p.limp = p.leak ? 90 + 60 * k : 0;
      p.apply();
    }
    fadeOut(lineUp);
  }
}

// The missile rails show as many missiles as are loaded.
function showRails(p) {
  const rails = p.J && p.J.rails;
  if (!Array.isArray(rails)) return;
  for (let i = 0; i < rails.length; i++) if (rails[i]) rails[i].visible = i < p.msl;
}

export function park() {
  const p = S.me;
  if (!p) return;
  const b = p.lb || nearest(p.pos);
  p.lb = b;
  const s = p.sys;
  let need = Math.max(0, 100 - p.hp) * 0.2;
  for (const k of SYS) need += 4.5 * Math.max(0, 1 - count(s[k], 1));
  if (p.leak) need += 4;
  const rack = p.arms;
  const frac = rack && typeof rack.frac === 'function' ? rack.frac() : NaN;
  if (Number.isFinite(frac)) need += Math.max(0, 1 - frac) * 19.6;
  else {
    need += Math.max(0, 6 - count(p.msl, 6)) * 1.5 + Math.max(0, 900 - count(p.ammo, 900)) / 110
      + Math.max(0, 12 - count(p.flr, 12)) * 0.2;
  }
  p.la = SPOT[0];
  p.lr = SPOT[1];
  p.belly = false;
  onRunway(p, b, HB + gearH(p));
  headingQ(b, p.q);
  p.axes();
  p.sp = 0;
  p.vel.set(0, 0, 0);
  p.w.set(0, 0, 0);
  p.gearT = 1;
  p.gs = 'serv';
  p.svc = {
    t: 0, T: 4 + need, hp: p.hp, k: 0.5, fixed: false,
    ammo: count(p.ammo, 900), msl: count(p.msl, 6), flr: count(p.flr, 12),
  };
  S.orbit = 2.4;
  S.ice = 0;
  const n = secs(need + 4);
  if (need > 28) call('Crew chief', "Oh man, she's a mess. Hang tight.|" + n + ' seconds.', PRI);
  else if (need > 8) call('Crew chief', 'Alright, patching and loading.|' + n + ' seconds.', PRI);
  else call('Crew chief', "Quick top-up and you're out.", PRI);
}

export function lineUp() {
  const p = S.me;
  if (!p) return;
  const b = p.lb || nearest(p.pos);
  p.lb = b;
  p.la = -HL + 60;
  p.lr = 0;
  p.belly = false;
  onRunway(p, b, HB + gearH(p));
  headingQ(b, p.q);
  p.axes();
  p.sp = 0;
  p.vel.set(0, 0, 0);
  p.w.set(0, 0, 0);
  p.gs = 'to';
  p.gearT = 1;
  p.svc = null;
  camQ.copy(p.q);
  V.uReset.value = 1;
}

export function shock(p) {
  if (!av.sonic(p, p.id || 'me')) return;
  const slide = av.l[av.l.length - 1];
  const f = slide && slide.a && slide.a[0];
  if (f) {
    rec.event('av', { p: f, c: 0 });
    ev('a', Math.round(wrap(f.x)), Math.round(wrap(f.z)), 0);
  }
  call('Skarvel Two', pick(['You shook the mountain loose!', 'Avalanche! Your boom set it off!']), PRI);
}

export function fadeOut(fn) {
  S.fadeTo = 0;
  S.fadeFn = fn;
}

const SPARK = Object.freeze({ life: 0.09, s0: 0.5, s1: 1.4, heat: 16 });

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Tower', pack: 'core', words: ['Skarvel One, Tower.', ...BASES.map((b) => b.name + ' base has you.'),
    "Autopilot's got it. Take the stick whenever you want.", 'Follow the blue gates in.',
    "Belly landing! Crash crew's rolling!", 'Good touchdown. Welcome back.', 'Wheels down. Nice work.',
    'Airborne. Good hunting.'] },
  { voice: 'Tower', pack: 'core', twice: true, words: ['Thirty seconds of engine left.', "You're wide. Going around.",
    "Can't make the gate from there. Taking you out and back in."] },
  { voice: 'Skarvel Two', pack: 'core', words: ['Lead, both your engines are out! Glide it in!',
    'You shook the mountain loose!', 'Avalanche! Your boom set it off!'] },
  { voice: 'Skarvel Two', pack: 'core', twice: true, words: ["You're picking up ice. Get out of the cloud."] },
  { voice: 'Crew chief', pack: 'core', words: ["You're good to go. Give 'em hell.", "She's all yours. Try to bring her back this time.",
    "Oh man, she's a mess. Hang tight.", 'Alright, patching and loading.', "Quick top-up and you're out.",
    ...[...new Set(Array.from({ length: 14 }, (_, i) => secs(5 * i + 5)))].map((n) => n + ' seconds.')] },
]);
