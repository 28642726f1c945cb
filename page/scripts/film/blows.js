// The blows a film lands on its victim: the kill's own impact (a small one in the
// see-through shot, where no fireball may hide the airframe), sprays of sparks, the
// blow of each shot of the kill (the torn wing, the canopy going, the engine, the
// final blast that tears the airframe apart), its sound and the shake that follows,
// and the torn-off parts falling afterwards. Functions of the film F (a Replay with
// the film's fields); past the first blast nothing here allocates.
import { Vector3, Quaternion } from 'three';
import { clamp, random, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { unit, hit, sound } from '../features/replay-fly.js';

// The pieces the final blast can take off, as the airframe kit names them.
export const PIECES = Object.freeze(['wingL', 'wingR', 'finL', 'finR', 'finC', 'tailL', 'tailR', 'canardL', 'canardR']);

// Beyond this a blow is filmed from afar: heard also as if close, felt later and less.
const NEAR = 60;
const SOUND = 340;
const LATE = 2.6;
const MOST_SPARKS = 500;

// Particle recipes, filled in per particle like the replay's own.
const XFLASH = { life: 0.012, s0: 3, s1: 9, heat: 26, a: 1, alb: 0, drag: 1, grav: 0 };
const BIG_FLASH = { life: 0.04, s0: 14, s1: 44, heat: 40, a: 1, alb: 0, drag: 1, grav: 0 };
const GLASS = { life: 0.5, s0: 0.03, s1: 0.012, heat: 0, a: 1, alb: 1, drag: 0.6, grav: 0 };
export const BIT_SMOKE = Object.freeze({ life: 1.5, s0: 0.5, s1: 3.4, a: 0.5, heat: 0.3, alb: 0.1, drag: 2, grav: 0 });

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finV = (v) => !!v && fin(v.x) && fin(v.y) && fin(v.z);
const ZERO = Object.freeze(new Vector3());
const velOf = (p) => (p && finV(p.vel) ? p.vel : ZERO);

// Scratch, used within one call only.
const _a = new Vector3(), _b = new Vector3(), _d = new Vector3(), _e = new Vector3(), _p = new Vector3();
const _x = new Vector3();
const _q = new Quaternion(), _r = new Quaternion();

// The name of the shot playing: the film's shot, else the replay's camera.
export const shotOf = (F) => (F.cur && typeof F.cur.n === 'string' ? F.cur.n : typeof F.name === 'string' ? F.name : '');

// The victim's copy while it is drawn, else null.
function shown(F) {
  const V = F.V;
  return V && V.shown !== false && V.J && V.J.root && V.J.root.visible && finV(V.pos) && finV(V.J.root.position) ? V : null;
}

// Point (x, y, z) of the drawn model of plane p (airframe metres, nose toward −z) in
// the world, into out. The drawn model carries the angle of attack, so the cockpit's
// eye is where the picture shows it, not quite where the flight maths has it.
function onModel(p, x, y, z, out) {
  const root = p.J && p.J.root;
  out.set(x, y, z);
  if (root) return out.applyQuaternion(root.quaternion).add(root.position);
  return out.applyQuaternion(p.q).add(p.pos);
}

// The cockpit eye of plane p in the world (up, forward: metres along its model's axes).
export function eyeOf(p, up, fwd, out) {
  const e = p.J && p.J.eye;
  const ex = e && fin(e.x) ? e.x : 0, ey = e && fin(e.y) ? e.y : 1, ez = e && fin(e.z) ? e.z : -4;
  return onModel(p, ex, ey + up, ez - fwd, out);
}

// The distance from the lens to `at`, and the unit direction to it in `dir`; −1
// without a camera or numbers.
function lens(F, at, dir) {
  const cam = F.ctx && F.ctx.cam;
  if (!cam || !finV(cam.position) || !finV(at)) return -1;
  dir.subVectors(at, cam.position);
  const d = dir.length();
  if (d > 1e-6) dir.multiplyScalar(1 / d); else dir.set(0, 0, -1);
  return d;
}

// ---- The impact -------------------------------------------------------------------------

// The kill's own impact. In the see-through shot only a small flash 4 m behind the nose
// and a spray: a fireball would hide the airframe the shot is there to show.
export function impact(F) {
  if (shotOf(F) !== 'xray') { hit(F); return; }
  const V = F.V;
  if (!V || !finV(V.pos) || !finV(V.f)) return;
  const len = V.J && fin(V.J.len) ? V.J.len : 16;
  const at = F.hitAt.copy(V.pos).addScaledVector(V.f, 0.5 * len - 4);
  const vv = velOf(V);
  F._fx.P.add(at.x, at.y, at.z, vv.x, vv.y, vv.z, XFLASH);
  spray(F, at, 90, 120, 60);
}

// ---- Sprays -----------------------------------------------------------------------------

// n sparks from 0.5 m round `point` in random directions, at the victim's velocity plus
// speed × 0.3..1.3, living life × 0.4..1.4, as hot as heat × 0.5..1.5, as wide as
// 0.01..0.036 m × thinness; the first five trail smoke.
export function spray(F, point, n, speed, heat, life = 0.5, width = 1) {
  const S = F.sparks;
  if (!S || !finV(point) || !fin(n) || !fin(speed) || !fin(heat) || !fin(life) || !fin(width)) return;
  const vv = velOf(F.V);
  const N = clamp(Math.floor(n), 0, MOST_SPARKS);
  for (let i = 0; i < N; i++) {
    unit(_d);
    const s = speed * (0.3 + random());
    const h = heat * (0.5 + random());
    S.add(point.x + 0.5 * _d.x, point.y + 0.5 * _d.y, point.z + 0.5 * _d.z,
      vv.x + _d.x * s, vv.y + _d.y * s, vv.z + _d.z * s, life * (0.4 + random()),
      h, h * 0.42, h * 0.12, (0.01 + 0.026 * random()) * width, 1.4, i < 5);
  }
}

// ---- Blows ------------------------------------------------------------------------------

// A blow of level lv (1..7) on the victim: the push-in, what the shot shows of it,
// from level 3 its sound and its shake.
export function blow(F, lv) {
  const L = fin(lv) ? clamp(lv, 1, 7) : 1;
  const pin = 0.25 + 0.12 * L;
  if (!(F.punch >= pin)) F.punch = pin;
  const name = shotOf(F), last = !!(F.cur && F.cur.last);
  const V = shown(F);
  if (V) {
    if (name === 'rip') rip(F, V);
    else if (name === 'canopy') canopy(F, V);
    else if (name === 'engine') engine(F, V);
    if (last) blast(F, V);
  }
  if (L < 3) return;
  // Where the blow is: the victim, else where it was last seen.
  const at = V ? V.pos : F.lv;
  if (!finV(at)) return;
  const d = lens(F, at, _e);
  sound(F, 'boom', at, 0.25 + 0.22 * L);
  if (last && d > NEAR) {
    // However far it is filmed from, the last one is heard as if next to it.
    const c = F.ctx.cam.position;
    sound(F, 'boom', _p.copy(c).addScaledVector(_e, 30), 2.6);
    sound(F, 'boom', _p.copy(c).addScaledVector(_e, 55), 1.6);
  }
  if (V && (name === 'rip' || name === 'canopy')) sound(F, 'hit', at);
  if (F.silent) return;
  const far = d > NEAR;
  const k = (0.35 + 0.2 * L) * (far ? 0.6 : 1);
  // Far away you see it, then you feel it.
  if (far) later(F, Math.min(LATE, d / SOUND), k);
  else if (!(F.shake >= k)) F.shake = k;
}

// A shake of k due `wait` screen seconds from now; a spent slot is used again.
function later(F, wait, k) {
  if (!Array.isArray(F.shk)) F.shk = [];
  const l = F.shk, t = (fin(F.time) ? F.time : 0) + wait;
  for (let i = 0; i < l.length; i++) {
    if (l[i].t === Infinity) { l[i].t = t; l[i].k = k; return; }
  }
  l.push({ t, k });
}

// The shakes whose time has come.
export function shakes(F) {
  const l = F.shk;
  if (!Array.isArray(l)) return;
  const now = fin(F.time) ? F.time : 0;
  for (let i = 0; i < l.length; i++) {
    const s = l[i];
    if (!(s.t <= now)) continue;
    if (fin(s.k) && !(F.shake >= s.k)) F.shake = s.k;
    s.t = Infinity;
  }
}

// The wing tears: sparks from the torn side, a small blast where the wing went.
function rip(F, V) {
  const q = V.wingOff === 1 ? 1 : -1;
  onModel(V, 1.6 * q, 0, 1, _a);
  spray(F, _a, 90, 90, 70, 0.4);
  const tw = F.tw;
  if (tw && tw.on && tw.of === V && tw.mesh && finV(tw.mesh.position)) _b.copy(tw.mesh.position);
  else _b.copy(V.pos).addScaledVector(V.r, 2);
  _b.lerp(V.pos, 0.6);
  if (finV(_b)) F.blast(0.4, _b, velOf(V));
}

// The canopy goes in a burst of glass, not sparks, with a thin spray among it.
function canopy(F, V) {
  const at = eyeOf(V, 0.15, 0.4, _a);
  if (!finV(at)) return;
  const P = F._fx.P, vv = velOf(V), up = finV(V.u) ? V.u : _x.set(0, 1, 0);
  for (let i = 0; i < 240; i++) {
    unit(_d).addScaledVector(up, 0.35).normalize();
    const s = 5 + 34 * random();
    GLASS.s0 = 0.012 + 0.05 * random();
    GLASS.heat = i % 7 === 0 ? 3 : 0;
    P.add(at.x, at.y, at.z, vv.x + _d.x * s, vv.y + _d.y * s, vv.z + _d.z * s, GLASS);
  }
  spray(F, at, 26, 40, 30, 0.35, 0.3);
}

// The engine lets go behind its first nozzle.
function engine(F, V) {
  const n = V.J && Array.isArray(V.J.nozzles) ? V.J.nozzles[0] : null;
  const len = V.J && fin(V.J.len) ? V.J.len : 16;
  if (n && fin(n[0]) && fin(n[1]) && fin(n[2])) onModel(V, n[0], n[1], n[2] + 1.5, _a);
  else onModel(V, 0, 0, 0.5 * len + 1.5, _a);
  if (!finV(_a)) return;
  F.blast(0.38, _a, velOf(V));
  spray(F, _a, 120, 110, 80);
}

// The final blast: nothing holds together any more.
function blast(F, V) {
  const P = F.ctx && F.ctx.parts;
  const p = V.pos, vv = velOf(V);
  if (P && typeof P.add === 'function') P.add(p.x, p.y, p.z, vv.x, vv.y, vv.z, BIG_FLASH);
  F.blast(4.4, p, vv);
  tearAll(F, V);
  spray(F, p, 200, 230, 90, 1.6);
}

// ---- Torn-off parts ---------------------------------------------------------------------

// Whether piece `name` of plane p is still on its airframe: under its model, not the
// wing the replay already tore away.
function still(p, name, o) {
  if (!o || !o.visible) return false;
  if (name === 'wingL' && (p.wingOff === 0 || (p.sys && p.sys.WL <= 0))) return false;
  if (name === 'wingR' && (p.wingOff === 1 || (p.sys && p.sys.WR <= 0))) return false;
  const root = p.J.root;
  for (let x = o.parent; x; x = x.parent) if (x === root) return true;
  return false;
}

// A free slot of the torn parts, made once and used again.
function slot(F) {
  if (!Array.isArray(F.bits)) F.bits = [];
  const l = F.bits;
  for (let i = 0; i < l.length; i++) if (!l[i].on) return l[i];
  const b = { on: false, o: null, home: null, plane: null, p0: new Vector3(), q0: new Quaternion(), s0: new Vector3(),
    v: new Vector3(), w: new Vector3(), sm: 0, t: 0 };
  l.push(b);
  return b;
}

// Every piece still on the victim's airframe torn off into the world, flying at the
// jet's velocity plus (±38, 14 ± 26, ±38) m/s and spinning.
function tearAll(F, V) {
  const J = V.J, nodes = J.nodes;
  if (!nodes) return;
  const world = J.root.parent || (F.ctx && F.ctx.scene);
  if (!world) return;
  J.root.updateMatrixWorld(true);
  for (let i = 0; i < PIECES.length; i++) {
    const name = PIECES[i], o = nodes[name];
    if (!still(V, name, o)) continue;
    const b = slot(F);
    b.on = true; b.o = o; b.home = o.parent; b.plane = V;
    b.p0.copy(o.position); b.q0.copy(o.quaternion); b.s0.copy(o.scale);
    world.attach(o);
    b.v.copy(velOf(V)).add(_x.set(rnd(38), 14 + rnd(26), rnd(38)));
    b.w.set(rnd(7), rnd(6), rnd(9));
    b.sm = 0; b.t = 0;
  }
}

// The torn-off parts fly on for r recorded seconds (the footage's own time, so they keep
// its slow motion): falling, slowed by exp(−0.35 t), spinning, trailing smoke.
export function fly(F, r) {
  const l = F.bits;
  if (!Array.isArray(l) || !(r > 0)) return;
  const drag = Math.exp(-0.35 * r);
  const P = F._fx && F._fx.P;
  for (let i = 0; i < l.length; i++) {
    const b = l[i];
    if (!b.on) continue;
    const o = b.o, v = b.v, w = b.w;
    b.t += r;
    v.y -= 9.81 * r;
    v.multiplyScalar(drag);
    o.position.addScaledVector(v, r);
    o.quaternion.multiply(_q.setFromAxisAngle(_x.set(1, 0, 0), w.x * r))
      .multiply(_r.setFromAxisAngle(_x.set(0, 1, 0), w.y * r))
      .multiply(_q.setFromAxisAngle(_x.set(0, 0, 1), w.z * r)).normalize();
    const g = groundH(o.position.x, o.position.z);
    if (o.position.y < g) { o.position.y = g; v.set(0, 0, 0); w.set(0, 0, 0); }
    if (!P) continue;
    b.sm += 45 * r;
    let n = 0;
    while (b.sm >= 1 && n < 40) {
      b.sm -= 1; n++;
      P.add(o.position.x, o.position.y, o.position.z, 0.2 * v.x, 0.2 * v.y, 0.2 * v.z, BIT_SMOKE);
    }
    if (b.sm > 1) b.sm = 0;
  }
}

// Every torn-off part back on its airframe as it was, for the next cut (the aircraft
// are kept whole between cuts) and before the copies are freed.
export function mend(F) {
  const l = F.bits;
  if (!Array.isArray(l)) return;
  for (let i = 0; i < l.length; i++) {
    const b = l[i];
    if (!b.on) continue;
    b.on = false;
    const o = b.o;
    if (o && b.home) {
      b.home.add(o);
      o.position.copy(b.p0); o.quaternion.copy(b.q0); o.scale.copy(b.s0);
      o.updateMatrix();
    }
    b.o = null; b.home = null; b.plane = null;
  }
}
