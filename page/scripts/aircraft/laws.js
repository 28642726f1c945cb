// Flight settings and the extra flight laws a definition lists by name.
// A law is called law(p, dt, I) inside every flight step with the plane, the
// step and the one working flight table I shared by all planes; it may change
// anything in I, keeps its own state on the plane and allocates nothing.
import { clamp, lerp, ease } from '../core/math.js';

// The 40 flight settings; the defaults are the lancer's handling.
export const FLIGHT = Object.freeze({
  cruise: 245,
  burner: 395,
  brake: 135,
  accel: 0.13,
  burnAccel: 0.17,
  brakeAccel: 0.42,
  stall: 105,
  corner: 190,
  minAuth: 0.25,
  minSpeed: 75,
  dropRate: 0.018,
  roll: 3.3,
  pitch: 0.66,
  push: 0.34,
  aiPitch: 1,
  aiRoll: 1,
  rollResp: 9,
  pitchResp: 6,
  yawResp: 5,
  gMax: 9.4,
  gMin: -3,
  limit: 0,
  turnBleed: 2.6,
  burnTurnBleed: 1.9,
  climbCost: 0.85,
  glide: 0.9,
  glideStall: 88,
  ceiling: 8200,
  thin: 5200,
  assistBank: 1.32,
  assistTurn: 0.36,
  drift: 5.5,
  aoa: 0.016,
  aoaMax: 0.24,
  rotate: 84,
  takeoff: 19,
  approach: Object.freeze([200, 160, 115, 84]),
  dive: 1,
  rollout: 11,
  wheelBrake: 26,
});

// Share of the way from a to b, held to 0..1; a range of no width is a step.
const along = (x, a, b) => (b === a ? (x >= a ? 1 : 0) : clamp((x - a) / (b - a), 0, 1));

// Swing wings: spread when slow or with the gear out, swept when fast.
function sweep(p, dt, I) {
  // The definition's parameters (checked to be numbers when given) over the defaults.
  let from = 230, to = 335, burner = 70, turn = 0.7, roll = 0.75;
  const s = p.craft.sweep;
  if (s) {
    if (s.from !== undefined) from = s.from;
    if (s.to !== undefined) to = s.to;
    if (s.burner !== undefined) burner = s.burner;
    if (s.turn !== undefined) turn = s.turn;
    if (s.roll !== undefined) roll = s.roll;
  }
  let want;
  if (p.gearT > 0.05) want = 0;
  else if (typeof p.sweepSet === 'number' && p.sweepSet > 0) want = p.sweepSet;
  else want = along(p.sp, from, to);
  const now = typeof p.sweep === 'number' ? p.sweep : 0;
  const k = (p.sweep = now + (want - now) * ease(1.6, dt));
  I.burner += burner * k;
  const t = lerp(1, turn, k);
  I.e *= t;
  I.wy *= t;
  I.p *= lerp(1, roll, k);
  I.stall += 30 * k;
  I.corner += 30 * k;
}

// Bites hard, then bleeds speed in the turn.
function delta(p, dt, I) {
  const G = Math.max(0, p.g - 4);
  I.turnBleed += 0.22 * G;
  I.burnTurnBleed += 0.18 * G;
}

// Controls get heavy when fast.
function stiff(p, dt, I) {
  let from = 330, to = 480, share = 0.55;
  const s = p.craft.stiff; // checked to be three numbers when given
  if (s) { from = s[0]; to = s[1]; share = s[2]; }
  const q = lerp(1, share, along(p.sp, from, to));
  I.e *= q;
  I.p *= q;
  I.wy *= q;
}

// Feels its load: a full rack makes it slower to answer.
function heavy(p, dt, I) {
  const a = p.arms;
  let f = a && typeof a.frac === 'function' ? a.frac() : 0.7;
  if (!(f >= 0 && f <= 1)) f = f > 1 ? 1 : f < 0 ? 0 : 0.7;
  const k = 1 - 0.28 * f;
  I.rollResp *= k;
  I.pitchResp *= k;
  I.accel *= k;
  I.burnAccel *= k;
}

// Full control far below stall, and a tail slide on the brake.
function poststall(p, dt, I) {
  I.corner = Math.min(I.corner, 120);
  I.stall = Math.min(I.stall, 62);
  const want = I.brake ? clamp(Math.abs(I.e) / Math.max(0.1, I.pitch) / 0.6 - 0.6, 0, 1) : 0;
  const now = typeof p.slide === 'number' ? p.slide : 0;
  const slide = (p.slide = now + (want - now) * ease(3, dt));
  I.drift = lerp(I.drift, 1.6, slide);
  I.e *= 1 + 0.45 * slide;
}

// Nozzles that steer: most help when slow, more with the burner.
function thrustvector(p, dt, I) {
  const k = clamp((230 - p.sp) / 130, 0, 1) * (I.burn ? 1 : 0.55);
  I.e *= 1 + 0.35 * k;
  I.p *= 1 + 0.15 * k;
}

// Breathes better the faster it goes.
function ram(p, dt, I) {
  const k = clamp((p.sp - 300) / 160, 0, 1);
  I.burnAccel *= 1 + 0.9 * k;
  I.burnTurnBleed *= 1 - 0.3 * k;
}

// No air needed, hardly any drag: no thinning air, no stall; hangs on the brake.
function ion(p, dt, I) {
  I.thin = 1e6;
  I.glideStall = 0;
  I.stall = 0;
  I.corner = Math.min(I.corner, 60);
  I.minAuth = Math.max(I.minAuth, 0.7);
  if (I.brake) I.climbCost *= 0.2;
}

// No tail: a gentle, damped yaw against the roll, so rolling takes a moment.
function flyingwing(p, dt, I) {
  const wx = p.w && typeof p.w.x === 'number' ? p.w.x : 0;
  const now = typeof p.sway === 'number' ? p.sway : 0;
  const sway = (p.sway = now + (-0.05 * wx - now) * ease(1.6, dt));
  I.y += sway;
}

// Big straight wings: more pull when slow, a lower stall.
function float(p, dt, I) {
  I.e *= 1 + 0.2 * clamp((190 - p.sp) / 90, 0, 1);
  I.stall *= 0.72;
}

export const LAWS = Object.freeze({ sweep, delta, stiff, heavy, poststall, thrustvector, ram, ion, flyingwing, float });
