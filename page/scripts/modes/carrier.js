// Kill Leviathan: a flying carrier on a circle. Break its six engines, then hit the
// reactor, while its turrets, rockets and drones try to stop you. The carrier moves on
// every page from its orbit angle (the lead's angle keeps guests in step); the lead
// decides the rockets and drones, and shares every part's health.
import { Quaternion, Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, near, random, rnd, r1, r3 } from '../core/math.js';
import { auth, boom, up } from '../sim/plane.js';
import { addProp } from '../sim/props.js';
import { fireMissile, shootFrom, slide } from '../sim/weapons.js';
import { groundH } from '../render/world.js';
import { call } from '../audio/comms.js';
import * as lights from '../features/lights.js';
import { free } from '../things/models.js';
import { humans, foesAlive, fallen, closing, finish, squad, wingmenBack } from './common.js';
import { carrierModel } from './carrier-model.js';
import { inHull, ENGINES, TURRETS, CORE } from './carrier-shape.js';

export { inHull, ENGINES, TURRETS, CORE };

const TAU = 2 * Math.PI;
// The orbit: centre (its copy nearest the player), height, radius, speed.
export const ORBIT = Object.freeze({ x: 18000, z: 17500, y: 5500, r: 5200, v: 92 });
const TURN = ORBIT.v / ORBIT.r;
const STRENGTH = [0.7, 1, 1.35];
const ROCKET_EVERY = [20, 15, 11];
const SPREAD = [0.032, 0.024, 0.016];
const PRI = Object.freeze({ pri: 1 });
// Drones leave in groups at most this often, and only into a thin sky.
const DRONE_EVERY = 42;
const RANGE = 2000;
const BURST = 0.075;
// What flying into the hull costs each step, before armour.
export const RAM = 400;

const DIFF = () => (S.diff === 0 || S.diff === 2 ? S.diff : 1);

// The one mission state. Positions and attitude are filled by `pose` each step.
const C = {
  on: false, a: 2.4, fall: 0, falling: false, down: false, bank: 0, open: 0, t: 0,
  cx: ORBIT.x, cz: ORBIT.z, k: 1, droneT: 16, rocketT: 9, boomT: 0, glowK: -1,
  pos: new Vector3(), vel: new Vector3(), q: new Quaternion(), qi: new Quaternion(),
  engines: [], turrets: [], core: null, hull: null, model: null,
};
export const carrier = C;

const _v = new Vector3();
const _w = new Vector3();
const _l = new Vector3();
const UP = Object.freeze(new Vector3(0, 1, 0));
const HOT = { life: 1.1, s0: 2.5, s1: 9, a: 0.75, heat: 6, alb: 0.2, drag: 0.6, grav: 2 };

// The carrier's frame: local point l to world (into out).
function toWorld(l, out) { return out.copy(l).applyQuaternion(C.q).add(C.pos); }
// World point v into the carrier's frame (into out).
function toLocal(v, out) { return out.subVectors(v, C.pos).applyQuaternion(C.qi); }

// The hull's hit shape in the world, grown by the margin m.
function hullTest(x, y, z, m = 0) {
  if (!C.on || C.down) return false;
  _w.x = x; _w.y = y; _w.z = z;
  toLocal(_w, _l);
  return inHull(_l, m);
}

// Whether the world point v is inside the hull grown by m.
function inside(v, m) {
  toLocal(v, _l);
  return inHull(_l, m);
}

// Where the carrier is at its angle and fall time; the part props follow.
function pose() {
  const a = C.a, f = C.fall;
  const k = C.falling ? 0.6 : 1;
  const ca = Math.cos(a), sa = Math.sin(a);
  // Fields set one by one: the step passes no computed numbers through calls.
  C.pos.x = C.cx + ORBIT.r * ca;
  C.pos.y = ORBIT.y - 6 * f * f;
  C.pos.z = C.cz + ORBIT.r * sa;
  // Yaw, then pitch, then roll ('YXZ'): nose along the travel, down as it falls.
  const x = 0.5 * -Math.min(0.5, 0.03 * f), y = 0.5 * -(a + Math.PI), z = 0.5 * (-0.05 - C.bank);
  const c1 = Math.cos(x), c2 = Math.cos(y), c3 = Math.cos(z), s1 = Math.sin(x), s2 = Math.sin(y), s3 = Math.sin(z);
  const q = C.q;
  q._x = s1 * c2 * c3 + c1 * s2 * s3;
  q._y = c1 * s2 * c3 - s1 * c2 * s3;
  q._z = c1 * c2 * s3 - s1 * s2 * c3;
  q._w = c1 * c2 * c3 + s1 * s2 * s3;
  const qi = C.qi;
  qi._x = -q._x; qi._y = -q._y; qi._z = -q._z; qi._w = q._w;
  // Its true motion: the slower turn while falling, and the drop.
  C.vel.x = -sa * ORBIT.v * k;
  C.vel.y = -12 * f;
  C.vel.z = ca * ORBIT.v * k;
  const parts = S.props;
  for (let i = 0; i < parts.length; i++) {
    const p = parts[i];
    if (!p || !p.leviathan) continue;
    toWorld(p.at, p.pos);
    p.vel.copy(C.vel);
  }
  const o = C.model;
  if (o) {
    o.position.copy(C.pos);
    // The attitude without its Euler angles kept up to date: nothing reads them.
    const m = o.quaternion;
    m._x = q._x; m._y = q._y; m._z = q._z; m._w = q._w;
  }
}

const livingEngines = () => {
  let n = 0;
  for (let i = 0; i < C.engines.length; i++) if (C.engines[i].alive) n++;
  return n;
};

// A kill for the player when the player's own weapon did it.
function credit(from) {
  if (from && from === S.me) S.kills++;
}

function flash(p, k) {
  if (typeof lights.flash === 'function') lights.flash(p, k);
}

function engineDown(e, from) {
  boom(e.pos, e.vel, 1.6);
  const u = C.model && C.model.userData;
  if (u) u.fires.hide(e.n);
  flash(e.pos, 2);
  C.bank += 0.018 * Math.sign(e.at.x);
  credit(from);
  if (livingEngines() > 0) call('Overlord', 'Engine down. Keep hitting it.', PRI);
  else call('Overlord', "Core's exposed! Put everything into it!", PRI);
}

function turretDown(t) {
  boom(t.pos, t.vel, 0.8);
  const u = C.model && C.model.userData;
  if (u) u.barrels.hide(t.n);
}

function coreDown(from) {
  credit(from);
  call('Overlord', 'Leviathan is going down! Get clear!', PRI);
  C.falling = true;
}

// A part's working numbers, kept apart from the prop's many fields so writing them
// every step stores in place.
class Gun {
  constructor(wait) {
    this.wait = wait;
    this.burst = 0;
    this.gunT = 0;
    this.puff = 0;
    this.aim = new Vector3(0, 0, -1);
    this.la = new Vector3(0, 0, -1);
    this.drawn = new Vector3(0, 0, -1);
    this.moved = false;
  }
}

function part(o) {
  return addProp({ sync: true, leviathan: true, lock: true, foe: true, ...o, at: new Vector3(...o.at), pos: new Vector3() });
}

export function start() {
  reset();
  const me = S.me;
  C.on = true;
  C.a = 2.4;
  C.cx = me ? near(ORBIT.x, me.pos.x) : ORBIT.x;
  C.cz = me ? near(ORBIT.z, me.pos.z) : ORBIT.z;
  C.droneT = 16;
  C.rocketT = 9;
  C.k = STRENGTH[DIFF()] * (1 + 0.3 * (humans() - 1));
  const k = C.k;
  ENGINES.forEach((at, i) => {
    C.engines.push(part({ id: 'e' + i, name: 'Engine', r: 10, hp: 270 * k, at, n: i, g: new Gun(0), onDead(from) { engineDown(this, from); } }));
  });
  TURRETS.forEach((t, i) => {
    C.turrets.push(part({
      id: 't' + i, name: 'Turret', r: 7, hp: 120 * k, at: t.slice(0, 3), side: t[3], n: i,
      g: new Gun(rnd(2)), onDead() { turretDown(this); },
    }));
  });
  C.core = part({ id: 'core', name: 'Reactor', r: 13, hp: 800 * k, at: CORE, hard: true, lock: false, onDead(from) { coreDown(from); } });
  C.hull = part({ id: 'hull', name: 'Hull', r: 1, hp: 1, at: [0, 0, 0], hard: true, lock: false, test: hullTest });
  try {
    C.model = carrierModel(S.env);
    if (S.scene) S.scene.add(C.model);
  } catch (err) {
    console.error('no carrier model:', err);
    C.model = null;
  }
  pose();
  S.tipT = 9;
  call('Overlord', 'Leviathan, dead ahead. That thing is huge.|Take out the engines first.', PRI);
}

export function reset() {
  if (C.model) {
    try { free(C.model); } catch (err) { console.error(err); }
  }
  C.model = null;
  C.on = false;
  C.fall = 0;
  C.falling = false;
  C.down = false;
  C.bank = 0;
  C.open = 0;
  C.t = 0;
  C.boomT = 0;
  C.glowK = -1;
  C.engines.length = 0;
  C.turrets.length = 0;
  C.core = null;
  C.hull = null;
}

// ---- Every page ------------------------------------------------------------------

function burn(dt) {
  const P = S.parts;
  if (!P || typeof P.add !== 'function') return;
  for (let i = 0; i < C.engines.length; i++) {
    const e = C.engines[i];
    if (e.alive) continue;
    e.g.puff += 60 * dt;
    while (e.g.puff >= 1) {
      e.g.puff -= 1;
      HOT.life = 0.8 + 0.8 * random();
      P.add(e.pos.x + rnd(4), e.pos.y + rnd(3), e.pos.z + rnd(4), e.vel.x * 0.6 + rnd(6), e.vel.y + 4 + rnd(3), e.vel.z * 0.6 + rnd(6), HOT);
    }
  }
}

// The reactor's doors and glow once every engine is dead.
function expose(dt) {
  const core = C.core;
  if (!core || livingEngines() > 0) return;
  if (core.alive) { core.hard = false; core.lock = true; }
  C.open = Math.min(1, C.open + 0.4 * dt);
  const u = C.model && C.model.userData;
  if (!u) return;
  if (C.open !== C.glowK) { u.open(C.open); C.glowK = C.open; }
  if (u.orb && u.orb.material && u.orb.material.color) {
    const g = 0.6 + C.open * (1 + 0.5 * Math.sin(9 * C.t));
    u.orb.material.color.setRGB(2 * g, 9 * g, 16 * g);
  }
}

// Barrels that swung this step follow their aims, in the carrier's frame.
function drawBarrels() {
  const u = C.model && C.model.userData;
  for (let i = 0; i < C.turrets.length; i++) {
    const t = C.turrets[i];
    if (!t.g.moved) continue;
    t.g.moved = false;
    if (u && t.alive) u.aim(i, t.g.la);
  }
}

function falling(dt) {
  C.boomT += 5 * dt;
  while (C.boomT >= 1) {
    C.boomT -= 1;
    _l.set(rnd(30), rnd(11), -70 + 162 * random());
    boom(toWorld(_l, _w), C.vel, 1 + 1.3 * random());
  }
  const c = S.cam && S.cam.position ? S.cam.position : S.me ? S.me.pos : null;
  if (c) {
    const d = c.distanceTo(C.pos);
    if (d < 4000) S.shake = Math.max(S.shake, 0.5 * (1 - d / 4000));
  }
  if (C.pos.y - groundH(C.pos.x, C.pos.z) < 30) land();
}

function land() {
  C.down = true;
  if (C.model) C.model.visible = false;
  // The whole carrier is gone: its parts go with it, without a bang each.
  for (const p of [...C.engines, ...C.turrets, C.core]) if (p && p.alive) { p.alive = false; p.hp = 0; }
  if (C.hull) C.hull.die(null, 'crash');
  const gy = groundH(C.pos.x, C.pos.z);
  for (let i = 0; i < 6; i++) {
    _l.set(rnd(55), 0, rnd(45)).applyQuaternion(C.q);
    _w.set(C.pos.x + _l.x, 0, C.pos.z + _l.z);
    _w.y = groundH(_w.x, _w.z) + 6;
    boom(_w, null, 3);
  }
  _w.set(C.pos.x, gy, C.pos.z);
  slide(_w, S.me, !auth());
  finish(true, 'Leviathan is down', 'You killed a flying aircraft carrier.');
}

export function step(dt, playing) {
  if (!C.on || !playing || !(dt > 0)) return;
  C.t += dt;
  if (!C.down) {
    C.a = (C.a + TURN * dt * (C.falling ? 0.6 : 1)) % TAU;
    if (C.falling) C.fall += dt;
  }
  pose();
  if (C.down) return;
  expose(dt);
  burn(dt);
  const me = S.me;
  if (up(me) && inside(me.pos, 2)) me.hurt(RAM, null, 'crash');
  drawBarrels();
  if (C.model) C.model.userData.flush();
  if (C.falling) falling(dt);
}

// ---- The run -----------------------------------------------------------------------

// The nearest friend on turret t's own side of the hull, within reach; null when none.
function preyOf(t) {
  let best = null, bd = RANGE * RANGE;
  const list = S.planes;
  const tx = t.pos.x, ty = t.pos.y, tz = t.pos.z, side = t.side;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.foe || !up(p)) continue;
    const q = p.pos;
    const dx = q.x - tx, dy = q.y - ty, dz = q.z - tz;
    const d = dx * dx + dy * dy + dz * dz;
    if (d >= bd) continue;
    if (toLocal(q, _l).y * side <= -10) continue;
    best = p;
    bd = d;
  }
  return best;
}

function guns(dt) {
  const dmg = auth() ? 2.2 : 0;
  const spread = SPREAD[DIFF()];
  for (let i = 0; i < C.turrets.length; i++) {
    const t = C.turrets[i];
    if (!t.alive) continue;
    const prey = preyOf(t);
    if (prey) {
      const P = prey.pos, T = t.pos;
      const dx = P.x - T.x, dy = P.y - T.y, dz = P.z - T.z;
      const lead = Math.sqrt(dx * dx + dy * dy + dz * dz) / 900;
      const ax = dx + (prey.vel.x - C.vel.x) * lead, ay = dy + (prey.vel.y - C.vel.y) * lead, az = dz + (prey.vel.z - C.vel.z) * lead;
      const l = Math.sqrt(ax * ax + ay * ay + az * az);
      if (l > 1e-3) {
        const A = t.g.aim;
        A.x = ax / l; A.y = ay / l; A.z = az / l;
        t.g.la.copy(t.g.aim).applyQuaternion(C.qi);
        // The barrels are redrawn once they swing by more than about a degree.
        if (t.g.la.dot(t.g.drawn) < 0.99985) { t.g.drawn.copy(t.g.la); t.g.moved = true; }
      }
    } else t.g.aim.copy(t.g.la).applyQuaternion(C.q);
    if (t.g.burst > 0) {
      t.g.burst -= dt;
      t.g.gunT -= dt;
      while (t.g.gunT <= 0) {
        t.g.gunT += BURST;
        if (prey) shootFrom(_w.copy(t.g.aim).multiplyScalar(9).add(t.pos), t.g.aim, t, dmg, spread);
      }
      if (t.g.burst <= 0) t.g.wait = 2.6;
    } else {
      t.g.wait -= dt;
      if (t.g.wait <= 0 && prey) { t.g.burst = 0.9 + 0.5 * random(); t.g.gunT = 0; }
    }
  }
}

// A random friend between 900 and 5000 m of the carrier; null when none.
function rocketPrey() {
  const list = S.planes;
  let n = 0;
  for (let pass = 0; pass < 2; pass++) {
    const want = pass === 1 ? Math.floor(random() * n) : -1;
    let k = 0;
    for (let i = 0; i < list.length; i++) {
      const p = list[i];
      if (p.foe || !up(p)) continue;
      const d = p.pos.distanceTo(C.pos);
      if (d < 900 || d > 5000) continue;
      if (pass === 0) n++;
      else if (k++ === want) return p;
    }
    if (n === 0) return null;
  }
  return null;
}

function rocket() {
  let from = null;
  for (let i = 0; i < C.turrets.length; i++) if (C.turrets[i].alive) { from = C.turrets[i]; break; }
  const prey = from ? rocketPrey() : null;
  if (!prey) return;
  // The turret stands in as the launcher: straight up, leaving at 130 m/s.
  from.f.copy(UP);
  from.sp = 105;
  try { fireMissile(from, prey); } finally { from.sp = 0; }
}

function drones() {
  const n = Math.min(4, 2 + (humans() > 2 ? 1 : 0));
  const list = squad(n, { at: C.pos, dist: 0, alt: C.pos.y });
  for (let i = 0; i < list.length; i++) {
    _l.set((i - 1) * 9, 6, 125 + 14 * i);
    toWorld(_l, _w);
    list[i].place(_w.x, _w.y, _w.z, C.a, 200);
  }
  wingmenBack();
}

export function run(dt) {
  fallen(dt);
  if (closing(dt)) return;
  if (!C.on || C.falling || C.down) return;
  guns(dt);
  if (!auth()) return;
  C.rocketT -= dt;
  if (C.rocketT <= 0) { C.rocketT = ROCKET_EVERY[DIFF()]; rocket(); }
  C.droneT -= dt;
  if (C.droneT <= 0) {
    C.droneT = DRONE_EVERY;
    if (foesAlive() < 4) drones();
  }
}

// ---- HUD, squad, world shift ---------------------------------------------------------

const LINE = ['', 'amb'];
const MARK = { p: C.pos, n: 'LEVIATHAN', c: 'red', arrow: true, s: null, d: 0 };
const ENGINE_TEXT = [];
const CORE_TEXT = [];
const engineText = (n) => ENGINE_TEXT[n] || (ENGINE_TEXT[n] = 'ENGINES LEFT: ' + n + ' OF ' + ENGINES.length);
const coreText = (p) => CORE_TEXT[p] || (CORE_TEXT[p] = 'REACTOR ' + p + '%');

// Puts line at the head of the HUD's list of lines.
function first(list, line) {
  list.push(line);
  for (let i = list.length - 1; i > 0; i--) list[i] = list[i - 1];
  list[0] = line;
}

export function hud(h) {
  if (!C.on || !h) return;
  const n = livingEngines();
  if (C.falling || C.down) { LINE[0] = 'LEVIATHAN IS GOING DOWN'; LINE[1] = 'gold'; }
  else if (n > 0) { LINE[0] = engineText(n); LINE[1] = 'amb'; }
  else {
    const c = C.core;
    const p = c && c.max > 0 ? clamp(Math.round((100 * Math.max(0, c.hp)) / c.max), 0, 100) : 0;
    LINE[0] = coreText(p); LINE[1] = 'red';
  }
  if (Array.isArray(h.timers)) first(h.timers, LINE);
  const me = S.me;
  if (!me || C.falling || C.down) return;
  const d = me.pos.distanceTo(C.pos);
  if (d > 1500 && Array.isArray(h.marks)) {
    MARK.arrow = !S.target;
    h.marks.push(MARK);
  }
  // From far away one marker is enough: the parts leave the target list.
  if (d > 3200 && Array.isArray(h.targets)) {
    const l = h.targets;
    let k = 0;
    for (let i = 0; i < l.length; i++) if (l[i] && (!l[i].part || l[i].sel)) l[k++] = l[i];
    l.length = k;
  }
}

const STATE = [0, 0];
export function state() {
  if (!C.on) return null;
  STATE[0] = r3(((C.a % TAU) + TAU) % TAU);
  STATE[1] = r1(C.fall);
  return STATE;
}

// The lead's angle: a big difference is taken at once, a small one eased in.
export function hear(m) {
  if (!C.on || C.down || !Array.isArray(m)) return;
  const v = m[0];
  if (typeof v !== 'number' || !Number.isFinite(v)) return;
  const a = ((v % TAU) + TAU) % TAU;
  let d = a - C.a;
  if (d > Math.PI) d -= TAU;
  else if (d < -Math.PI) d += TAU;
  if (Math.abs(d) > 0.05) C.a = a;
  else C.a = (((C.a + 0.04 * d) % TAU) + TAU) % TAU;
}

export function shift(x, z) {
  if (!C.on) return;
  C.cx -= x;
  C.cz -= z;
  pose();
}

export default {
  id: 'carrier',
  name: 'Kill Leviathan',
  short: 'Bring down a flying carrier',
  blurb: 'A flying aircraft carrier the size of a stadium. Break its engines, then hit the reactor.',
  start, run, reset, step, hud, state, hear, shift,
};

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'missions', words: ['Leviathan, dead ahead. That thing is huge.|Take out the engines first.',
    'Engine down. Keep hitting it.', "Core's exposed! Put everything into it!", 'Leviathan is going down! Get clear!'] },
]);
