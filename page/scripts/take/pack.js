// The chasing pack: enemy jets that run the day's valley with the player, each in a
// role that says where it likes to sit (ahead, beside, behind), changing their minds
// now and then, arriving by role as the run goes on, with two giants and three gold
// jets at their times. Only hunters shoot, close enough to see and hear, rarely enough
// to hurt. Jets are placed along the route with `pose`; `drive` and `step` allocate
// nothing (random numbers come from the shared seeded source).
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, random } from '../core/math.js';
import { groundH } from '../render/world.js';
import { Plane, up, boom } from '../sim/plane.js';
import { shootFrom, fireMissile } from '../sim/weapons.js';
import { play } from '../arms/sound.js';
import { K } from './run.js';
import { spot } from './route.js';
import { pose, wrapPi, headingOf } from './fly.js';
import { say } from './stunts.js';

// The aircraft the pack picks from; during a run's first 25 s only the first four.
export const KINDS = Object.freeze(['talon', 'razor', 'talon', 'razor', 'halberd', 'lancer', 'mantis', 'wisp',
  'umbra', 'quasar', 'ironback']);

const U = (a, b) => a + (b - a) * random();
const side = () => (random() < 0.5 ? -1 : 1);

// Where each role likes to sit: metres ahead of the player, right of the line, above it.
export const ROLES = Object.freeze({
  runner: (w) => { w.rel = 210 + U(0, 240); w.lat = U(-75, 75); w.up = 14 + U(0, 40); return w; },
  flank: (w) => { w.rel = 20 + U(0, 110); w.lat = side() * (55 + U(0, 60)); w.up = U(-24, 24); return w; },
  hunter: (w) => { w.rel = -300 - U(0, 130); w.lat = U(-50, 50); w.up = 26 + U(0, 25); return w; },
  giant: (w) => { w.rel = 190; w.lat = U(-20, 20); w.up = 46; return w; },
  gold: (w) => { w.rel = 330; w.lat = U(-60, 60); w.up = 30; return w; },
});
const own = Object.prototype.hasOwnProperty;
const isRole = (r) => typeof r === 'string' && own.call(ROLES, r);
const HP = Object.freeze({ gold: 110, giant: 460 });
const GOLD_AT = Object.freeze([26, 78, 128]);
const GIANT_AT = Object.freeze([50, 108]);
const GOLD_LINE = 'The gold one! Get me the gold one!';
const PRI = 1;
const TRAIL = Object.freeze({ life: 1.6, s0: 1.4, s1: 0.3, a: 0.9, heat: 9, c: [1, 0.78, 0.24] });

const A = spot(), Bq = spot(), C = spot();
const _v = new Vector3();
const _aim = new Vector3();
const _m = new Vector3();
const FOES = [];

// How hard the film has become, 0..1 over the first 150 s.
export const heat = () => clamp(K.run / 150, 0, 1);

// The player's position: the jet's while flying or wiped or without a body, else the body's.
export function me() {
  const B = K.B, p = S.me;
  if (K.ph === 'fly' || K.ph === 'wipe' || !B || !B.pos) return p ? p.pos : null;
  return B.pos;
}

export function entry(p) {
  const list = K.pack;
  for (let i = 0; i < list.length; i++) if (list[i].p === p) return list[i];
  return undefined;
}

// The entries whose plane is an enemy and flying (a reused list).
export function foes() {
  FOES.length = 0;
  const list = K.pack;
  for (let i = 0; i < list.length; i++) { const e = list[i]; if (e.p.foe && up(e.p)) FOES.push(e); }
  return FOES;
}

function count(role, but) {
  let n = 0;
  const list = K.pack;
  for (let i = 0; i < list.length; i++) { const e = list[i]; if (e !== but && e.role === role && up(e.p)) n++; }
  return n;
}

// An enemy jet `rel` metres from the player's place along the route, `lat` right and
// `high` above the line; it joins the world's planes and the pack.
export function add(role, o = {}) {
  const R = K.R;
  const first = K.run < 25;
  const kind = typeof o.kind === 'string' ? o.kind : KINDS[Math.floor(random() * (first ? 4 : KINDS.length))];
  const p = new Plane(true, typeof o.skin === 'string' ? o.skin : 'foe', kind);
  p.id = S.pid++;
  p.quiet = true;
  const want = { rel: 0, lat: 0, up: 0 };
  if (isRole(role)) ROLES[role](want);
  p.hp = HP[role] || 60;
  const rel = Number.isFinite(o.rel) ? o.rel : want.rel;
  const lat = Number.isFinite(o.lat) ? o.lat : U(-120, 120);
  const high = Number.isFinite(o.high) ? o.high : 40;
  const e = {
    p, role, s: clamp(K.s + rel, 0, R ? R.len - 50 : 0), lat, up: high, t: 0, turn: 3 + U(0, 4), fire: 2 + U(0, 2),
    ph: U(0, 6), ds: 0, sp: 280, hp: p.hp, want, bank: 0,
    held: false, call: false, prey: null, boom: 0, shots: 0, acc: 0, rammed: false,
  };
  if (R) {
    const a = R.at(e.s, me() || p.pos, A);
    p.pos.set(a.p.x + a.r.x * lat, a.p.y + high, a.p.z + a.r.z * lat);
    p.psi = undefined;
    pose(p, headingOf(a.d), 0, 0, 280, 0);
  } else p.place(0, 2000, 0, 0, 280);
  S.planes.push(p);
  K.pack.push(e);
  return e;
}

// Blows the jet up without blaming anyone: gone and away, hidden with its lights.
export function blow(e) {
  if (!e || !e.p) return;
  const p = e.p;
  if (!p.gone) boom(p.pos, p.vel, 1.3);
  p.alive = false;
  p.gone = true;
  p.away = true;
  p.gt = 0;
  if (p.J && p.J.root) p.J.root.visible = false;
  if (Array.isArray(p.pl)) for (const m of p.pl) if (m) m.visible = false;
}

export function reset() {
  K.pack.length = 0;
}

// ---- One pack jet, one step ----

function rethink(e) {
  e.turn = 4 + U(0, 4);
  if (e.role !== 'gold' && e.role !== 'giant') {
    const hunters = K.run > 90 ? 2 : 1;
    if (count('hunter', e) < hunters && K.run > 9) e.role = 'hunter';
    else if (count('flank', e) < 2) e.role = 'flank';
    else e.role = 'runner';
  }
  ROLES[e.role](e.want);
  if (e.role === 'gold') e.want.rel = Math.max(90, 420 - 14 * e.t);
}

let gRel = 0, gLat = 0, gUp = 0;
function goal(e) {
  const w = e.want;
  gRel = w.rel; gLat = w.lat; gUp = clamp(w.up + 0.75 * K.h, 8, 330);
  if (e.role === 'ghost') { gRel = 6; gLat = 26; gUp = Math.max(30, K.h - 8); }
  if (e.role === 'ram') {
    const q = e.prey;
    if (!q || !q.p || !q.p.foe || !up(q.p)) {
      e.role = 'ghost';
      e.prey = null;
      if (e.t > 5) blow(e);
      gRel = 6; gLat = 26; gUp = Math.max(30, K.h - 8);
    } else { gRel = q.s - K.s; gLat = q.lat; gUp = q.up; }
  }
  if (e.call && K.B) {
    gRel = 70;
    gLat = e.lat + 0.7 * (K.lat - e.lat);
    gUp = Math.max(22, K.h - 26);
  }
}

export function drive(e, dt) {
  const R = K.R, p = e.p;
  if (!R || !p || !(dt > 0)) return;
  // 1.
  e.t += dt;
  e.turn -= dt;
  if (e.turn <= 0 && !e.held && isRole(e.role)) rethink(e);
  // 2.
  goal(e);
  if (p.gone) return;
  // 3. Speed.
  const cap = e.role === 'ram' ? 260 : e.role === 'gold' ? 75 : e.t < 6 ? 150 : 95;
  e.ds += (clamp(0.75 * (K.s + gRel - e.s), -110, cap) - e.ds) * ease(1.8, dt);
  if (e.held) e.sp += (285 - e.sp) * ease(1.8, dt);
  else e.sp = clamp(K.v + e.ds, 120, 560);
  e.s = Math.min(R.len - 50, e.s + e.sp * dt);
  // 4. Sideways and up.
  const a = R.at(e.s, p.pos, A);
  const wA = e.held ? 16 : 26, wW = e.held ? 1.9 : 0.55;
  const lo = -(a.left + 10), hi = a.right + 10;
  const lat0 = e.lat;
  const wl = clamp(gLat + wA * Math.sin(wW * e.t + e.ph), lo, hi);
  e.lat += (wl - e.lat) * ease(e.role === 'ram' ? 3.5 : 1.15, dt);
  e.up += (Math.max(16, gUp + 7 * Math.sin(0.4 * e.t + e.ph)) - e.up) * ease(e.role === 'ram' ? 3.5 : 1.1, dt);
  // 5. Clear of the ground below and ahead.
  const x = a.p.x + a.r.x * e.lat, z = a.p.z + a.r.z * e.lat;
  let y = a.p.y + e.up;
  const b = R.at(e.s + 90, p.pos, Bq);
  const below = groundH(x, z);
  const floor = Math.max(below + 15, groundH(b.p.x + b.r.x * e.lat, b.p.z + b.r.z * e.lat) + 13);
  if (y < floor) y += (floor - y) * (e.t > 0.05 ? ease(6, dt) : 1);
  if (y < below + 9) y = below + 9;
  e.up = y - a.p.y;
  // 6. Heading, slope and bank.
  const vl = (e.lat - lat0) / dt;
  const psi = headingOf(a.d) + Math.atan2(vl, e.sp);
  const th = Math.atan2((y - p.pos.y) / dt, e.sp);
  const bend = wrapPi(headingOf(b.d) - headingOf(a.d));
  const shiver = e.held ? 0.34 * Math.sin(5 * e.t) : 0;
  e.bank += (clamp(5 * bend + 0.028 * vl + shiver, -1.3, 1.3) - e.bank) * ease(5, dt);
  p.burn += (((e.ds > 25 || e.role === 'gold') ? 1 : 0) - p.burn) * ease(4, dt);
  p.thr = 0.85;
  pose(p, Number.isFinite(th) ? psi : headingOf(a.d), Number.isFinite(th) ? clamp(th, -1.2, 1.2) : 0, e.bank, e.sp, dt);
  p.pos.set(x, y, z);
  // 7.
  if (S.mode === 'play' && p.foe) fight(e, dt);
}

// Missiles chasing the player now.
function chasing(target) {
  let n = 0;
  const list = S.msls;
  for (let i = 0; i < list.length; i++) if (list[i] && list[i].tgt === target) n++;
  return n;
}

function fight(e, dt) {
  const p = e.p;
  if (e.role === 'gold') {
    if (S.parts && random() < 30 * dt) S.parts.add(p.pos.x, p.pos.y, p.pos.z, 0, 0, 0, TRAIL);
    return;
  }
  if (e.role !== 'hunter') return;
  const me = S.me;
  e.fire -= dt;
  const flying = !!me && me.alive && K.ph === 'fly';
  if (flying && K.run > 7 && e.fire < 0.8) {
    _v.subVectors(me.pos, p.pos);
    const d = _v.length();
    if (d < 750 && d > 1 && _v.dot(p.f) > 0.8 * d) {
      e.acc += 22 * dt;
      const miss = K.roll || K.agl < 30 ? 26 : 11;
      while (e.acc >= 1) {
        e.acc -= 1;
        const t = d / 900;
        _aim.copy(me.pos).addScaledVector(me.vel, t);
        _aim.x += (random() * 2 - 1) * miss; _aim.y += (random() * 2 - 1) * miss; _aim.z += (random() * 2 - 1) * miss;
        _m.copy(p.f).multiplyScalar(6).add(p.pos);
        _aim.sub(_m);
        shootFrom(_m, _aim, p, 9, 0.004, 900);
      }
      if (S.time - S.foeGunT >= 0.16) { S.foeGunT = S.time; play('gun', p.pos); }
    } else e.acc = 0;
  }
  if (e.fire <= 0) {
    e.fire = 1.9 + U(0, 1.5) - Math.min(0.7, K.run / 200);
    e.shots++;
    if ((e.shots % 2 === 0 || K.run > 80) && K.run > 18 && flying && chasing(me) < 1 + 1.5 * heat()) fireMissile(p, me, 'heat');
  }
}

// ---- The pack, once a step ----

function arrive() {
  const r = random();
  if (r < 0.45) return add('runner', { rel: -520, high: 90 });
  if (r < 0.75) return add('flank', { rel: 420 + U(0, 200), lat: side() * 180, high: 330 });
  return add(K.run < 9 ? 'runner' : 'hunter', { rel: -650, high: 60 });
}

function goldIn() {
  const list = K.pack;
  for (let i = 0; i < list.length; i++) if (list[i].role === 'gold' && !list[i].p.gone && list[i].p.alive) return true;
  return false;
}

export function step(dt) {
  const R = K.R, jet = S.me;
  if (!R) return;
  // 1. The player's place.
  const pos = me();
  if (pos) {
    K.s = R.find(pos, K.s);
    const a = R.at(K.s, pos, C);
    K.h = pos.y - a.p.y;
    if (K.ph !== 'fly' && K.B) K.lat = (pos.x - a.p.x) * a.r.x + (pos.z - a.p.z) * a.r.z;
  }
  K.v = jet && jet.alive && K.ph === 'fly' ? jet.sp : K.B && Number.isFinite(K.B.sp) ? K.B.sp : 280;
  // 2. Who stays.
  const list = K.pack;
  let n = 0;
  for (let i = 0; i < list.length; i++) {
    const e = list[i], p = e.p;
    if (!p || p.gone || !p.alive || (p === jet && K.ph === 'fly')) continue;
    if (e.boom > 0) {
      e.boom -= dt;
      if (e.boom <= 0) { p.kill(jet, 'blast'); continue; }
    }
    if (e.role === 'ram' && e.prey && e.prey.p && up(e.prey.p) && p.pos.distanceToSquared(e.prey.p.pos) < 576) {
      e.prey.rammed = true;
      e.prey.p.kill(jet, 'collision');
      blow(e);
      continue;
    }
    if (e.role === 'ghost' && p !== jet && e.t > 14) { blow(e); continue; }
    list[n++] = e;
  }
  list.length = n;
  // 3 to 5. Arrivals, only while filming.
  if (S.mode !== 'play' || K.over) return;
  K.arriveT -= dt;
  const flying = foes().length;
  if (flying < Math.min(7, 4 + K.run / 45) && K.arriveT <= 0) {
    arrive();
    K.arriveT = flying + 1 < 3 ? 0.5 : 1.6;
  }
  if (K.giants < GIANT_AT.length && K.run > GIANT_AT[K.giants]) {
    K.giants++;
    add('giant', { rel: 900, high: 260, kind: 'nimbus' });
  }
  if (K.golds < GOLD_AT.length && K.run > GOLD_AT[K.golds] && !goldIn()) {
    K.golds++;
    add('gold', { rel: 640, high: 160, kind: 'razor', skin: 'gold' });
    say(GOLD_LINE, PRI);
  }
}

// What this module says on the radio, for the voice generator.
export const LINES = Object.freeze([{ voice: 'Director', pack: 'take', words: [GOLD_LINE] }]);
