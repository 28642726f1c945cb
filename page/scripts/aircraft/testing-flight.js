// How an aircraft flies, measured: cruise and burner speeds, the time to 300 m/s,
// sustained and best turn, roll rate and stall speed. Every trial flies one fresh grey
// plane of the aircraft, kept out of the world, in steps of 1/60 s; nothing here
// needs a page, so the same numbers come out in Node.
import { Vector3 } from 'three';
import { Plane } from '../sim/plane.js';
import { AIRCRAFT, craft } from './index.js';
import { clamp } from '../core/math.js';

export const DT = 1 / 60;
const DEG = 57.3;
const TAU = 2 * Math.PI;
const START = Object.freeze([9000, 4000, 14000]);
const WINDOW = 30;
const BEST_FROM = Object.freeze([140, 180, 220, 260, 300, 340]);
const _dir = new Vector3();
const ring = new Float64Array(WINDOW);

const tenth = (v) => Math.round(v * 10) / 10;

// The compass heading of the nose.
export const headingOf = (p) => Math.atan2(p.f.x, -p.f.z);

// The turn from heading b to heading a, in (−π, π]: a turn through ±π is a small
// step, not a jump of a whole circle.
export function turned(a, b) {
  let d = (a - b) % TAU;
  if (d > Math.PI) d -= TAU;
  else if (d <= -Math.PI) d += TAU;
  return d;
}

// The plane as every trial starts: at the test point, level on heading h at speed sp,
// not rotating, wings spread, 1 g, no burner, no brake, gear up.
export function fresh(p, sp, h = 0) {
  p.place(START[0], START[1], START[2], h, sp);
  p.w.set(0, 0, 0);
  p.g = 1;
  p.burn = 0;
  p.thr = 0.7;
  p.brakeT = 0;
  p.aoa = 0;
  p.sweep = 0;
  p.slide = 0;
  p.sway = 0;
  p.gearT = 0;
  p.tk = 0;
  p.gs = '';
  p.sf.el = 0; p.sf.rl = 0; p.sf.yw = 0;
  return p;
}

// One step of level flight: toward the horizon, easing back to 4000 m, pulling at most 0.3.
function level(p, burn) {
  _dir.set(0, clamp((START[1] - p.pos.y) / 900, -0.2, 0.2), -1);
  p.steer(DT, _dir, 0.3, burn, false);
}

// A turn at speed v for s seconds, flown as easy flying would with the stick held
// right back and over: bank toward the wanted bank, full pull, the horizon's turn.
// The rate is the heading's change per step averaged over the last 30 steps (over
// the steps so far in the first half second); `rate` is the last such average,
// `best` the largest and `least` the smallest, in radians a second.
export function turn(p, v, s, burn, h = 0) {
  fresh(p, v, h);
  const F = p.craft.flight;
  const most = 0.94 * F.roll;
  const n = Math.round(s / DT);
  let last = headingOf(p), rate = 0, best = -Infinity, least = Infinity;
  for (let i = 0; i < n; i++) {
    const b = Math.atan2(-p.r.y, p.u.y);
    const fy = p.f.y;
    const want = clamp(F.assistBank + 2.5 * fy, 0.6, 1.9);
    const roll = clamp(3.2 * (want - b), -most, most);
    const wy = Math.sin(clamp(b, -1.5, 1.5)) * F.assistTurn * (1 - fy * fy);
    p.fly(DT, roll, F.pitch, 0, wy, burn, false);
    const hd = headingOf(p);
    ring[i % WINDOW] = turned(hd, last) / DT;
    last = hd;
    const k = Math.min(i + 1, WINDOW);
    let sum = 0;
    for (let j = 0; j < k; j++) sum += ring[j];
    rate = sum / k;
    if (rate > best) best = rate;
    if (rate < least) least = rate;
  }
  return { rate, best, least, sp: p.sp };
}

// The highest speed, from 200 m/s down to 21, at which one step on the brake from a
// fresh start lets the nose drop; 0 when it never does.
function stallOf(p) {
  for (let v = 200; v >= 21; v--) {
    fresh(p, v);
    p.fly(DT, 0, 0, 0, 0, false, true);
    // The stall turns the attitude after the step has set the axes: read the nose anew.
    p.axes();
    if (p.f.y < -0.00001) return v;
  }
  return 0;
}

// Every trial of one aircraft definition.
function measure(def) {
  const p = new Plane(false, 'grey', def.id);
  try {
    fresh(p, 200);
    for (let i = 0; i < 3600; i++) level(p, false);
    const cruise = Math.round(p.sp);

    fresh(p, 150);
    let steps = 0;
    while (p.sp < 300 && steps < 3600) { level(p, true); steps++; }
    const to300 = tenth(steps * DT);
    for (let i = 0; i < 3600; i++) level(p, true);
    const burner = Math.round(p.sp);

    const held = turn(p, 260, 25, true);
    const sustained = tenth(held.rate * DEG);

    let best = -Infinity, bestAt = BEST_FROM[0];
    for (const v of BEST_FROM) {
      const t = turn(p, v, 4, true);
      if (t.best > best) { best = t.best; bestAt = v; }
    }

    fresh(p, 240);
    let roll = 0;
    for (let i = 0; i < 120; i++) {
      p.fly(DT, p.craft.flight.roll, 0, 0, 0, false, false);
      roll = Math.max(roll, Math.abs(p.w.x));
    }

    return {
      id: def.id, cruise, to300, burner, sustained, held: Math.round(held.sp), best: tenth(best * DEG), bestAt,
      roll: Math.round(roll * DEG), stall: stallOf(p),
    };
  } finally {
    p.dispose();
  }
}

// One aircraft's figures (an unknown id measures the registry's fallback), or every
// aircraft's when no id is given.
export function flight(id) {
  if (id === undefined) return AIRCRAFT.map(measure);
  return measure(craft(id));
}
