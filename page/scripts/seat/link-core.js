// Who runs what in a squad's Last Seat match, and the small senders. One machine leads:
// it runs the rounds, the rivals and every empty jet; every machine runs its own
// player. Everything here answers as for a solo match while the link is off.
import { Vector3, Quaternion } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, near } from '../core/math.js';
import { ev, hostPeer } from '../net/room.js';
import { arm } from '../arms/index.js';
import { decoy } from '../arms/sim.js';
import { L, nerve } from './game.js';
import { HOW, HOWS } from './link-codec.js';

export const link = {
  on: false, host: true, id: 0, seed: null, wreck: new Map(), pend: new Map(), acts: null, played: 0,
  people: [], cast: [], where: null,
  // The mode's maker of a jet with the lead's number (kind, scheme, number).
  make: null,
};

// The page's monotonic clock in milliseconds (tests may put their own in its place).
export const clock = { now: () => globalThis.performance.now() };

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
export const r1 = (v) => Math.round(v * 10) / 10;
export const r2 = (v) => Math.round(v * 100) / 100;
export const r3 = (v) => Math.round(v * 1000) / 1000;

export const lead = () => !link.on || link.host;

export function here(P) {
  if (!link.on) return true;
  if (!P) return false;
  return !!P.me || (link.host && !P.peer);
}

export function mineToRun(p) {
  if (!link.on) return true;
  if (!p) return false;
  if (p === L.dummy) return true;
  return p.pilot ? here(p.pilot) : link.host;
}

// The plane is remote exactly when another machine runs it. A change drops its last
// report; a plane that comes here starts its computer pilot afresh with the gun off.
export function own(p) {
  if (!link.on || !p) return;
  const remote = !mineToRun(p);
  if (remote === !!p.remote) return;
  p.remote = remote;
  p.net = null;
  if (!remote) {
    if (p.ai) p.ai.t = 0;
    p.gun = false;
  }
}

// The lead moves a player against his will: his machine must see the new order before
// anything it says about his seat counts again.
export function force(P) {
  if (!link.on || !link.host || !P || !P.peer) return;
  P.fk = (Number.isInteger(P.fk) ? P.fk : 0) + 1;
}

// The plane with that jet number, not the dummy and not gone.
export function jet(no) {
  if (!Number.isInteger(no)) return null;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.no === no && p !== L.dummy && !p.gone) return p;
  }
  return null;
}

// The pilot at that index of the match, or null.
export function pilotAt(i) {
  if (!Number.isInteger(i) || i < 0 || i >= L.P.length) return null;
  return L.P[i];
}

// The pilot of the match who flies for that squad member, or null.
export function byPeer(peer) {
  if (typeof peer !== 'string' || !peer) return null;
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (P[i].peer === peer) return P[i];
  return null;
}

// The squad member who leads this match, as this guest knows it: the room's lead, or
// else the first of the people (the lead lists itself first).
export function leadPeer() {
  if (link.host) return null;
  let h = null;
  try { h = hostPeer(); } catch { h = null; }
  if (h && typeof h.peer === 'string') return h.sameTab ? null : h.peer;
  const P0 = L.P[0];
  return P0 && P0.peer ? P0.peer : null;
}

// A stand-in shooter for a pilot without a jet (one record per pilot, kept).
export function ghost(P) {
  let g = P.ghostOf;
  if (!g) g = P.ghostOf = { id: 'g' + P.i, pilot: P, name: P.name, foe: false, pos: P.pos, ghost: true };
  g.name = P.name;
  g.foe = P.me ? false : P.side;
  g.pos = P.pos;
  return g;
}

// What a pilot shoots with: his living jet, else his ghost (the dummy for the player).
export function shooter(P) {
  if (!P) return null;
  const p = P.plane;
  if (p && p.alive && !p.gone && P.ph === 'fly') return p;
  return P.me && L.dummy ? L.dummy : ghost(P);
}

// The pilot behind a shooter: the dummy's is the player, a ghost's its pilot.
export function pilotOf(K) {
  if (!K) return null;
  if (K === L.dummy) return L.me;
  return K.pilot || null;
}

// The room's event sender (tests may listen in its place).
export const send = { event: ev };

export function tell(...args) {
  if (link.on) send.event('L', ...args);
}

export function reward(P, k) {
  if (!P || !fin(k)) return;
  if (link.on && P.peer) tell('n', P.i, r2(k));
  else nerve(P, k);
}

// Who decides a hit from K: own jet, the dummy, a ghost of a pilot run here, a jet run
// here; with no shooter, the lead.
function decides(K) {
  if (!K) return lead();
  if (K === L.dummy) return true;
  if (K.ghost) return here(K.pilot);
  return !K.remote && mineToRun(K);
}

// The shooter's index for the wire: own index for own jet or the dummy, else the
// pilot's, else -1.
function shooterIndex(K) {
  const P = pilotOf(K);
  return P && Number.isInteger(P.i) ? P.i : -1;
}

export function hurtBody(P, k, from) {
  if (!link.on || !P || here(P) || !fin(k) || !(k > 0) || !decides(from)) return;
  tell('p', P.i, r1(k), shooterIndex(from));
}

export function slay(P, how, by) {
  if (!P || !P.alive) return;
  if (here(P)) {
    const acts = link.acts;
    if (acts && typeof acts.die === 'function') acts.die(P.i, how, by ? by.i : -1);
    return;
  }
  tell('d', P.i, Math.max(0, HOW.indexOf(how)), by && Number.isInteger(by.i) ? by.i : -1);
}

// ---- Damage to jets run elsewhere, sent in batches ----

export const BATCH = 0.09;
const SPARE = [];
let acc = 0;
let stepAt = NaN;

export function strike(p, from, how, d) {
  if (!link.on || !p || !Number.isInteger(p.no) || !fin(d) || !(d > 0)) return;
  if (!decides(from)) return;
  let k = HOWS.indexOf(how);
  if (k < 0) k = 0;
  const key = p.no * 16 + k;
  let e = link.pend.get(key);
  if (!e) {
    e = SPARE.pop() || { no: 0, d: 0, how: 0, by: -1 };
    e.no = p.no; e.d = 0; e.how = k; e.by = -1;
    link.pend.set(key, e);
  }
  e.d += d;
  const K = pilotOf(from);
  if (K && Number.isInteger(K.i)) e.by = K.i;
  if (K && K === L.me) p.mineT = L.t;
}

function flush(e) {
  tell('h', e.no, r1(e.d), e.how, e.by);
  SPARE.push(e);
}

// Every simulation step (more calls in the same step count once): the batch goes out
// every 0.09 s.
export function tick(dt) {
  if (!link.on) { acc = 0; return; }
  if (S.time === stepAt) return;
  stepAt = S.time;
  if (fin(dt) && dt > 0) acc += dt;
  if (acc < BATCH - 1e-9) return;
  acc = acc >= 2 * BATCH ? 0 : acc - BATCH;
  if (!link.pend.size) return;
  link.pend.forEach(flush);
  link.pend.clear();
}

export function clearPending() {
  link.pend.forEach((e) => SPARE.push(e));
  link.pend.clear();
  acc = 0;
}

// ---- Decoys from a friend's jet ----

export function flares(peer, what) {
  if (!link.on) return;
  const P = byPeer(peer);
  const p = P && P.ph === 'fly' ? P.plane : null;
  // A member with no jet here throws nothing.
  if (!p || !p.alive || p.gone || !p.remote) return;
  const a = arm(Number.isInteger(what) ? what : 'flares');
  if (a && a.decoy) decoy(a, p);
}

// ---- Motion reports ----

// Heights a report may give, and how far out a wrapped coordinate may come.
const LOW = -1000, HIGH = 60000, FAR = 1e7;
const unwrap = (v, r) => {
  const c = clamp(v, -FAR, FAR);
  return typeof r === 'number' && Number.isFinite(r) ? near(c, r) : c;
};

// A jet's report: where to glide to (next to own jet), its attitude, when, and its
// velocity (held aside while time stands still). `follow` moves it from there.
export function report(p, x, y, z, qx, qy, qz, qw, vx, vy, vz) {
  const ref = S.me ? S.me.pos : null;
  let n = p.net;
  if (!n) n = p.net = { p: new Vector3(), q: new Quaternion(), t: -1, seen: 0, moving: false };
  n.p.set(unwrap(x, ref && ref.x), clamp(y, LOW, HIGH), unwrap(z, ref && ref.z));
  n.q.set(qx, qy, qz, qw);
  if (n.q.lengthSq() < 1e-6) n.q.copy(p.q);
  else n.q.normalize();
  n.t = clock.now();
  const v = p.stilled && p.heldV ? p.heldV : p.vel;
  v.set(clamp(vx, -900, 900), clamp(vy, -900, 900), clamp(vz, -900, 900));
  p.sp = v.length();
  n.seen = n.t;
}

// A position target for a pilot run elsewhere (unwrapped next to own jet).
export function aim(P, x, y, z) {
  const ref = S.me ? S.me.pos : null;
  if (!P.aim) P.aim = new Vector3();
  P.aim.set(unwrap(x, ref && ref.x), clamp(y, LOW, HIGH), unwrap(z, ref && ref.z));
  P.aimT = clock.now();
}

const _a = new Vector3();

// Between reports a pilot run elsewhere moves on and eases to where he should be now.
export function glide(P, dt) {
  if (!P || !fin(dt) || !(dt > 0)) return;
  if (P.buckR > 0) {
    P.buckR -= dt;
    if (P.buckR <= 0 && P.buck) P.buck.on = false;
  }
  if (!P.aim) return;
  const age = clamp((clock.now() - P.aimT) / 1000, 0, 0.5);
  _a.copy(P.aim).addScaledVector(P.vel, age);
  if (P.pos.distanceToSquared(_a) > 120 * 120) { P.pos.copy(_a); return; }
  P.pos.addScaledVector(P.vel, dt);
  P.pos.lerp(_a, ease(10, dt));
}

export function stop() {
  link.on = false;
  link.host = true;
  link.seed = null;
  link.wreck.clear();
  clearPending();
}
