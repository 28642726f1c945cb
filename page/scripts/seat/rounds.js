// The rounds, for now only the first one's scramble: the storm stands at 5000 m, no
// twist is ever drawn and no horn sounds, so a match runs until one pilot is left.
// The phase clock counts down and stays at 0.
import { S, rec } from '../core/state.js';
import { ease } from '../core/math.js';
import { boom, freshSys } from '../sim/plane.js';
import { L, flying } from './game.js';
import { empty } from './seats.js';

export { boom, empty, ease, rec };

export const PLAN = Object.freeze([
  Object.freeze({ r: 5000, len: 36, keep: 21 }), Object.freeze({ r: 3700, len: 33, keep: 16 }),
  Object.freeze({ r: 2800, len: 30, keep: 11 }), Object.freeze({ r: 2100, len: 28, keep: 6 }),
]);
export const TWISTS = Object.freeze({});

export const has = (id) => !!L.ro && L.ro.tw.includes(id);
export const ending = () => !!L.ro && (L.ro.ph === 'intro' || L.ro.ph === 'final');
export const seated = (P) => flying(P) && !P.plane.doom;

export function start() {
  const r = PLAN[0].r;
  L.ro = { n: 1, ph: 'scramble', t: PLAN[0].len, len: PLAN[0].len, tw: [], twist: null, r, from: r, to: r,
    moveT: 9, on: 0, trade: 9, said: false, cast: [] };
  L.zone.r = r;
}

export function stop() {}

export function step(dt) {
  const ro = L.ro;
  if (!ro) return;
  ro.moveT += dt;
  ro.t = Math.max(0, ro.t - dt);
  L.zone.r = ro.r;
}

export function frame() {}
export function mirror() {}
export function sky() {}

// A jet made as new.
export function fix(p) {
  if (!p) return;
  p.hp = 100;
  p.fireT = 0;
  p.stunT = 0;
  p.leak = false;
  p.limp = 0;
  p.doom = false;
  p.gold = false;
  p.sys = freshSys();
  if (typeof p.apply === 'function') p.apply();
  if (p.arms && typeof p.arms.rearm === 'function') p.arms.rearm(1);
}

export function light(base) { return base; }
export function lights() {}
export function shift() {}
void S;
