// The blizzard round the match: its eye walks from the match's centre to a valley
// over the four rounds, jets outside the eye burn, and the wall and the veil show it,
// darkening the light when the camera is inside it. The radius comes from the rounds.
// The look's chance (flashes in the wall, snow, lightning) draws from a source of its
// own, so what the frame rate does to it never changes how a match goes.
import { CylinderGeometry, Mesh, SphereGeometry, Vector3 } from 'three';
import { S } from '../core/state.js';
import { emit } from '../core/plug.js';
import { random, seeded, clamp, lerp, ease } from '../core/math.js';
import { SIZE } from '../render/gl.js';
import { V } from '../render/clouds.js';
import { groundH } from '../render/world.js';
import { sfx } from '../audio/audio.js';
import { relight } from '../features/sky.js';
import { L, flying, fromEye, eye } from './game.js';
import { lead, mineToRun } from './link.js';
import { say } from './minds.js';
import { wallMaterial, veilMaterial } from './storm-glsl.js';

export { SIZE, V };

const TRIES = 60;
const NEAR = 900, FAR = 3500;
const CLOSE = 26;          // seconds a round's close takes
const FOOT = 500, TALL = 6400;
const EDGE = 220;          // the depth goes from 0 to 1 over this either side of the wall
const TURN = 2 * Math.PI;

// The storm's plan: start (x, z) and end (ex, ez) of the eye's walk.
export const plan = { x: 0, z: 0, ex: 0, ez: 0, said: false };

const look = seeded(52711);
const lr = (a) => (look() * 2 - 1) * a;

const fx = { depth: 0, flash: 0, fa: 0, bolt: 4, lit: -1, clock: -1 };
// The base light last laid, to see when it changes: sun, ambient, sky, haze; `had` a base at all.
const last = { had: false, sun: [1, 1, 1], amb: [1, 1, 1], sky: [1, 1, 1], haze: 1 };
const LOOK = { sun: [1, 1, 1], amb: [1, 1, 1], sky: [1, 1, 1], haz: 1 };
const SNOW = { life: 0.5, s0: 0.05, s1: 0.06, a: 0.9, heat: 0, alb: 1, drag: 0, grav: 0 };
const BOLT = { k: 5, c: Object.freeze([0.62, 0.72, 1]), r: 900, life: 0.3 };
const _e = { x: 0, y: 0, z: 0 };
const _f = new Vector3();
const _p = new Vector3();

let wall = null, veil = null;

// Built once, on the first start with an effects scene, then reused.
function build() {
  if (!wall) {
    const g = new CylinderGeometry(1, 1, 1, 160, 1, true);
    g.translate(0, 0.5, 0);
    wall = new Mesh(g, wallMaterial());
    wall.frustumCulled = false;
    wall.renderOrder = -3;
    wall.visible = false;
    veil = new Mesh(new SphereGeometry(40, 24, 16), veilMaterial());
    veil.frustumCulled = false;
    veil.renderOrder = 8;
    veil.visible = false;
  }
  if (S.fxs && wall.parent !== S.fxs) {
    S.fxs.add(wall);
    S.fxs.add(veil);
  }
}

// The meshes, for tests and benchmarks (null before the first start).
export const meshes = () => ({ wall, veil });

export function start(x, z) {
  x = Number.isFinite(x) ? x : 0;
  z = Number.isFinite(z) ? z : 0;
  plan.x = x; plan.z = z;
  plan.ex = x; plan.ez = z;
  plan.said = false;
  // It ends in a valley, not on a peak.
  let low = Infinity;
  for (let i = 0; i < TRIES; i++) {
    const a = random() * TURN, d = NEAR + random() * (FAR - NEAR);
    const px = x + Math.cos(a) * d, pz = z + Math.sin(a) * d;
    const h = groundH(px, pz);
    if (h < low) { low = h; plan.ex = px; plan.ez = pz; }
  }
  L.zone.x = x;
  L.zone.z = z;
  fx.depth = 0; fx.flash = 0; fx.fa = 0; fx.lit = -1; fx.clock = -1;
  fx.bolt = 2.5 + look() * 5;
  last.had = false;
  build();
}

export function settle() {
  L.zone.x = plan.ex;
  L.zone.z = plan.ez;
}

export function stop() {
  if (wall) { wall.visible = false; veil.visible = false; }
  const was = fx.lit >= 0;
  fx.depth = 0; fx.flash = 0; fx.lit = -1;
  // The match's light and the storm's darkness go with it.
  if (was) relight(null);
  last.had = false;
}

// The eye's progress along its walk: all the way in the final and its introduction.
function progress(ro) {
  if (!ro) return 0;
  if (ro.ph === 'intro' || ro.ph === 'final') return 1;
  return clamp((ro.n - 1 + clamp(ro.moveT / CLOSE, 0, 1)) / 4, 0, 1);
}

export function step(dt) {
  if (!(dt > 0) || L.still > 0) return;
  const ro = L.ro;
  if (lead()) {
    const k = progress(ro);
    if (k >= 0 && k <= 1) {
      L.zone.x = lerp(plan.x, plan.ex, k);
      L.zone.z = lerp(plan.z, plan.ez, k);
    }
  }
  if (!plan.said && ro && ro.n === 2) {
    plan.said = true;
    say("The storm's moving in!");
  }
  const r = L.zone.r;
  if (!(r >= 0) || !Number.isFinite(r)) return;
  const P = L.P;
  for (let i = 0; i < P.length; i++) {
    const p = P[i];
    if (!flying(p) || !mineToRun(p.plane)) continue;
    const far = fromEye(p.plane.pos) - r;
    if (!(far >= 0)) continue;
    p.plane.scorch(dt * (p.me ? 2.6 : 2) * (1 + Math.min(2, far / 1500)));
    if (p.me) {
      if (S.shake < 0.3) S.shake = 0.3;
      if (S.ice < 0.85) S.ice = Math.min(0.85, S.ice + 0.09 * dt);
    }
  }
}

// The frame's real seconds when the caller does not say: the page's clock, held to 0..0.05.
function clock() {
  const t = globalThis.performance ? globalThis.performance.now() / 1000 : 0;
  const d = fx.clock < 0 ? 0 : t - fx.clock;
  fx.clock = t;
  return d > 0 ? Math.min(d, 0.05) : 0;
}

// Channel i of a base light's colour, 1 when missing.
const ch = (c, i) => (c && Number.isFinite(c[i]) ? c[i] : 1);

// Whether the base light differs from the one last laid (keeping the new one).
function changed(base) {
  const had = !!base;
  let d = had !== last.had;
  last.had = had;
  if (!had) return d;
  for (let i = 0; i < 3; i++) {
    const s = ch(base.sun, i), a = ch(base.amb, i), k = ch(base.sky, i);
    if (s !== last.sun[i] || a !== last.amb[i] || k !== last.sky[i]) d = true;
    last.sun[i] = s; last.amb[i] = a; last.sky[i] = k;
  }
  const h = Number.isFinite(base.haze) ? base.haze : 1;
  if (h !== last.haze) d = true;
  last.haze = h;
  return d;
}

// The sky re-lit for the depth, over the base light.
function light(base, moved) {
  const d = fx.depth;
  if (!moved) return;
  fx.lit = d;
  if (d < 0.003 && !base) { relight(null); return; }
  const s = 1 - 0.82 * d, a = 1 - 0.35 * d, k = 1 - 0.45 * d;
  for (let i = 0; i < 3; i++) {
    LOOK.sun[i] = (base ? last.sun[i] : 1) * s;
    LOOK.amb[i] = (base ? last.amb[i] : 1) * a;
    LOOK.sky[i] = (base ? last.sky[i] : 1) * k;
  }
  LOOK.haz = (base ? last.haze : 1) * (1 + 26 * d);
  relight(LOOK);
}

function nose(out) {
  const me = L.me;
  if (flying(me)) out.copy(me.plane.f);
  else S.cam.getWorldDirection(out);
  out.y = 0;
  const n = Math.hypot(out.x, out.z);
  if (n > 1e-6) out.multiplyScalar(1 / n);
  else out.set(0, 0, -1);
  return out;
}

// The wall's flashes: decaying, now and then lit again, thunder when near.
function flashes(dt, c, r, dist) {
  fx.flash = Math.max(0, fx.flash * Math.exp(-7 * dt) - 0.05 * dt);
  if (!(look() < 0.9 * dt)) return;
  fx.flash = 0.5 + look() * 0.8;
  if (look() < 0.6) {
    nose(_f);
    const px = c.x + 3000 * _f.x + lr(2500), pz = c.z + 3000 * _f.z + lr(2500);
    fx.fa = Math.atan2(pz - _e.z, px - _e.x);
  }
  if (r - dist < 3500) sfx.thunder(clamp(0.6 - (r - dist) / 7000, 0.08, 0.6));
}

// Snow blowing past and lightning close by, deep in the storm.
function blizzard(dt, c) {
  const d = fx.depth;
  if (!(d > 0.3) || S.mode !== 'play') return;
  const parts = S.parts;
  if (parts && typeof parts.add === 'function') {
    S.cam.getWorldDirection(_f);
    SNOW.a = 0.9 * d;
    for (let i = 0; i < 5; i++) {
      const k = 26 + look() * 60;
      parts.add(c.x + _f.x * k + lr(34), c.y + _f.y * k + lr(22), c.z + _f.z * k + lr(34), 26, -6, 12, SNOW);
    }
  }
  fx.bolt -= dt;
  if (fx.bolt > 0) return;
  fx.bolt = 2.5 + look() * 5;
  _p.set(c.x + lr(900), c.y + 200 + look() * 300, c.z + lr(900));
  emit('light', _p, BOLT);
  sfx.thunder(0.5 + look() * 0.5);
}

// Every frame, with the base light (a look of { sun, amb, sky, haze }, or null) and
// the frame's real seconds.
export function frame(base, dt) {
  dt = Number.isFinite(dt) && dt >= 0 ? Math.min(dt, 0.05) : clock();
  if (!S.cam) return;
  if (!wall || (S.fxs && wall.parent !== S.fxs)) build();
  const c = S.cam.position;
  const r = Number.isFinite(L.zone.r) ? Math.max(0, L.zone.r) : 0;
  eye(c, _e);
  const dist = Math.hypot(c.x - _e.x, c.z - _e.z);
  if (wall) {
    wall.visible = true;
    wall.position.set(_e.x, FOOT, _e.z);
    wall.scale.set(Math.max(1, r), TALL, Math.max(1, r));
    wall.updateMatrixWorld();
    wall.material.uniforms.uR.value = Math.max(1, r);
  }
  flashes(dt, c, r, dist);
  if (wall) {
    wall.material.uniforms.uFlash.value = fx.flash;
    wall.material.uniforms.uFA.value = fx.fa;
  }
  const want = clamp((dist - r + EDGE) / (2 * EDGE), 0, 1);
  fx.depth += (want - fx.depth) * ease(2.5, dt);
  // Settled depths are laid exactly, not left within the re-lighting step of them.
  if (Math.abs(want - fx.depth) < 1e-4) fx.depth = want;
  const moved = changed(base) || fx.lit < 0 || Math.abs(fx.depth - fx.lit) > 0.0004
    || (fx.depth === want && fx.lit !== want);
  light(base, moved);
  if (veil) {
    veil.visible = fx.depth > 0.01;
    veil.position.copy(c);
    veil.updateMatrixWorld();
    veil.material.uniforms.uVeil.value = Math.min(0.96, 1.05 * fx.depth);
  }
  blizzard(dt, c);
}

// How deep the camera is in the storm, 0..1.
export function inside() { return fx.depth; }
