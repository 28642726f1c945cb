// The firing range, only with the page's test flag: one weapon tried in a scene of its
// own without flying a mission. `stage` sets the scene up, `tick` flies it one step
// with the trigger pulled as a player would, `range` flies it to the end faster than
// real time and says what it came to, `rangeEnd` takes it down. The `range` plug-in
// puts them on the test console and flies the targets (`drive`).
import { Vector3, Quaternion, Matrix4 } from 'three';
import { plug, ask } from '../core/plug.js';
import { S, TEST, key, hit, av, rec, camQ } from '../core/state.js';
import { r1 } from '../core/math.js';
import { launch, spawnMe, links } from '../modes/session.js';
import { step } from '../sim/step.js';
import { leadPoint } from '../sim/weapons.js';
import { dropProp } from '../sim/props.js';
import { startReplay } from '../features/replays.js';
import { V } from '../render/clouds.js';
import { predict } from './hud.js';
import { addBullet } from './sim.js';
import { worth } from './warhead.js';
import {
  START, weaponOf, unknown, options, fitFor, groupsOf, placeMe, airTargets, groundTargets, findSlope,
  slopeTargets, foeBehind, decoysFor, fly,
} from './range-scene.js';

export { weaponOf, options, findSlope, MOVES, WHERE, SPIRAL, MOST_SECONDS, MOST_TARGETS } from './range-scene.js';

// Kinds that go on firing after the first shots, and so never fall quiet for having
// nothing left in the air.
export const KEEP = Object.freeze(['gun', 'beam', 'rail', 'rocket']);
export const QUIET = 1.2;
// An avalanche keeps the scene up for this long after firing.
export const SLIDE_TIME = 30;
const DT = 1 / 60;
// The longest wait for the recorder's clip of a kill (it is cut 5 s after).
const CLIP_WAIT = 7;
// No wave ever comes while the range is up.
const NEVER = 1e9;
// Released when the falling line comes this close to the target, or this close once
// it has passed the target and so moves away from it again.
const NEAR = 45, PASSING = 260;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const r2 = (x) => Math.round(x * 100) / 100;
const own = Object.prototype.hasOwnProperty;
const isPlane = (v) => !!v && !v.prop;

// The one scene. Records and lists are made at `stage`; a step allocates nothing.
const R = {
  on: false, staging: false,
  id: '', a: null, o: null, where: 'air', me: null, shooter: null, foe: null, slot: 'main',
  groups: [], targets: [], victims: [], set: new Set(), held: new Map(), threw: new Set(),
  meshes: [], props: [], hurts: [], log: [], kinds: new Set(),
  t: 0, fired: null, shots: 0, quiet: 0, slides: 0, face: null, lit: false, cool: 0,
  was: null,
};

// ---- The log ------------------------------------------------------------------------

// Every hit on a victim: by the shooter, or any avalanche or fire. With the weapon
// fired at the player, his jet takes none of it.
function watch(v) {
  const mine = own.call(v, 'hurt');
  const hurt = v.hurt;
  R.hurts.push([v, mine ? hurt : null]);
  v.hurt = function (d, from, how, info) {
    if (R.on && v.alive !== false && fin(d) && d > 0 && (from === R.shooter || how === 'avalanche' || how === 'fire')) {
      const arm = (v.struck && v.struck.arm) || (info && info.id) || null;
      R.log.push({ t: r2(R.t), d: r1(d), how: String(how), arm, who: v === S.me ? 'me' : String(v.id) });
      R.kinds.add(String(how));
    }
    if (R.on && R.o.by && v === S.me) return undefined;
    return hurt.call(this, d, from, how, info);
  };
}

function unwatch() {
  for (const [v, hurt] of R.hurts) {
    if (hurt) v.hurt = hurt;
    else delete v.hurt;
  }
  R.hurts.length = 0;
}

export function result() {
  let dmg = 0;
  for (const e of R.log) dmg += e.d;
  let kills = 0;
  for (const v of R.victims) if (v.alive === false) kills++;
  const at = R.fired === null ? 0 : R.fired;
  const n = R.log.length;
  let left = 0;
  for (const g of R.groups) left += g.left;
  return {
    id: R.id, at: R.where, hits: n, kills, dmg: r1(dmg),
    first: n ? r2(R.log[0].t - at) : null, last: n ? r2(R.log[n - 1].t - at) : null,
    t: r2(R.t), fired: R.fired === null ? null : r2(R.fired), shots: R.shots, left: Math.round(left),
    slides: R.slides, how: [...R.kinds].join(','), log: R.log.slice(),
  };
}

// ---- Setting up and taking down -------------------------------------------------

// Everything the scene changed, put back; the scene's own things taken away.
function close() {
  if (!R.on) return;
  unwatch();
  for (const m of R.meshes) if (m.parent) m.parent.remove(m);
  for (const p of R.props) dropProp(p);
  R.meshes.length = 0;
  R.props.length = 0;
  delete key.Space;
  delete key.KeyF;
  if (R.was) Object.assign(S, R.was);
  R.was = null;
  R.on = false;
  R.set.clear();
  R.held.clear();
  R.threw.clear();
}

export function stage(id, opts) {
  const a = weaponOf(id);
  if (!a) throw unknown(id);
  const o = options(a, opts);
  const where = o.at;
  // Found before anything changes, so a scene that cannot be set up leaves the old one.
  const face = where === 'slope' ? findSlope(START.x, START.z) : null;
  if (where === 'slope' && !face) throw new Error('no loaded slope found');
  close();
  R.was = { gameId: S.gameId, diff: S.diff, wx: S.wx, assist: S.assist };
  S.gameId = 'waves';
  S.diff = o.diff;
  S.assist = true;
  if (o.wx) S.wx = o.wx;
  R.staging = true;
  try {
    launch(0, 0);
  } finally {
    R.staging = false;
  }
  const me = S.me;
  Object.assign(R, {
    on: true, id: a.id, a, o, where, me, face, t: 0, fired: null, shots: 0, quiet: 0, slides: 0,
    lit: false, cool: 0,
  });
  R.log.length = 0;
  R.kinds.clear();
  S.lull = NEVER;
  placeMe(me, o, where);
  // Fired at the player, the first target is the shooter, `dist` behind him.
  const foe = o.by ? foeBehind(me, o) : null;
  const rest = foe ? { ...o, n: o.n - 1 } : o;
  let targets;
  if (rest.n <= 0) targets = [];
  else if (where === 'air' || foe) targets = airTargets(me, rest);
  else if (where === 'ground') targets = groundTargets(me, rest, R.meshes, R.held);
  else targets = slopeTargets(me, rest, face, R.held);
  for (const t of targets) if (t.prop) R.props.push(t);
  if (foe) {
    targets.unshift(foe);
    R.slot = fitFor(foe, a, o);
    R.shooter = R.foe = foe;
    S.wave = 2;
  } else {
    R.slot = fitFor(me, a, o);
    R.shooter = me;
    R.foe = null;
  }
  if (o.flares) for (const t of targets) if (isPlane(t) && t !== R.foe) decoysFor(t, o.flares);
  R.targets = targets;
  R.set = new Set(targets);
  R.victims = o.by ? [me] : targets;
  R.groups = groupsOf(R.shooter, a, R.slot);
  for (const v of targets) watch(v);
  if (foe) watch(me);
  S.target = targets[0] && targets[0] !== R.foe ? targets[0] : targets[1] || null;
  S.lockT = 0;
  // The jet was moved after it was spawned: the chase view starts behind it, afresh.
  camQ.copy(me.q);
  V.uReset.value = 1;
  return result();
}

export function rangeEnd() {
  if (!R.on) return false;
  close();
  spawnMe();
  S.mode = 'demo';
  if (typeof links.show === 'function') links.show('menu');
  return true;
}

// ---- The trigger ------------------------------------------------------------------

const UP = Object.freeze(new Vector3(0, 1, 0));
const _aim = new Vector3();
const _m = new Matrix4();
const _q = new Quaternion();
const _fwd = new Vector3();
// A dropped round falls with its own drag, and is never released where it would
// burn out before it lands.
const FALL = { motor: { type: 'fall', drag: 0 }, seek: { life: 0 } };
function fallOf(a) {
  const Rd = a.round || {};
  FALL.motor.drag = fin(Rd.drag) ? Rd.drag : 0;
  FALL.seek.life = fin(Rd.life) ? Rd.life : 0;
  return FALL;
}

function aimTarget() {
  const T = S.target;
  if (T && R.set.has(T) && T !== R.foe && T.alive !== false) return T;
  for (const v of R.targets) if (v !== R.foe && v.alive !== false) return v;
  return null;
}

// The nose 40 % of the way to the target each step: the lead point for a gun; a rocket
// at a jet leads by its flight time at 0.82 of its top speed and aims above for droop.
function holdNose(me, T, a) {
  const d = T.pos.distanceTo(me.pos);
  if (R.where !== 'air' && !(a.kind === 'rocket' && d > 700)) return;
  if (a.kind === 'gun') leadPoint(me, T, _aim);
  else if (a.kind === 'rocket' && isPlane(T)) {
    const M = a.motor || {};
    const vmax = fin(M.vmax) && M.vmax > 0 ? M.vmax : 800;
    const t = d / (0.82 * vmax);
    _aim.copy(T.pos);
    if (T.vel) _aim.addScaledVector(T.vel, t);
    const droop = fin(M.droop) ? M.droop : 0;
    _aim.y += 0.5 * droop * (d / 700) ** 2;
  } else _aim.copy(T.pos);
  if (!(_aim.distanceToSquared(me.pos) > 1)) return;
  _m.lookAt(me.pos, _aim, UP);
  _q.setFromRotationMatrix(_m);
  me.q.slerp(_q, 0.4);
  me.axes();
  const sp = me.vel.length();
  me.vel.copy(me.f).multiplyScalar(sp);
  me.w.set(0, 0, 0);
}

// Releases a store on the falling line: within 45 m of the aim, or within 260 m once
// the line has passed it. Passing is read along the track (the line is stepped over
// sampled ground, so its distance alone jitters by metres from step to step).
function onLine(me, def, at) {
  const P = predict(me, def);
  if (!P) return false;
  const dx = P.point.x - at.x, dz = P.point.z - at.z;
  const d = Math.hypot(dx, dz);
  const v = Math.hypot(me.vel.x, me.vel.z);
  const past = v > 1e-6 && dx * me.vel.x + dz * me.vel.z > 0;
  return d < NEAR || (d < PASSING && past);
}

// Over a slope a charge flies level on into the face above: it is let go as soon as
// the falling line lands on loaded snow near the face, as the slope reticle shows.
const SNOW_NEAR = 2000;
function onSnow(me, def, face) {
  const P = predict(me, def);
  if (!P || !av.loaded(P.point.x, P.point.z)) return false;
  return Math.hypot(P.point.x - face.x, P.point.z - face.z) < SNOW_NEAR;
}

// A dropped round leaves the station as a falling round of its own.
function dropRound(me, g, a) {
  const t = g.next();
  if (!t && !(g.left > 0)) return;
  g.left = g.left - 1;
  const W = a.warhead || {};
  const dmg = W.dmg !== undefined ? worth(W.dmg, me) : worth(a.round && a.round.dmg, me);
  addBullet(me.pos.x - me.u.x * 1.5, me.pos.y - me.u.y * 1.5, me.pos.z - me.u.z * 1.5,
    me.vel.x, me.vel.y, me.vel.z, false, true, dmg, me, a);
  R.shots++;
  if (R.fired === null) R.fired = R.t;
}

const guided = (a) => !!(a.seek && a.seek.type && a.seek.type !== 'none' && a.seek.type !== 'command' && !a.seek.watch);

function trigger() {
  delete key.Space;
  delete key.KeyF;
  const me = S.me, a = R.a, o = R.o;
  if (o.by || !me || !me.alive) return;
  const T = aimTarget();
  if (!T) return;
  if (o.aim && o.off === 0) holdNose(me, T, a);
  if (R.shots >= o.shots && !KEEP.includes(a.kind)) return;
  const g = R.groups[0];
  if (!g || !(g.left > 0)) return;
  const hold = R.slot === 'gun' ? 'Space' : 'KeyF';
  if (a.kind === 'rail') { if (g.cool <= 0 && g.charge < 0.98) key[hold] = true; return; }
  if (R.slot === 'gun' || a.kind === 'gun' || a.kind === 'beam') { key[hold] = true; return; }
  if (R.slot === 'decoy') { if (g.cool <= 0) hit.KeyE = true; return; }
  if (a.kind === 'round') { if (onLine(me, fallOf(a), T.pos)) dropRound(me, g, a); return; }
  if (a.kind === 'bomb' && !guided(a)) {
    if (g.cool <= 0 && (R.face ? onSnow(me, a, R.face) : onLine(me, a, T.pos))) hit.KeyF = true;
    return;
  }
  if (a.kind === 'missile' || a.kind === 'bomb') {
    if (me.lock === 2 && g.cool <= 0) hit.KeyF = true;
    return;
  }
  if (a.kind === 'rocket' && T.pos.distanceTo(me.pos) > o.from) return;
  if (a.fire && a.fire.hold) key.KeyF = true;
  else if (g.cool <= 0) hit.KeyF = true;
}

// ---- One step --------------------------------------------------------------------

function leftNow() {
  let n = 0;
  for (const g of R.groups) n += g.left;
  return n;
}

// Shots: a gun's every round (an enemy's gun keeps its count, so they are counted as
// they leave), stores gone from the groups, a beam's every burst, a rail's every slug.
function count(before, rounds) {
  const g = R.groups[0];
  let n = R.a.kind === 'gun' ? S.shotN - rounds : Math.max(0, Math.round(before - leftNow()));
  if (g && R.a.kind === 'beam') {
    if (g.was && !R.lit) n++;
    R.lit = !!g.was;
  }
  if (g && R.a.kind === 'rail' && R.shooter !== S.me) {
    if (g.cool > R.cool + 1e-9) n++;
    R.cool = g.cool;
  }
  if (n > 0) {
    if (R.fired === null) R.fired = R.t;
    R.shots += n;
  }
}

const shockOf = (a) => !!(a.warhead && a.warhead.snow === 'shock');

function ofOurs(a) {
  if (!a) return false;
  for (const g of R.groups) if (g.arm === a) return true;
  return false;
}

// Whether anything the shooter fired is still flying (or waiting in a salvo).
function inAir() {
  const o = R.shooter;
  for (const m of S.msls) if (m && m.o === o) return true;
  const into = R.a.warhead && R.a.warhead.splits ? R.a.warhead.splits.into : null;
  for (const b of S.bullets) if (b.o === o && b.a && (b.a === R.a || b.a.id === into)) return true;
  const r = o && o.arms;
  if (r && r.queue.length) return true;
  if (R.slot === 'decoy') for (const d of S.flares) if (d.tow === o || ofOurs(d.a)) return true;
  return false;
}

function quiet(dt) {
  let dead = true;
  for (const v of R.victims) if (v.alive !== false) { dead = false; break; }
  let q = dead;
  const a = R.a;
  if (!q && !KEEP.includes(a.kind) && R.fired !== null && R.shots >= R.o.shots && !inAir()) {
    q = !(shockOf(a) && av.l.length > 0 && R.t - R.fired < SLIDE_TIME);
  }
  R.quiet = q ? R.quiet + dt : 0;
}

function models(dt) {
  const cam = S.cam ? S.cam.position : null;
  for (const p of S.planes) if (!p.gone && !p.away && p.sync) p.sync(dt, cam);
  if (S.parts && S.cam) S.parts.update(S.still ? dt * 0.04 : dt, S.cam.position, S.cam.getWorldDirection(_fwd));
}

function advance(dt) {
  if (!R.on) return false;
  if (!S.me || S.me !== R.me) { close(); return false; }
  R.t += dt;
  trigger();
  const before = leftNow(), rounds = S.shotN;
  step(dt);
  count(before, rounds);
  for (const k in hit) delete hit[k];
  models(dt);
  const me = S.me;
  if (me && me.alive && me.hp < 100) me.hp = 100;
  S.lull = NEVER;
  if (av.l.length > R.slides) R.slides = av.l.length;
  quiet(dt);
  return true;
}

export function tick(dt = DT) {
  const h = fin(dt) && dt > 0 ? Math.min(dt, 0.1) : DT;
  return advance(h) ? result() : null;
}

export function range(id, opts) {
  stage(id, opts);
  const o = R.o;
  const n = Math.ceil(o.seconds / DT - 1e-6);
  for (let i = 0; i < n; i++) {
    if (!advance(DT) || R.quiet > QUIET) break;
  }
  const out = result();
  if (o.replay && R.on) {
    // A kill becomes a clip some seconds after it: fly on until there is one to show.
    for (let i = 0; i < CLIP_WAIT / DT && !rec.ready(); i++) if (!advance(DT)) break;
    out.replay = R.on && startReplay();
  } else if (!o.keep) rangeEnd();
  return out;
}

// ---- The plug-in ---------------------------------------------------------------------

export const feature = {
  id: 'range',
  init() {
    const G = globalThis.G;
    if (!G || typeof G !== 'object') return;
    Object.assign(G, { range, stage, tick, rangeEnd, ask });
  },
  // Someone else cleared the world (a launch, the menu): the scene is over.
  reset() { if (R.on && !R.staging) close(); },
  // The world re-centred: the scene's own points move with it.
  shift(x, z) {
    for (const v of R.held.values()) { v.x -= x; v.z -= z; }
    for (const m of R.meshes) { m.position.x -= x; m.position.z -= z; }
    if (R.face) { R.face.x -= x; R.face.z -= z; }
  },
  ask: {
    drive(p, dt) {
      if (!R.on || p === R.foe || !R.set.has(p)) return undefined;
      fly(p, R.o, R.held.get(p), R.t, dt, R.threw);
      return true;
    },
    // Nothing but a manoeuvre keeps a lock off a range target.
    noLock(t) { return R.on && R.set.has(t) ? '' : undefined; },
  },
};

export const scene = R;

if (TEST) plug(feature);
