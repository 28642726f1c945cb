// The twists at work during a round's scramble and last call, and what they put in
// the sky: shells falling on red rings and lightning striking high flyers, both from
// fixed pools, drawn as tracer lines. The lead decides every strike and tells the
// others; a guest's copies only show and hurt nobody. What the light does under a
// twist is here too. The step allocates nothing.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, random, rnd, near, wrap, seeded } from '../core/math.js';
import { emit } from '../core/plug.js';
import { boom, up } from '../sim/plane.js';
import { slide } from '../sim/weapons.js';
import { groundH } from '../render/world.js';
import { sfx } from '../audio/audio.js';
import { rumble } from '../ui/pad.js';
import * as beat from '../take/beat.js';
import { L, flying, where, agl, news, nerve } from './game.js';
import { swap } from './seats.js';
import { manned } from './bodies.js';
import { tell, here } from './link.js';

const TAU = 2 * Math.PI;
export const FALL = 1.9;
export const MOST = 9;
const BOLT_LIFE = 0.28;
const BOLTS = 6;
const POINTS = 10;
const RING = 95;

// A twist on this round.
export const has = (id) => !!L.ro && L.ro.tw.includes(id);

// Chance drawn per frame (drawing only) comes from a source of its own, so the
// simulation's seeded draws are the same at any frame rate.
const look = seeded(90210);

// ---- Timers ----

const T = { flick: 3, bolt: 2, gun: 2, slide: 2, load: 2 };
export const timers = T;

// A round's twists start: every timer 2 s, the flicker 3 s.
export function arm() {
  T.flick = 3;
  T.bolt = 2;
  T.gun = 2;
  T.slide = 2;
  T.load = 2;
}

// ---- Shells and bolts, pooled ----

const SHELL_POOL = Array.from({ length: MOST }, () => ({ x: 0, y: 0, z: 0, t: 0, copy: false }));
export const shells = [];
const BOLT_POOL = Array.from({ length: BOLTS }, () => ({ path: new Float64Array(POINTS * 3), age: BOLT_LIFE, on: false }));

// Live bolts, for tests and the benchmark.
export function bolts() {
  let n = 0;
  for (let i = 0; i < BOLTS; i++) if (BOLT_POOL[i].on) n++;
  return n;
}

export function clearShells() { shells.length = 0; }

export function clear() {
  shells.length = 0;
  for (let i = 0; i < BOLTS; i++) { BOLT_POOL[i].on = false; BOLT_POOL[i].age = BOLT_LIFE; }
}

function freeShell() {
  for (let i = 0; i < MOST; i++) if (!shells.includes(SHELL_POOL[i])) return SHELL_POOL[i];
  return null;
}

function addShell(x, y, z, copy) {
  if (shells.length >= MOST) return null;
  const s = freeShell();
  if (!s) return null;
  s.x = x; s.y = y; s.z = z; s.t = FALL; s.copy = copy;
  shells.push(s);
  return s;
}

// A copy of the lead's shell: placed at the copy of its point nearest the player;
// a point that is not a number, or far off any world tile, is dropped.
const FAR = 1e6;
export function copyShell(x, z, y) {
  if (!(Math.abs(x) <= FAR) || !(Math.abs(z) <= FAR) || shells.length >= MOST || !L.me) return;
  const me = where(L.me);
  const px = near(x, me.x), pz = near(z, me.z);
  if (!Number.isFinite(px) || !Number.isFinite(pz)) return;
  const py = Number.isFinite(y) ? clamp(y, -1000, 20000) : groundH(px, pz);
  addShell(px, py, pz, true);
}

const _at = new Vector3();
const _d = new Vector3();
const STILL_V = Object.freeze(new Vector3());

function burst(s) {
  _at.set(s.x, s.y, s.z);
  boom(_at, STILL_V, 1.5);
  const me = L.me;
  if (me && me.alive && me.ph === 'fall') {
    _d.subVectors(me.pos, _at);
    const d = _d.length();
    if (d < 70) {
      // Right on him there is no "away": straight up.
      if (d > 1e-6) _d.multiplyScalar(1 / d); else _d.set(0, 1, 0);
      me.vel.addScaledVector(_d, 45);
    }
  }
  if (s.copy) return;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === L.dummy || !up(p)) continue;
    const d = p.pos.distanceTo(_at);
    if (d >= RING) continue;
    p.hurt((manned(p) ? 26 : 55) * (1.2 - d / RING), null, 'blast');
  }
}

const BOLT_LIGHT = Object.freeze({ k: 5, c: Object.freeze([0.65, 0.78, 1]), r: 900, life: 0.25 });

function freeBolt() {
  let best = BOLT_POOL[0];
  for (let i = 0; i < BOLTS; i++) {
    const b = BOLT_POOL[i];
    if (!b.on) return b;
    if (b.age > best.age) best = b;
  }
  return best;
}

// Lightning on a jet; a copy (a guest showing the lead's bolt) does no damage.
export function strike(p, copy) {
  if (!p || !p.pos) return;
  if (!copy) tell('b', p.no);
  const b = freeBolt();
  b.on = true;
  b.age = 0;
  const a = b.path;
  const x0 = p.pos.x + (look() * 2 - 1) * 500, y0 = p.pos.y + 1500, z0 = p.pos.z + (look() * 2 - 1) * 500;
  for (let i = 0; i < POINTS; i++) {
    const f = i / (POINTS - 1);
    const j = i === 0 || i === POINTS - 1 ? 0 : 1 - 0.6 * f;
    a[i * 3] = x0 + (p.pos.x - x0) * f + (look() * 2 - 1) * 80 * j;
    a[i * 3 + 1] = y0 + (p.pos.y - y0) * f + (look() * 2 - 1) * 40 * j;
    a[i * 3 + 2] = z0 + (p.pos.z - z0) * f + (look() * 2 - 1) * 80 * j;
  }
  emit('light', p.pos, BOLT_LIGHT);
  const c = S.cam && S.cam.position;
  if (c) {
    const d = c.distanceTo(p.pos);
    if (d < 5000) sfx.thunder(clamp(1 - d / 5200, 0.1, 1));
  }
  if (copy) return;
  const mine = !!L.me && L.me.plane === p;
  p.hurt(manned(p) ? 16 : 34, null, 'emp');
  if (mine) {
    S.shake = Math.max(S.shake, 1.3);
    news('Struck by lightning');
  }
}

// Bolts fade, shells come down.
export function age(dt) {
  for (let i = 0; i < BOLTS; i++) {
    const b = BOLT_POOL[i];
    if (!b.on) continue;
    b.age += dt;
    if (b.age > BOLT_LIFE) b.on = false;
  }
  let n = 0;
  for (let i = 0; i < shells.length; i++) {
    const s = shells[i];
    s.t -= dt;
    if (s.t > 0) { shells[n++] = s; continue; }
    burst(s);
  }
  // A burst may not add a shell, but be safe about the list's end.
  if (n < shells.length) shells.length = n;
}

// ---- Picking ----

const HUMANS = [];
const CAND = [];
const ORDER = [];

function humans() {
  HUMANS.length = 0;
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (P[i].alive && (P[i].me || P[i].peer)) HUMANS.push(P[i]);
  return HUMANS;
}
const any = (list) => (list.length ? list[Math.floor(random() * list.length)] : null);

// Jets that are up within r of the player, higher than `low` above the ground.
function around(r, low) {
  CAND.length = 0;
  if (!L.me) return CAND;
  const me = where(L.me);
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === L.dummy || !up(p)) continue;
    if (low > -Infinity && !(agl(p.pos) > low)) continue;
    if (p.pos.distanceTo(me) < r) CAND.push(p);
  }
  return CAND;
}

function bolt() {
  const H = any(humans());
  let p = null;
  if (H && flying(H) && agl(H.plane.pos) > 430 && random() < 0.16) p = H.plane;
  else p = any(around(6000, 430));
  if (p) strike(p, false);
}

function shell() {
  const H = any(humans());
  let p = null;
  if (H && flying(H) && random() < 0.2) p = H.plane;
  else p = any(around(4500, -Infinity));
  if (!p) return;
  const x = p.pos.x + p.vel.x * FALL + rnd(90);
  const y = p.pos.y + p.vel.y * FALL + rnd(60);
  const z = p.pos.z + p.vel.z * FALL + rnd(90);
  if (!Number.isFinite(x + y + z)) return;
  if (addShell(x, y, z, false)) tell('g', Math.round(wrap(x)), Math.round(wrap(z)), Math.round(y));
}

const _pt = new Vector3();
function avalanche() {
  if (!L.me) return;
  let c = null;
  if (random() < 0.5) {
    const H = any(humans());
    if (H) c = where(H);
  } else {
    CAND.length = 0;
    const P = L.P;
    for (let i = 0; i < P.length; i++) if (flying(P[i])) CAND.push(P[i].plane);
    const p = any(CAND);
    if (p) c = p.pos;
  }
  if (!c) c = where(L.me);
  const cx = c.x, cz = c.z;
  for (let k = 0; k < 8; k++) {
    const a = random() * TAU, d = 250 + random() * 1100;
    const x = cx + Math.sin(a) * d, z = cz - Math.cos(a) * d;
    _pt.set(x, groundH(x, z), z);
    if (slide(_pt, null, false, 300)) return;
  }
}

// Everybody trades jets: the flyers not in a truce, in random order, the player first,
// two by two; an odd one out keeps his.
export function trade() {
  ORDER.length = 0;
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (flying(P[i]) && !P[i].ally) ORDER.push(P[i]);
  for (let i = ORDER.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    const t = ORDER[i]; ORDER[i] = ORDER[j]; ORDER[j] = t;
  }
  const k = ORDER.indexOf(L.me);
  if (k > 0) { ORDER[k] = ORDER[0]; ORDER[0] = L.me; }
  let was = null;
  for (let i = 0; i + 1 < ORDER.length; i += 2) {
    const A = ORDER[i], B = ORDER[i + 1];
    if (A.me) was = B;
    else if (B.me) was = A;
    swap(A, B);
  }
  if (!was || !L.me || !flying(L.me)) return;
  L.flash = Math.max(L.flash, 0.6);
  L.cut = true;
  S.shake = Math.max(S.shake, 0.7);
  sfx.snap();
  rumble(1, 0.6, 160);
  news('This was ' + (was.name || 'someone') + '\'s jet', true);
}

// ---- The twists at work (scramble and last call) ----

// `lead` decides the strikes, the Switch and the slides; every machine flickers the
// lights and fills nerve and weapons for the pilots it runs.
export function act(dt, lead) {
  const ro = L.ro;
  T.flick -= dt; T.bolt -= dt; T.gun -= dt; T.slide -= dt; T.load -= dt;
  if (has('dark') && T.flick <= 0) {
    T.flick = 2.6 + random() * 3;
    sfx.thunder(0.35);
  }
  if (has('rush')) {
    const P = L.P;
    for (let i = 0; i < P.length; i++) if (P[i].alive && here(P[i])) nerve(P[i], 0.045 * dt);
  }
  if (has('reload') && T.load <= 0) {
    T.load = 4;
    const P = L.P;
    for (let i = 0; i < P.length; i++) {
      const Q = P[i];
      if (Q.alive && Q.plane && here(Q) && Q.plane.arms && typeof Q.plane.arms.rearm === 'function') Q.plane.arms.rearm(0.34);
    }
  }
  if (!lead) return;
  if (has('shuffle')) {
    if (ro.ph === 'scramble' || (ro.ph === 'call' && ro.t > 9)) {
      const was = ro.trade;
      ro.trade -= dt;
      for (let s = 3; s >= 1; s--) if (was > s && ro.trade <= s) beat.tick(s);
      if (ro.trade <= 0) { ro.trade = 11; trade(); }
    }
  } else ro.trade = 9;
  if (has('bolts') && T.bolt <= 0) {
    T.bolt = 0.7 + random() * 1.1;
    bolt();
  }
  if (has('guns') && T.gun <= 0 && shells.length < MOST) {
    T.gun = 0.42;
    shell();
  }
  if (has('slides') && T.slide <= 0) {
    T.slide = 1.1;
    avalanche();
  }
}

// ---- The light ----

const look3 = (sun, amb, sky, haze) => Object.freeze({ sun: Object.freeze(sun), amb: Object.freeze(amb), sky: Object.freeze(sky), haze });
export const STILL = look3([0.42, 0.6, 1.05], [0.45, 0.62, 1.05], [0.38, 0.55, 1], 2.2);
export const FLASH = look3([0.5, 0.62, 0.9], [0.55, 0.65, 0.95], [0.3, 0.36, 0.55], 1.2);
export const DARK = look3([0.05, 0.065, 0.11], [0.075, 0.09, 0.15], [0.035, 0.05, 0.1], 1.2);

export function light(base) {
  if (L.still > 0) return STILL;
  if (has('dark') && L.ro.ph !== 'rest') return T.flick > 0 && T.flick <= 0.16 ? FLASH : DARK;
  return base;
}

// ---- Drawing ----

const SEG = 0.314, ARC = 0.2;
export function draw(trc) {
  if (!trc || typeof trc.put !== 'function') return;
  for (let i = 0; i < shells.length; i++) {
    const s = shells[i];
    const k = clamp(s.t / FALL, 0, 1);
    const R = RING * (0.35 + 0.65 * k);
    const e = 22 * (1.2 - k);
    for (let j = 0; j < 20; j++) {
      const a = SEG * j, b = a + ARC;
      trc.put(s.x + Math.sin(a) * R, s.y, s.z - Math.cos(a) * R, s.x + Math.sin(b) * R, s.y, s.z - Math.cos(b) * R,
        1.1, e, 0.16 * e, 0.05 * e);
    }
    const h = s.y + 1500 * Math.max(0, s.t);
    trc.put(s.x, h, s.z, s.x, h + 90, s.z, 1.4, 60, 30, 8);
  }
  for (let i = 0; i < BOLTS; i++) {
    const b = BOLT_POOL[i];
    if (!b.on) continue;
    let k = 60 * (1 - b.age / BOLT_LIFE);
    if (k <= 0) continue;
    if (look() < 0.3) k *= 0.3;
    const a = b.path;
    for (let j = 0; j + 1 < POINTS; j++) {
      trc.put(a[j * 3], a[j * 3 + 1], a[j * 3 + 2], a[j * 3 + 3], a[j * 3 + 4], a[j * 3 + 5], 1.6, 0.7 * k, 0.8 * k, k);
    }
  }
}

// Re-centring: shells and bolts move with the world.
export function shift(x, z) {
  for (let i = 0; i < shells.length; i++) { shells[i].x -= x; shells[i].z -= z; }
  for (let i = 0; i < BOLTS; i++) {
    const a = BOLT_POOL[i].path;
    for (let j = 0; j < POINTS; j++) { a[j * 3] -= x; a[j * 3 + 2] -= z; }
  }
}
