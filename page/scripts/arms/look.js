// What weapons look like in the air. Stand-in until the weapon effects are built: the
// tables' names, the effects target, the ground's surface, and drawing calls that
// keep their bookkeeping but draw nothing.
import { S } from '../core/state.js';
import { groundH } from '../render/world.js';
import { slope } from '../world/avalanche.js';
import { SOUNDS } from './sound.js';

export { SOUNDS };

const names = (list) => Object.freeze(Object.fromEntries(list.map((n) => [n, n])));
export const TRAILS = names(['none', 'smoke', 'long', 'whip', 'wisp', 'rocket', 'dark', 'vapour']);
export const BOOMS = names(['fireball', 'pop', 'flak', 'flakbig', 'ground', 'bomb', 'snow', 'split', 'emp']);
export const IMPACTS = names(['none', 'blast', 'bullet', 'shell', 'bomblet', 'burn', 'pierce']);
export const MUZZLES = names(['none', 'flash', 'rotary', 'heavy', 'lance', 'rail']);

const sink = { add() {} };
// The live effects target: the shared particles, and sparks.
export const fx = {
  get P() { return S.parts && typeof S.parts.add === 'function' ? S.parts : sink; },
  spark(p, v, life, c, w) {},
};

const _m = { x: 0, z: 0, m: 0 };
export function surface(x, z) {
  const h = groundH(x, z);
  if (h < 832) return 'ice';
  const s = slope(x, z, _m);
  const m = s && Number.isFinite(s.m) ? s.m : 0;
  return m > 1.05 ? 'rock' : 'snow';
}

export function drawSparks(dt, trc) {}
export function clearSparks() {}
export function shiftSparks(x, z) {}
export function trail(X, m, look, M, p0, p1, cap = 40, k = 1, dt) {}
export function endTrail(m, now) {}
export function ageTrails(dt, all) {}
export function flame(scene, F) { return { F, on: 0 }; }
export function setFlame(o, m, on, k = 3) { if (o) o.on = on; }
export function freeFlame(o) {}
export function blowUp(X, name, p, v, k, surf) {}
export function impact(X, name, p, v, surf) {}
export function beam(p, q, col, w, life = 0, key) {}
export function drawBeams(dt) {}
export function clearBeams() {}
export function shiftBeams(x, z) {}
export function streak(X, p, q, B) {}
export function canopy() { return null; }
