// The weapon effects by name: explosions, small impacts and muzzle blasts, each
// drawn into an effects target X (X.P the particles, X.spark the streaks) so the live
// game and the films share them. Options go out in one reused record, read at once by
// the particle system; directions come from one scratch vector.
import { Vector3 } from 'three';
import { random } from './look-random.js';
import { groundH } from '../render/world.js';
import { boom } from '../render/fx.js';
import { by } from './table.js';

const fin = Number.isFinite;
const ZERO = Object.freeze(new Vector3());

// Albedo of what a blast throws up, by surface.
export const ALBEDO = Object.freeze({ snow: 0.95, ice: 0.85, rock: 0.3, concrete: 0.42, metal: 0.2, air: 0.3 });
const albedo = (s, d) => (ALBEDO[s] !== undefined ? ALBEDO[s] : d);
const onGround = (s) => s !== 'air' && s !== 'metal';

// The one option record every particle of these recipes is added with.
const O = { life: 1, s0: 1, s1: 1, a: 1, heat: 0, alb: 0.8, drag: 1, grav: 0, c: undefined };
function opt(life, s0, s1, a, heat, alb, drag, grav = 0, c = undefined) {
  O.life = life; O.s0 = s0; O.s1 = s1; O.a = a; O.heat = heat; O.alb = alb; O.drag = drag; O.grav = grav; O.c = c;
  return O;
}

const r1 = () => random() * 2 - 1;
const _d = new Vector3();
const _s = new Vector3();
const _p = new Vector3();
const _q = new Vector3();

// A random unit direction into _d.
function dir() {
  for (let i = 0; i < 8; i++) {
    _d.set(r1(), r1(), r1());
    const l = _d.lengthSq();
    if (l > 1e-4 && l <= 1) return _d.multiplyScalar(1 / Math.sqrt(l));
  }
  return _d.set(0, 1, 0);
}

const vx = (v) => (v && fin(v.x) ? v.x : 0);
const vy = (v) => (v && fin(v.y) ? v.y : 0);
const vz = (v) => (v && fin(v.z) ? v.z : 0);

function flash(X, x, y, z, mx, my, mz, life, s0, s1, heat, c) {
  X.P.add(x, y, z, mx, my, mz, opt(life, s0, s1, 1, heat, 0, 1, 0, c));
}

// A ball of n particles at size k: from 1.5 k out, with the velocity plus the outward
// direction × speed × k × (0.3..1); the option record's life and end size are varied.
function ball(X, p, v, k, n, speed, life, s0, s1, a, heat, alb, drag, grav = 0) {
  for (let i = 0; i < n; i++) {
    dir();
    const sp = speed * k * (0.3 + 0.7 * random());
    X.P.add(p.x + _d.x * 1.5 * k, p.y + _d.y * 1.5 * k, p.z + _d.z * 1.5 * k,
      vx(v) + _d.x * sp, vy(v) + _d.y * sp, vz(v) + _d.z * sp,
      opt(life * (0.6 + 0.6 * random()), s0 * k, s1 * k * (0.7 + 0.5 * random()), a, heat, alb, drag, grav));
  }
}

// n sparks from p in random directions (upwards only when up), with base velocity v.
const SPARK_C = [40, 17, 5];
function sparks(X, p, v, n, speed, life, c, w, up = false) {
  for (let i = 0; i < n; i++) {
    dir();
    if (up && _d.y < 0) _d.y = -_d.y;
    const sp = speed * (0.35 + 0.65 * random());
    _s.set(vx(v) + _d.x * sp, vy(v) + _d.y * sp, vz(v) + _d.z * sp);
    X.spark(p, _s, life * (0.4 + 0.6 * random()), c || SPARK_C, w);
  }
}

// What a crater throws up: size s, n particles.
function fountain(X, p, s, n, surf) {
  const white = surf === 'snow' || surf === 'ice';
  const rs = Math.sqrt(Math.max(0, s));
  for (let i = 0; i < n; i++) {
    const a = random() * Math.PI * 2, ca = Math.cos(a), sa = Math.sin(a);
    const out = (5 + 16 * random()) * s, upv = (24 + 58 * random()) * rs;
    X.P.add(p.x + r1() * 2 * s, p.y + 1, p.z + r1() * 2 * s, ca * out, upv, sa * out,
      opt(2.6 + 3 * random(), 2 * s, 13 * s, 0.75, 0, white && random() < 0.72 ? 0.95 : 0.16, 1.1, -11));
  }
}

// A front racing outwards over the ground: size s, n particles.
function dust(X, p, s, n, surf) {
  const alb = albedo(surf, 0.9);
  for (let i = 0; i < n; i++) {
    const a = random() * Math.PI * 2, ca = Math.cos(a), sa = Math.sin(a);
    const x = p.x + ca * 4 * s, z = p.z + sa * 4 * s, out = 62 * s * (0.8 + 0.4 * random());
    X.P.add(x, groundH(x, z) + 1.5, z, ca * out, 3 + 5 * random(), sa * out,
      opt(1.6 + random(), 2.4 * s, 15 * s, 0.55, 0, alb, 2.3));
  }
}

const BLUE = Object.freeze([0.42, 0.7, 1]);
const WHITE_CORE = Object.freeze([0.85, 0.94, 1]);
const C_FLAK = Object.freeze([44, 20, 6]);
const C_FLAKBIG = Object.freeze([60, 28, 9]);
const C_BOMB = Object.freeze([50, 20, 6]);
const C_EMP = Object.freeze([12, 30, 60]);
const C_BURN = Object.freeze([60, 26, 7]);
const C_PIERCE = Object.freeze([60, 34, 16]);
const BURN_LIGHT = Object.freeze([0.75, 0.95, 1]);
const VIOLET = Object.freeze([0.86, 0.8, 1]);
const CYAN = Object.freeze([0.5, 0.85, 1]);
const RAIL_VIOLET = Object.freeze([0.82, 0.74, 1]);

function pop(X, p, v, k, surf) {
  flash(X, p.x, p.y, p.z, 0.4 * vx(v), 0.4 * vy(v), 0.4 * vz(v), 0.12, 60 * k, 85 * k, 46);
  ball(X, p, v, 2.2 * k, 7, 9, 0.7, 0.8, 5, 0.9, 1.1, 0.12, 2.4);
  ball(X, p, v, 2.2 * k, 5, 7, 2.2, 1, 8, 0.55, 0, surf === 'air' ? 0.2 : albedo(surf, 0.3), 1.8, 1);
  sparks(X, p, null, 5, 70, 0.35);
}

function flak(X, p, v, k) {
  flash(X, p.x, p.y, p.z, 0, 0, 0, 0.09, 55 * k, 80 * k, 60);
  ball(X, p, v, k, 6, 26, 0.35, 2, 8, 1, 1.2, 0.05, 4);
  ball(X, p, v, k, 14, 34, 3.6, 3, 15, 0.85, 0, 0.05, 3.4);
  sparks(X, p, null, 12, 210, 0.3, C_FLAK, 0.06);
}

function flakbig(X, p, v, k) {
  flash(X, p.x, p.y, p.z, 0, 0, 0, 0.12, 150 * k, 200 * k, 80);
  ball(X, p, v, k, 14, 95, 0.55, 5, 17, 1, 1.3, 0.05, 4);
  ball(X, p, v, k, 34, 120, 6, 6, 30, 0.88, 0, 0.045, 3.6, -0.4);
  sparks(X, p, null, 60, 330, 0.7, C_FLAKBIG, 0.09);
  // Nine smoking arms, seven puffs each, reaching out from the burst.
  for (let a = 0; a < 9; a++) {
    dir();
    const ax = _d.x, ay = _d.y, az = _d.z;
    for (let i = 2; i <= 8; i++) {
      X.P.add(p.x + ax * i * 5 * k, p.y + ay * i * 5 * k, p.z + az * i * 5 * k, ax * 30, ay * 30, az * 30,
        opt(2.6 + random(), 1.2 * k, (8 - 0.6 * i) * k, 0.7, i > 6 ? 0.8 : 0, 0.07, 2.4, -3));
    }
  }
}

function ground(X, p, v, k, surf) {
  flash(X, p.x, p.y + 1, p.z, 0, 0, 0, 0.14, 80 * k, 110 * k, 55);
  _q.set(vx(v), vy(v) + 8, vz(v));
  ball(X, p, _q, 1.6 * k, 10, 16, 0.8, 2, 8, 0.95, 1.2, 0.08, 2.4);
  if (onGround(surf)) fountain(X, p, 1.3 * k, 13, surf);
  else ball(X, p, v, 2 * k, 9, 14, 2.6, 2, 9, 0.7, 0, 0.12, 2);
  sparks(X, p, null, 14, 120, 0.6, null, 0.06, true);
}

function bomb(X, p, v, k, surf) {
  flash(X, p.x, p.y + 3, p.z, 0, 0, 0, 0.26, 170 * k, 240 * k, 90);
  _p.set(p.x, p.y + 4, p.z);
  _q.set(vx(v), vy(v) + 34, vz(v));
  boom(X.P, _p, _q, 0.8 * k);
  if (onGround(surf)) {
    fountain(X, p, 1.5 * k, 40, surf);
    dust(X, p, k, 26, surf);
    for (let i = 0; i < 8; i++) {
      X.P.add(p.x + r1() * 3 * k, p.y + 1, p.z + r1() * 3 * k, r1() * 2, 5 + 7 * random(), r1() * 2,
        opt(9 + 5 * random(), 3 * k, 17 * k, 0.6, 0.3, 0.09, 0.4));
    }
  }
  sparks(X, p, null, 46, 190, 1.4, C_BOMB, 0.1, true);
}

function snow(X, p, v, k, surf) {
  flash(X, p.x, p.y + 1, p.z, 0, 0, 0, 0.1, 40 * k, 60 * k, 30);
  const s = surf === 'air' ? 'snow' : surf;
  fountain(X, p, 1.6 * k, 38, s);
  dust(X, p, 1.4 * k, 38, s);
}

function split(X, p, v, k) {
  flash(X, p.x, p.y, p.z, vx(v), vy(v), vz(v), 0.07, 34 * k, 50 * k, 40);
  _q.set(0.8 * vx(v), 0.8 * vy(v), 0.8 * vz(v));
  ball(X, p, _q, 3 * k, 12, 13, 1.5, 0.8, 5, 0.6, 0, 0.6, 1.4);
}

function emp(X, p, v, k) {
  flash(X, p.x, p.y, p.z, 0, 0, 0, 0.42, 150 * k, 300 * k, 17, BLUE);
  flash(X, p.x, p.y, p.z, 0, 0, 0, 0.1, 60 * k, 90 * k, 90, WHITE_CORE);
  // A shell of ionised air on an even spiral over the sphere.
  for (let i = 0; i < 90; i++) {
    const y = 1 - (2 * (i + 0.5)) / 90, r = Math.sqrt(Math.max(0, 1 - y * y)), a = i * 2.39996;
    const x = Math.cos(a) * r, z = Math.sin(a) * r, sp = 520 * k;
    X.P.add(p.x + x * 6, p.y + y * 6, p.z + z * 6, x * sp, y * sp, z * sp,
      opt(0.75 + 0.2 * random(), 9 * k, 30 * k, 1, 9, 0, 2.4, 0, BLUE));
  }
  // Sixteen crooked arcs of six sparks.
  for (let a = 0; a < 16; a++) {
    dir();
    const ax = _d.x, ay = _d.y, az = _d.z;
    _p.copy(p);
    for (let j = 0; j < 6; j++) {
      _s.set(260 * ax + r1() * 150, 260 * ay + r1() * 150, 260 * az + r1() * 150);
      X.spark(_p, _s, 0.16 + 0.2 * random(), C_EMP, 0.14);
      _p.addScaledVector(_s, 0.045);
    }
  }
  ball(X, p, v, k, 8, 20, 2, 3, 16, 0.35, 0, 0.6, 2);
}

export const BOOMS = Object.freeze({
  fireball: (X, p, v, k) => boom(X.P, p, v || ZERO, k),
  pop, flak, flakbig, ground, bomb, snow, split, emp,
});

// ---- Impacts: each answers to the surface it hit.

function bullet(X, p, v, surf) {
  if (surf === 'metal') {
    for (let i = 0; i < 3; i++) {
      X.P.add(p.x + r1(), p.y + r1(), p.z + r1(), vx(v) + r1() * 14, vy(v) + r1() * 14, vz(v) + r1() * 14,
        opt(0.3, 0.5, 2.4, 0.7, i === 0 ? 20 : 0.9, 0.3, 1));
    }
    sparks(X, p, v, 2, 60, 0.25, null, 0.035);
    return;
  }
  X.P.add(p.x, p.y + 1, p.z, r1() * 3, 9 + r1() * 4, r1() * 3,
    opt(1.6, 1, 6, 0.6, 0, surf === 'snow' ? 0.85 : albedo(surf, 0.3), 2, -4));
  if (surf !== 'snow' && random() < 0.5) sparks(X, p, null, 2, 45, 0.3, null, 0.035, true);
}

function shell(X, p, v, surf) {
  _q.set(vx(v), vy(v) + 5, vz(v));
  pop(X, p, _q, 0.32, surf);
  if (onGround(surf)) fountain(X, p, 0.55, 7, surf);
}

function bomblet(X, p, v, surf) {
  _p.set(p.x, p.y + 1, p.z);
  _q.set(vx(v), vy(v) + 9, vz(v));
  pop(X, _p, _q, 0.62, surf);
  if (onGround(surf)) fountain(X, p, 0.95, 5, surf);
}

function burn(X, p, v, surf) {
  flash(X, p.x, p.y, p.z, 0, 0, 0, 0.05, 3.4, 5, 60, BURN_LIGHT);
  if (surf === 'snow' || surf === 'ice') {
    X.P.add(p.x + r1() * 2, p.y + 1, p.z + r1() * 2, r1() * 4, 12 + 9 * random(), r1() * 4,
      opt(2.4, 1.4, 9, 0.6, 0, 1, 1.4));
  } else if (surf === 'metal') {
    X.P.add(p.x + r1() * 0.6, p.y + r1() * 0.4, p.z + r1() * 0.6, 0.7 * vx(v), 0.7 * vy(v), 0.7 * vz(v),
      opt(0.9, 0.5, 3.6, 0.65, 1.3, 0.08, 2));
    if (random() < 0.7) sparks(X, p, v, 2, 55, 0.5, C_BURN, 0.04);
  }
}

function pierce(X, p, v, surf) {
  flash(X, p.x, p.y, p.z, 0, 0, 0, 0.1, 22, 34, 80, VIOLET);
  if (onGround(surf)) {
    fountain(X, p, 1.5, 24, surf);
    sparks(X, p, null, 14, 120, 0.6, null, 0.05, true);
  } else {
    ball(X, p, v, 1.2, 12, 30, 0.7, 0.8, 5, 0.9, 1.2, 0.08, 2.4);
    sparks(X, p, v, 34, 230, 0.7, C_PIERCE, 0.06);
  }
}

const nothing = () => {};
export const IMPACTS = Object.freeze({ none: nothing, blast: nothing, bullet, shell, bomblet, burn, pierce });

// ---- Muzzles: at muzzle point p along the nose f, moving with shooter o.

const _side = new Vector3();

function muzzleFlash(X, p, f, k, o) {
  if (random() >= 0.6) return;
  const v = o && o.vel;
  flash(X, p.x, p.y, p.z, vx(v), vy(v), vz(v), 0.05, 0.9 * k, 1.8 * k, 26);
}

function rotary(X, p, f, k, o) {
  const v = o && o.vel;
  flash(X, p.x + f.x * 0.6, p.y + f.y * 0.6, p.z + f.z * 0.6, vx(v), vy(v), vz(v), 0.035, 1.1 * k, 2.6 * k, 34);
  if (random() < 0.5) {
    X.P.add(p.x, p.y, p.z, 0.9 * vx(v) + r1() * 3, 0.9 * vy(v) + r1() * 3, 0.9 * vz(v) + r1() * 3,
      opt(0.5, 0.3 * k, 1.8 * k, 0.2, 0, 0.5, 1));
  }
}

function heavy(X, p, f, k, o) {
  const v = o && o.vel;
  flash(X, p.x + f.x * 2, p.y + f.y * 2, p.z + f.z * 2, vx(v), vy(v), vz(v), 0.07, 3.6 * k, 6.5 * k, 48);
  by.side(f, _side);
  for (let s = -1; s <= 1; s += 2) {
    for (let i = 0; i < 3; i++) {
      const out = (14 + 14 * random()) * s;
      X.P.add(p.x, p.y, p.z,
        0.94 * vx(v) + _side.x * out + f.x * 9, 0.94 * vy(v) + r1() * 4 + f.y * 9, 0.94 * vz(v) + _side.z * out + f.z * 9,
        opt(0.7 + 0.5 * random(), 0.5 * k, 3.4 * k, 0.42, 0.7, 0.5, 2.6));
    }
  }
}

function lance(X, p, f, k, o) {
  const v = o && o.vel;
  flash(X, p.x, p.y, p.z, vx(v), vy(v), vz(v), 0.04, 1.5 * k, 2 * k, 30, CYAN);
}

function rail(X, p, f, k, o) {
  const v = o && o.vel;
  flash(X, p.x + f.x * 2, p.y + f.y * 2, p.z + f.z * 2, vx(v), vy(v), vz(v), 0.14, 10 * k, 16 * k, 70, RAIL_VIOLET);
  // Two axes square to the shot.
  by.side(f, _side);
  _q.crossVectors(_side, f);
  if (!(_q.lengthSq() > 1e-9)) _q.set(0, 1, 0); else _q.normalize();
  const cx = p.x + f.x * 3, cy = p.y + f.y * 3, cz = p.z + f.z * 3;
  for (let i = 0; i < 16; i++) {
    const a = (i / 16) * Math.PI * 2, c = Math.cos(a) * 34, s = Math.sin(a) * 34;
    X.P.add(cx, cy, cz, vx(v) + _side.x * c + _q.x * s, vy(v) + _side.y * c + _q.y * s, vz(v) + _side.z * c + _q.z * s,
      opt(0.6, 0.5 * k, 3 * k, 0.4, 0, 0.95, 2.4));
  }
}

export const MUZZLES = Object.freeze({ none: nothing, flash: muzzleFlash, rotary, heavy, lance, rail });

// Vapour rings along a rail shot: from 6 m out to the nearer of its end and 620 m,
// spaced wider with distance.
export function rings(X, p, q) {
  _d.copy(q).sub(p);
  const len = _d.length();
  if (!(len > 1e-6) || !fin(len)) return;
  _d.multiplyScalar(1 / len);
  const end = Math.min(len, 620);
  for (let s = 6; s <= end; s += 7 + 0.03 * s) {
    X.P.add(p.x + _d.x * s, p.y + _d.y * s, p.z + _d.z * s, r1() * 2.5, r1() * 2.5, r1() * 2.5,
      opt(1.3 + random(), 0.35, 2.6, 0.36, 0, 0.97, 1.2));
  }
}
