// Munition trails: puffs laid along the path while the motor burns (and a little
// after), or one vapour ribbon per munition that fades on after the munition is gone.
// Ribbons are pooled; a step allocates nothing once the pools are warm.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { random } from './look-random.js';
import { Ribbon } from '../render/fx.js';
import { from } from './table.js';

const NONE = Object.freeze({});
const fin = Number.isFinite;
const num = (v, d) => (typeof v === 'number' && fin(v) ? v : d);
const r1 = () => random() * 2 - 1;

// The one option record every puff is added with.
const O = { life: 1, s0: 1, s1: 1, a: 1, heat: 0, alb: 0.8, drag: 1, grav: 0 };
function opt(life, s0, s1, a, heat, alb, drag) {
  O.life = life; O.s0 = s0; O.s1 = s1; O.a = a; O.heat = heat; O.alb = alb; O.drag = drag;
  return O;
}

// gap, tail, jitter and backward speed in metres, seconds and m/s; puff(m) fills the
// option record for one puff.
const rec = (gap, tail, jitter, back, puff, more) => Object.freeze({ gap, tail, jitter, back, puff, ...more });
export const TRAILS = Object.freeze({
  none: rec(0, 0, 0, 0, null),
  smoke: rec(4.2, 0.4, 0.15, 8, () => opt(3.6 + 1.6 * random(), 0.55, 4.6, 0.55, 0, 0.95, 1.4)),
  long: rec(5.4, 0.4, 0.2, 8, (m) => (m.on > 0.9
    ? opt(5.5 + 2.5 * random(), 0.7, 6.2, 0.6, 0, 0.96, 1.3)
    : opt(3, 0.4, 3, 0.26, 0, 0.96, 1.3))),
  whip: rec(3.4, 0.25, 0.12, 12, () => opt(1.8 + 0.8 * random(), 0.4, 2.9, 0.5, 0, 0.72, 1.8)),
  wisp: rec(0, 0.2, 0, 0, null, { ribbon: true }),
  rocket: rec(4, 0.15, 0.15, 14, () => opt(1.3 + 0.9 * random(), 0.35, 2.8, 0.5, 0.36, 0.55, 2)),
  dark: rec(4.4, 0.5, 0.2, 9, () => opt(2.8 + 1.6 * random(), 0.6, 4.4, 0.62, 0.45, 0.24, 1.4)),
  vapour: rec(11, 0, 0.3, 0, () => opt(0.9, 0.12, 0.9, 0.2, 0, 1, 1), { always: true, after: 0.6, drift: 0.3 }),
});

// Ribbon look: widths, life and the time between points.
const RB = Object.freeze({ n: 80, a: 0.75, w0: 0.16, w1: 1.5, life: 2.4, step: 0.03 });
export const FADE = 2.5;     // a ribbon outlives its munition this long
export const KEEP = 40;      // idle ribbons kept for reuse
const ORPHAN = 30;           // steps a ribbon may go untouched before it is taken as left behind

const used = [];             // every ribbon out of the pool: on a munition or fading
const idle = [];
let ticks = 0;

export const ribbonCounts = () => ({ used: used.length, idle: idle.length, fading: used.reduce((n, r) => n + (r.fade >= 0 ? 1 : 0), 0) });

function take(m, scene) {
  let rb = idle.pop();
  if (!rb) rb = new Ribbon(scene, RB.n);
  else if (scene && rb.mesh.parent !== scene) { if (rb.mesh.parent) rb.mesh.parent.remove(rb.mesh); scene.add(rb.mesh); }
  rb.own = m;
  rb.fade = -1;
  rb.tick = ticks;
  used.push(rb);
  return rb;
}

function release(rb) {
  rb.clear();
  rb.own = null;
  rb.fade = -1;
  const i = used.indexOf(rb);
  if (i >= 0) { used[i] = used[used.length - 1]; used.pop(); }
  if (idle.length < KEEP) idle.push(rb);
  else rb.dispose();
}

// Whether munition m's trail is laid now, and how strongly (1 while the motor burns,
// falling to 0 over the tail).
function laying(m, T, M) {
  if (T.always) return m.t > T.after ? 1 : 0;
  const type = typeof M.type === 'string' ? M.type : 'boost';
  // Under its canopy a mine lays nothing until it wakes.
  if (type === 'hang' && m.wake === undefined) return 0;
  const t = m.wake !== undefined && fin(m.wake) ? m.t - m.wake : m.t;
  const delay = num(M.delay, 0.1), end = delay + num(M.burn, 0) + num(M.burn2, 0);
  if (!(t > delay)) return 0;
  if (t < end) return 1;
  return t < end + T.tail ? 1 - (t - end) / T.tail : 0;
}

const _d = new Vector3();

// Lays munition m's trail from p0 to p1 over this step (at most cap puffs; k scales the
// gap). M is the munition's motor record; anything else falls back to its weapon's.
export function trail(X, m, look, M, p0, p1, cap = 40, k = 1, dt) {
  if (!m || !look || !p1) return;
  const fn = from(TRAILS, look.trail, 'none');
  if (typeof fn === 'function') { fn(X, m, look, M, p0, p1, cap, k, dt); return; }
  const T = fn || TRAILS.none;
  if (T === TRAILS.none) return;
  const motor = M && typeof M === 'object' && !M.isObject3D ? M : (m.arm && m.arm.motor) || NONE;
  if (!(dt >= 0)) dt = 1 / 60;
  const on = laying(m, T, motor);
  if (T.ribbon) { ribbon(m, on, p1, dt, X); return; }
  if (!(on > 0) || !p0 || !X || !X.P) return;
  if (!(fin(p0.x) && fin(p0.y) && fin(p0.z) && fin(p1.x) && fin(p1.y) && fin(p1.z))) { m.lay = 0; return; }
  _d.copy(p1).sub(p0);
  const dist = _d.length();
  const gap = T.gap * (k > 0 && fin(k) ? k : 1);
  if (!(dist > 1e-6) || !(gap > 0)) return;
  _d.multiplyScalar(1 / dist);
  cap = Math.max(0, Math.min(40, Math.floor(num(cap, 40))));
  let first, count;
  if (T.always && dist < gap) {
    // A short step lays its one puff only by chance: on average one every gap metres.
    if (random() >= dist / gap) return;
    first = dist; count = 1;
  } else {
    const lay = num(m.lay, gap);
    first = gap - Math.min(gap, lay);
    count = first <= dist ? 1 + Math.floor((dist - first) / gap) : 0;
    m.lay = count ? dist - (first + (count - 1) * gap) : lay + dist;
  }
  // Over the cap, the newest stretch of the path is the one drawn.
  let skip = 0;
  if (count > cap) { skip = count - cap; count = cap; }
  const f = m.f && fin(m.f.x) ? m.f : _d, back = T.back, j = T.jitter, drift = T.drift || 1.4;
  for (let i = 0; i < count; i++) {
    const s = first + (skip + i) * gap;
    X.P.add(p0.x + _d.x * s + r1() * j, p0.y + _d.y * s + r1() * j, p0.z + _d.z * s + r1() * j,
      r1() * drift - f.x * back, r1() * drift - f.y * back, r1() * drift - f.z * back, T.puff(m));
  }
}

function ribbon(m, on, p, dt, X) {
  let rb = m.rb;
  const ok = fin(p.x) && fin(p.y) && fin(p.z);
  if (on > 0 && ok) {
    if (!rb || rb.own !== m) rb = m.rb = take(m, (X && X.scene) || S.fxs || S.scene);
    rb.update(dt, p.x, p.y, p.z, RB.a * (m.on > 0 ? 1 : on), RB.w0, RB.w1, RB.life, RB.step);
  } else if (rb && rb.own === m) rb.update(dt, null, 0, 0, 0, RB.w0, RB.w1, RB.life, RB.step);
  if (rb) rb.tick = ticks;
}

// The munition is gone: its ribbon fades on (now true: cleared and kept at once).
export function endTrail(m, now) {
  if (!m) return;
  m.lay = undefined;
  const rb = m.rb;
  if (!rb) return;
  m.rb = null;
  if (rb.own !== m) return;
  rb.own = null;
  if (now === true) release(rb);
  else rb.fade = 0;
}

// Once per step: fading ribbons age and, after their time, go back to the pool. A
// ribbon whose munition left without ending it (nothing laid on it for a while, its
// munition no longer in `all`) fades the same way.
export function ageTrails(dt, all) {
  ticks++;
  if (!(dt >= 0)) dt = 0;
  if (Array.isArray(all)) for (let i = 0; i < all.length; i++) { const m = all[i]; if (m && m.rb) m.rb.tick = ticks; }
  for (let i = used.length - 1; i >= 0; i--) {
    const rb = used[i];
    if (rb.fade < 0) {
      if (ticks - rb.tick <= ORPHAN) continue;
      if (rb.own && rb.own.rb === rb) rb.own.rb = null;
      rb.own = null;
      rb.fade = 0;
    }
    rb.fade += dt;
    if (rb.fade >= FADE) release(rb);
    else rb.update(dt, null, 0, 0, 0, RB.w0, RB.w1, RB.life, RB.step);
  }
}

// Every fading ribbon ends at once.
export function clearTrails() {
  for (let i = used.length - 1; i >= 0; i--) if (used[i].fade >= 0) release(used[i]);
}

export function shiftTrails(x, z) {
  for (let i = 0; i < used.length; i++) used[i].shift(x, z);
}
