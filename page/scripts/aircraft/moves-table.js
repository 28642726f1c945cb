// The eight signature moves: what each does when it starts, every flight step while it
// lasts and when it ends, and when a computer pilot reaches for it. Steps run inside
// the flight step of every plane: they use the scratch below and allocate nothing.
import { Quaternion, Vector3 } from 'three';
import { S } from '../core/state.js';
import { emit } from '../core/plug.js';
import { clamp, ease, rnd, random, X, Z } from '../core/math.js';
import { groundH } from '../render/world.js';

// Scratch, used within one call only.
const _q = new Quaternion();
const _v = new Vector3();
const _w = new Vector3();

const TAU = 2 * Math.PI;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
// Two sides differ the way the weapons tell friend from foe.
const sideOf = (x) => !!(x && x.foe);

// The screen shakes for the player's jet only.
export function shake(p, k) {
  if (p === S.me && !(S.shake >= k)) S.shake = k;
}

// Every munition aimed at p (within range metres, each with the chance) drops it.
export function lose(p, range, chance) {
  const list = S.msls;
  const r2 = range * range;
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (!m || m.tgt !== p || !m.pos) continue;
    if (!(m.pos.distanceToSquared(p.pos) <= r2)) continue;
    if (chance >= 1 || random() < chance) m.tgt = null;
  }
}

// n particles at a random point of the plane's frame (z shifted by back metres toward
// the tail), moving with the plane at 0.9 of its velocity, ± 6 m/s on each axis.
export function spray(p, n, back, o) {
  const P = S.parts;
  if (!P) return;
  const v = p.vel;
  for (let i = 0; i < n; i++) {
    _v.set(rnd(1.2), rnd(0.4), back + rnd(2)).applyQuaternion(p.q).add(p.pos);
    P.add(_v.x, _v.y, _v.z, v.x * 0.9 + rnd(6), v.y * 0.9 + rnd(6), v.z * 0.9 + rnd(6), o);
  }
}

// A moving light at (x, y, z): the lights take strength in units of 900.
const FLASH_AT = new Vector3();
function flash(x, y, z, strength, o) {
  emit('light', FLASH_AT.set(x, y, z), strength / 900, o);
}

const VAPOUR = Object.freeze({ life: 0.4, s0: 1, s1: 4, a: 0.35, alb: 1, drag: 0.6 });
const SMOKE = Object.freeze({ life: 0.5, s0: 0.8, s1: 3.4, a: 0.3, heat: 0.7, alb: 0.6, drag: 1 });
const GREY = Object.freeze({ life: 1.4, s0: 0.6, s1: 4, a: 0.4, alb: 1, drag: 1.4 });
const SPARK = Object.freeze({ life: 0.35, s0: 1.4, s1: 0.2, a: 0.8, heat: 6, alb: 1, drag: 1 });
const DASH_LIGHT = Object.freeze({ r: 26, life: 0.8 });
const JAM_LIGHT = Object.freeze({ c: Object.freeze([0.4, 0.7, 1]), r: 40, life: 0.5 });
const BLINK_LIGHT = Object.freeze({ c: Object.freeze([0.3, 0.75, 1]), r: 45, life: 0.5 });

const dist = (a, b) => (a && b && a.pos && b.pos ? a.pos.distanceTo(b.pos) : Infinity);

// ---- Flick roll --------------------------------------------------------------------

const FLICK_T = 0.75;

// The roll's side: the player's stick when pushed past 0.2, else the way it rolls.
function flickSide(p) {
  if (p === S.me && fin(S.sx) && Math.abs(S.sx) > 0.2) return S.sx > 0 ? 1 : -1;
  return p.w && p.w.x < 0 ? -1 : 1;
}

// The right wing made level and unit; at 90° of bank it has no level part, so the
// nose's level right side stands in, and world +x when the nose is vertical too.
export function levelRight(p, out) {
  out.set(p.r.x, 0, p.r.z);
  let l = out.length();
  if (l > 1e-6) return out.multiplyScalar(1 / l);
  out.set(-p.f.z, 0, p.f.x);  // nose × up, levelled
  l = out.length();
  if (l > 1e-6) return out.multiplyScalar(1 / l);
  return out.set(1, 0, 0);
}

// ---- Flip --------------------------------------------------------------------------

export const FLIP_T = 1.05;
// Share of the half-turn made by time t: the integral of the pitch rate
// (0.4 + 0.942 sin(π t / 1.05)), scaled so the whole comes to exactly one half-turn
// and any step that crosses the end is cut there.
const FLIP_K = 0.4 * FLIP_T + 0.942 * 2 * FLIP_T / Math.PI;
export function flipShare(t) {
  const s = clamp(t, 0, FLIP_T);
  return (0.4 * s + 0.942 * FLIP_T / Math.PI * (1 - Math.cos(Math.PI * s / FLIP_T))) / FLIP_K;
}

// ---- Jammer ------------------------------------------------------------------------

export const JAM = Object.freeze({ msl: 2600, near: 700, far: 3000, blind: 1.6 });

function jamStep(p) {
  const side = sideOf(p);
  const list = S.msls;
  const m2 = JAM.msl * JAM.msl;
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (!m || !m.tgt || !m.pos || sideOf(m.tgt) !== side) continue;
    if (m.pos.distanceToSquared(p.pos) <= m2) m.tgt = null;
  }
  const planes = S.planes;
  const n2 = JAM.near * JAM.near, f2 = JAM.far * JAM.far;
  for (let i = 0; i < planes.length; i++) {
    const q = planes[i];
    if (q === p || q === S.me || !q.alive || sideOf(q) === side || !q.ai) continue;
    const d2 = q.pos.distanceToSquared(p.pos);
    if (d2 < n2 || d2 > f2) continue;
    const A = q.ai;
    const back = S.time - JAM.blind;
    if (!(A.seen <= back)) A.seen = back;
    A.why = 'JAMMED';
  }
}

// ---- Blink -------------------------------------------------------------------------

const BLINK_V = 1450;

function blinkFlash(p) {
  flash(p.pos.x, p.pos.y, p.pos.z, 1400, BLINK_LIGHT);
}

// ---- Damage control ----------------------------------------------------------------

const SYS_ORDER = Object.freeze(['L', 'R', 'WL', 'WR', 'HUD', 'TAIL']);

function hurt(p) {
  const s = p.sys;
  if (p.hp <= 92 || p.leak || p.fireT > 0) return true;
  if (s) for (let i = 0; i < SYS_ORDER.length; i++) if (fin(s[SYS_ORDER[i]]) && s[SYS_ORDER[i]] < 1) return true;
  return false;
}

function mendStart(p) {
  if (!hurt(p)) return false;
  p.fireT = 0;
  const s = p.sys;
  if (s) {
    let low = null, lv = Infinity;
    for (let i = 0; i < SYS_ORDER.length; i++) {
      const k = SYS_ORDER[i];
      const v = fin(s[k]) ? s[k] : 1;
      if (v < lv) { lv = v; low = k; }
    }
    if (low !== null && lv < 1) s[low] = Math.min(1, Math.max(0, lv) + 0.5);
  }
  p.leak = false;
  if (!p.flame && p.hp >= 45 && s && s.L > 0 && s.R > 0) p.limp = 0;
  if (typeof p.apply === 'function') p.apply();
  return true;
}

// ---- The table ---------------------------------------------------------------------

export const MOVES = Object.freeze({
  snap: Object.freeze({
    name: 'Snap turn', hint: 'turns much harder for two seconds, costs speed', time: 2.2, cool: 11,
    use(p) { shake(p, 0.5); },
    step(p, dt, I) {
      I.corner = Math.min(I.corner, 130);
      I.e *= 1.55;
      I.wy *= 1.4;
      I.turnBleed *= 2.3;
      I.burnTurnBleed *= 2.3;
      if (p.g > 4 && random() < 60 * dt) spray(p, 1, 0, VAPOUR);
    },
    end() {},
    ai: (p, c) => c.d < 1100 && p.sp > 190,
  }),
  flick: Object.freeze({
    name: 'Flick roll', hint: 'dodges sideways and shakes off close missiles', time: FLICK_T, cool: 7,
    use(p) {
      const D = flickSide(p);
      p.flickD = D;
      const side = p.flickV || (p.flickV = new Vector3());
      levelRight(p, side).multiplyScalar(D);
      lose(p, 700, 0.6);
      shake(p, 0.4);
    },
    step(p, dt, I) {
      I.p = 0;
      I.e *= 0.4;
      const t = p.mv.t;
      const D = p.flickD === -1 ? -1 : 1;
      // One whole roll over the move: the step that crosses its end is cut there.
      const a = (Math.min(t + dt, FLICK_T) - Math.min(t, FLICK_T)) * TAU / FLICK_T;
      if (a > 0) {
        p.q.multiply(_q.setFromAxisAngle(Z, -D * a));
        p.q.normalize();
        p.axes();
      }
      if (p.flickV) p.pos.addScaledVector(p.flickV, 95 * Math.sin(Math.PI * t / FLICK_T) * dt);
    },
    end() {},
    ai: (p, c) => !!c.inc || dist(c.six, p) < 700,
  }),
  dash: Object.freeze({
    name: 'Dash', hint: 'boosters fire: straight, and very fast', time: 5, cool: 22,
    use(p) {
      p.sweepSet = 1;
      shake(p, 0.7);
      flash(p.pos.x - p.f.x * 10, p.pos.y - p.f.y * 10, p.pos.z - p.f.z * 10, 900, DASH_LIGHT);
    },
    step(p, dt, I) {
      I.burn = true;
      I.brake = false;
      I.burner += 170;
      I.burnAccel *= 2.6;
      I.e *= 0.55;
      I.wy *= 0.6;
      if (random() < 50 * dt) spray(p, 1, 0.5 * lengthOf(p), SMOKE);
    },
    end(p) { p.sweepSet = 0; },
    ai(p, c) {
      if (c.six && dist(c.six, p) > 500) return true;
      if (!(c.d > 3800) || !c.t || !c.t.pos) return false;
      _v.subVectors(c.t.pos, p.pos);
      const l = _v.length();
      return l > 1e-6 && _v.dot(p.f) / l > 0.9;
    },
  }),
  mend: Object.freeze({
    name: 'Damage control', hint: 'puts out fires, stops leaks and patches the worst fault', time: 4, cool: 45,
    use: mendStart,
    step(p, dt) {
      p.hp = Math.min(100, p.hp + 4 * dt);
      if (random() < 30 * dt) spray(p, 1, 3, GREY);
    },
    end() {},
    ai: (p) => p.hp < 55,
  }),
  cloak: Object.freeze({
    name: 'Cloak', hint: 'pilots and seekers lose you; firing gives you away', time: 10, cool: 22,
    use(p) { lose(p, Infinity, 1); },
    step(p, dt, I) {
      const want = p.gun || p.burn > 0.5 ? 0.25 : 1;
      p.veil += (want - p.veil) * ease(4, dt);
      I.burner -= 60;
    },
    end() {},
    ai: (p, c) => !!c.inc || c.d > 1600,
  }),
  flip: Object.freeze({
    name: 'Flip', hint: 'swaps ends in one second to face whoever is behind you', time: 2.6, cool: 14,
    use(p) {
      if (p.flame) return false;
      shake(p, 0.9);
      return true;
    },
    step(p, dt, I) {
      const t = p.mv.t;
      I.stall = 0;
      I.corner = 60;
      if (t < FLIP_T) {
        const a = Math.PI * (flipShare(t + dt) - flipShare(t));
        p.q.multiply(_q.setFromAxisAngle(X, a));
        p.q.normalize();
        p.axes();
        // The half-turn is the move's alone: no rate left from before adds to it.
        p.w.set(0, 0, 0);
        I.e = 0; I.p = 0; I.wy = 0; I.y = 0;
        I.drift = 0.12;
        p.sp = Math.max(95, p.sp - 60 * dt);
        // The climb through the half-turn must not pull it under that either.
        if (!(I.minSpeed >= 95)) I.minSpeed = 95;
        if (random() < 70 * dt) spray(p, 1, 0, VAPOUR);
      } else {
        const bank = Math.atan2(-p.r.y, p.u.y);
        I.p += clamp(-4 * bank, -4.5, 4.5);
        I.burn = true;
        I.burnAccel *= 3;
        I.drift = 1.4 + 2 * (t - FLIP_T);
      }
    },
    end() {},
    ai: (p, c) => dist(c.six, p) < 900 && p.pos.y - groundH(p.pos.x, p.pos.z) > 350,
  }),
  jam: Object.freeze({
    name: 'Jammer', hint: 'missiles near you and your flight go blind for six seconds', time: 6, cool: 30,
    use(p) {
      flash(p.pos.x, p.pos.y, p.pos.z, 700, JAM_LIGHT);
      shake(p, 0.3);
    },
    step: jamStep,
    end() {},
    ai: (p, c) => !!c.inc,
  }),
  blink: Object.freeze({
    name: 'Blink', hint: 'jumps 400 metres ahead, untouchable on the way', time: 0.28, cool: 9,
    use(p) {
      lose(p, Infinity, 0.8);
      blinkFlash(p);
      shake(p, 0.8);
    },
    step(p, dt) {
      p.pos.addScaledVector(p.f, BLINK_V * dt);
      const floor = groundH(p.pos.x, p.pos.z) + 40;
      if (p.pos.y < floor) p.pos.y = floor;
      const P = S.parts;
      if (P) for (let i = 0; i < 5; i++) {
        _w.copy(p.pos).addScaledVector(p.f, rnd(30));
        P.add(_w.x, _w.y, _w.z, p.vel.x, p.vel.y, p.vel.z, SPARK);
      }
    },
    end: blinkFlash,
    ai: (p, c) => !!c.inc || dist(c.six, p) < 600,
  }),
});

function lengthOf(p) {
  const s = p.craft && p.craft.size;
  return s && fin(s.length) ? s.length : 15;
}
