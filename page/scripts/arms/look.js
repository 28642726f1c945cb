// What weapons look like in the air: the effects target, the ground's surface, the
// named explosions, impacts, muzzles and trails, sparks, plumes, beams, rail streaks
// and the parachute of hanging mines. The pieces live in the look-* modules; this one
// joins them under the names the weapons and films call.
import { S } from '../core/state.js';
import { groundH } from '../render/world.js';
import { slope } from '../world/avalanche.js';
import { BASES, nearest, local } from '../world/base.js';
import { SOUNDS } from './sound.js';
import { build } from './kit.js';
import { from } from './table.js';
import { addSpark, stepSparks, clearSparkPool, shiftSparkPool } from './look-sparks.js';
import { BOOMS, IMPACTS, MUZZLES, ALBEDO, rings } from './look-recipes.js';
import { TRAILS, trail, endTrail, ageTrails, clearTrails, shiftTrails } from './look-trails.js';
import { beam, drawBeams, clearBeams, shiftBeams } from './look-beams.js';

export { SOUNDS, TRAILS, BOOMS, IMPACTS, MUZZLES, ALBEDO };
export { trail, endTrail, ageTrails, beam, drawBeams, clearBeams, shiftBeams };
export { flame, setFlame, freeFlame } from './look-plume.js';

const fin = Number.isFinite;
const sink = Object.freeze({ add() { return -1; } });
const SPARK_C = Object.freeze([40, 17, 5]);

// The live effects target: the shared particles, and sparks.
export const fx = {
  get P() { return S.parts && typeof S.parts.add === 'function' ? S.parts : sink; },
  spark(p, v, life, c, w) {
    if (!p || !v) return;
    const col = Array.isArray(c) ? c : SPARK_C;
    addSpark(p.x, p.y, p.z, v.x, v.y, v.z, fin(life) ? life : 0.3, col[0], col[1], col[2], w);
  },
};

// What lies under (x, z): the frozen valley floor below 832 m (concrete by a runway),
// above it rock where the slope is steep, else snow.
const _m = { x: 0, z: 0, m: 0 };
const _at = { x: 0, z: 0 };
const _loc = { a: 0, r: 0 };
export function surface(x, z) {
  if (!fin(x) || !fin(z)) return 'air';
  const h = groundH(x, z);
  if (h < 832) {
    if (BASES.length) {
      _at.x = x; _at.z = z;
      const b = nearest(_at);
      local(b, _at, _loc);
      if (Math.abs(_loc.a) <= 1700 && Math.abs(_loc.r) <= 320) return 'concrete';
    }
    return 'ice';
  }
  const s = slope(x, z, _m);
  return s && s.m > 1.05 ? 'rock' : 'snow';
}

export function drawSparks(dt, trc) { stepSparks(dt, trc); }

// Every spark goes, and every fading trail ends with them.
export function clearSparks() {
  clearSparkPool();
  clearTrails();
}

export function shiftSparks(x, z) {
  shiftSparkPool(x, z);
  shiftTrails(x, z);
}

const okPoint = (p) => p && fin(p.x) && fin(p.y) && fin(p.z);
const ZERO = Object.freeze({ x: 0, y: 0, z: 0 });
const okV = (v) => (v && fin(v.x) && fin(v.y) && fin(v.z) ? v : ZERO);

// An explosion by name (a function stands for itself; unknown names are the fireball).
export function blowUp(X, name, p, v, k, surf) {
  if (!X || !okPoint(p)) return;
  const f = from(BOOMS, name, 'fireball');
  k = fin(k) ? Math.min(Math.max(k, 0), 8) : 1;
  if (!(k > 0)) return;
  f(X, p, okV(v), k, typeof surf === 'string' ? surf : 'air');
}

// A small impact by name, answering to the surface hit ("none" when unknown).
export function impact(X, name, p, v, surf) {
  if (!X || !okPoint(p)) return;
  const f = from(IMPACTS, name, 'none');
  f(X, p, okV(v), typeof surf === 'string' ? surf : 'air');
}

// A rail shot: the line lingers and fades, vapour rings hang along it.
export function streak(X, p, q, B) {
  if (!okPoint(p) || !okPoint(q)) return;
  const b = B && typeof B === 'object' ? B : {};
  beam(p, q, b.c, b.w, fin(b.fade) && b.fade > 0 ? b.fade : 0.8);
  if (X && X.P) rings(X, p, q);
}

// The parachute of a hanging mine, built once with the weapon kit; the canopy rides on
// `on` (the mine's model) when given.
const dome = [];
for (let i = 0; i <= 8; i++) {
  const a = (1.45 * i) / 8;
  dome.push([3.1 - (1 - Math.cos(a)), 1.35 * Math.sin(a)]);
}
const CHUTE = Object.freeze({
  id: 'canopy',
  model(k) {
    // The outer skin runs rim to apex so it faces outward; the lining runs back and faces in.
    k.lathe(dome.slice().reverse(), 'sand', { seg: 16 });
    k.lathe(dome.map(([z, r]) => [z - 0.02, Math.max(0, r - 0.02)]), 'fabric', { seg: 16 });
    k.ring(8, (kk) => kk.wires([[1.33, 0, 2.2], [0.6, 0, 1.3], [0.05, 0, 0.5]], 0.007, 'rubber'));
  },
});
export function canopy(on) {
  const g = build(CHUTE);
  if (g && on && typeof on.add === 'function') on.add(g);
  return g;
}
