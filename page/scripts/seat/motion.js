// How the Last Seat pilots without a jet move: the hands (keys and stick for the
// player, a small routine for a rival), the free fall with its automatic parachute,
// and the run through the snow with the cold that comes with it. Nothing here
// allocates: the hands are one reused record.
import { S, key } from '../core/state.js';
import { clamp, lerp, ease, random } from '../core/math.js';
import { groundH } from '../render/world.js';
import { sfx } from '../audio/audio.js';
import { pad } from '../ui/pad.js';
import { L, fromEye, eye } from './game.js';

// While a hand flare burns, a hot glow at the hand.
const GLOW = Object.freeze({ life: 0.12, s0: 0.5, s1: 0.2, heat: 14, a: 0.9, drag: 0 });
function glow(P) {
  if (P.lit > 0 && S.parts) S.parts.add(P.pos.x, P.pos.y + 1.3, P.pos.z, 0, 0.5, 0, GLOW);
}

const _e = { x: 0, y: 0, z: 0 };
const HANDS = { x: 0, y: 0 };
const heading = (x, z) => Math.atan2(x, -z);
const wrapA = (a) => a - Math.round(a / (2 * Math.PI)) * 2 * Math.PI;

// ---- The hands ----

const axis = (a, b, c, d) => (key[a] || key[b] ? 1 : 0) - (key[c] || key[d] ? 1 : 0);

export function hands(P, dt) {
  if (P.me) {
    let x = axis('ArrowRight', 'KeyD', 'ArrowLeft', 'KeyA');
    let y = axis('ArrowDown', 'KeyS', 'ArrowUp', 'KeyW');
    const keys = key.ArrowRight || key.KeyD || key.ArrowLeft || key.KeyA || key.ArrowDown || key.KeyS || key.ArrowUp || key.KeyW;
    if (!keys && pad.on) { x = clamp(Number(pad.x) || 0, -1, 1); y = clamp(Number(pad.y) || 0, -1, 1); }
    HANDS.x = x;
    HANDS.y = y;
    return HANDS;
  }
  brain(P, dt);
  return HANDS;
}

// A rival's hands: for the best seat while falling, for the eye on foot.
function brain(P, dt) {
  P.cool -= dt;
  HANDS.x = 0;
  HANDS.y = 0;
  if (P.ph === 'foot') {
    eye(P.pos, _e);
    const err = wrapA(heading(_e.x - P.pos.x, _e.z - P.pos.z) - P.yaw);
    HANDS.x = clamp(err, -1, 1);
    HANDS.y = fromEye(P.pos) > 30 ? -0.8 : 0;
    return;
  }
  const list = S.planes;
  let best = null, bs = Infinity;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === L.dummy || !p.alive || p.gone || p.away || p.doom || (p === P.notNow && P.t < 2.5)) continue;
    const s = p.pos.distanceTo(P.pos) * (p.pilot ? 1.6 : 0.8);
    if (s < bs) { bs = s; best = p; }
  }
  if (!best) { HANDS.y = 0.8; return; }
  const err = wrapA(heading(best.pos.x - P.pos.x, best.pos.z - P.pos.z) - P.yaw);
  HANDS.x = clamp(2 * err, -1, 1);
  const below = P.pos.y - best.pos.y;
  HANDS.y = below > 70 ? -1 : below >= 25 ? 0 : 0.8;
}


const SPECK = Object.freeze({ life: 0.4, s0: 0.03, s1: 0.03, a: 0.8, c: 0xffffff, drag: 0 });

export function air(P, h, dt) {
  const drop = P.why === 'drop' && L.t < 22;
  const ch = !!P.chute;
  const rip = !drop && !ch && P.t < 1.3;
  P.yaw += h.x * (ch ? 0.9 : rip ? 0.5 : 1.4) * dt;
  const y = h.y;
  let sink, want;
  if (ch) { sink = 12; want = 13; } else {
    if (drop) sink = y >= 0 ? lerp(30, 15, y) : lerp(30, 118, -y);
    else sink = y >= 0 ? lerp(64, 24, y) : lerp(64, 150, -y);
    want = (y >= 0 ? lerp(46, 58, y) : lerp(46, 40, -y)) * (drop ? 2.35 : 1);
  }
  const v = P.vel;
  let g = Math.sqrt(v.x * v.x + v.z * v.z);
  const rate = ch ? 1.6 : drop ? 0.6 : g > want ? (rip ? 1.7 : 1.1) : 0.7;
  // Turn the direction first, then scale it: blending both at once would cancel the drag.
  const wx = Math.sin(P.yaw), wz = -Math.cos(P.yaw);
  let dx = g > 1e-6 ? v.x / g : wx, dz = g > 1e-6 ? v.z / g : wz;
  const k = ease(ch ? 2 : 2.4, dt);
  dx += (wx - dx) * k;
  dz += (wz - dz) * k;
  const dl = Math.sqrt(dx * dx + dz * dz) || 1;
  g += (want - g) * ease(rate, dt);
  v.x = (dx / dl) * g;
  v.z = (dz / dl) * g;
  if (ch || drop) {
    const r = ch ? 2.4 : v.y > 0 ? 0.9 : 1.05;
    v.y += (-sink - v.y) * ease(r, dt);
  } else {
    const f = -v.y;
    if (f < sink) {
      const q = Math.max(0, f / sink);
      v.y -= (y < -0.3 ? 62 : 38) * (1 - q * q) * dt;
    } else v.y += (-sink - v.y) * ease(1.7, dt);
  }
  if (P.me && !ch && v.y < -30 && S.parts) {
    for (let i = 0; i < 2; i++) {
      S.parts.add(P.pos.x + (random() * 2 - 1) * 9, P.pos.y + v.y * 0.25 - random() * 14, P.pos.z + (random() * 2 - 1) * 9,
        0, 0, 0, SPECK);
    }
  }
  P.pos.addScaledVector(v, dt);
  P.lean += (h.x - P.lean) * ease(5, dt);
  const gh = groundH(P.pos.x, P.pos.z);
  if (!ch && v.y < 0 && P.pos.y - gh < 150) {
    P.chute = true;
    P.chT = 0;
    if (P.me) sfx.flare();
  }
  if (P.chute) P.chT += dt;
  // Touching the snow: at or below 0.2 m above it, however far one step carried the body.
  if (P.pos.y <= gh + 0.2) {
    P.pos.y = gh;
    v.set(0, 0, 0);
    P.chute = false;
    P.ph = 'foot';
    P.t = 0;
    P.sp = 0;
    P.cool = P.me ? 0 : 1.5 + random() * 2.5;
    if (P.me) { S.shake = Math.max(S.shake, 0.4); sfx.step(); }
  }
}

export function foot(P, h, dt) {
  P.yaw += 2.4 * h.x * dt;
  const x = P.pos.x, z = P.pos.z;
  const s = Math.max(Math.abs(groundH(x + 9, z) - groundH(x - 9, z)), Math.abs(groundH(x, z + 9) - groundH(x, z - 9))) / 18;
  const k = clamp(1.4 - 0.7 * s, 0.35, 1);
  const want = clamp(-h.y, -0.3, 1) * 7.2 * k;
  P.sp += (want - P.sp) * ease(6, dt);
  const fx = Math.sin(P.yaw), fz = -Math.cos(P.yaw);
  P.vel.set(fx * P.sp, 0, fz * P.sp);
  P.pos.x += fx * P.sp * dt;
  P.pos.z += fz * P.sp * dt;
  P.pos.y = groundH(P.pos.x, P.pos.z);
  if (P.me) {
    P.stepped += Math.abs(P.sp) * dt;
    if (P.stepped >= 1.4) { P.stepped = 0; sfx.step(); }
  }
  if (P.lit > 0) { P.lit = Math.max(0, P.lit - dt); glow(P); }
  P.warm -= (P.me ? 1 / 100 : 1 / 62) * dt;
  if (P.warm <= 0) P.warm = 0;
}
