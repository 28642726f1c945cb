// Film journal: the moments of a fight, the cast, the radio calls and the damage
// taken, each moment with the seconds of recorded flight around it. The editor plans
// a film from the log that `take` hands over.
//
// The log: `moments`, `calls` ({t, who, text, say, voice}), `cast` (Map plane id ->
// {name, skin, foe, craft, load}), `hurtBy` (Map plane id -> damage done to the
// player's jet), `lost` ({name, by}), `hp`, `start`, `wave`, `calm`; at the hand-over
// also `sky`, `mode`, `end` ({hp, msl, ammo, alive}), `me` and `date`.
//
// A moment: `me`, `kind`, `t`, `tail`, `vic`, `by` (−99 for nobody), `score`, `hp`,
// `msl`, `ammo`, its kind's own fields, and once kept `f` (frames) and `e` (events).
// Plane ids key Maps, never plain objects: an id comes from another machine and
// "__proto__" is an id like any other.
import { Vector3 } from 'three';
import { plug } from '../core/plug.js';
import { S, rec, net } from '../core/state.js';
import { groundH } from '../render/world.js';
import { setTap } from '../audio/comms.js';
import * as sky from '../features/sky.js';

const NOBODY = -99;

// Every kind of moment: the most kept (`cap`), the least recorder time between two
// (`gap`), the seconds of flight kept after it (`tail`), the score's base (`score`)
// and its other terms, the thresholds that note it, and the kind's own fields.
export const MOMENT = Object.freeze({
  kill: Object.freeze({ cap: 5, gap: 0, tail: 5, score: 40, mine: 50, claimed: 40,
    how: Object.freeze({ avalanche: 70, gun: 14, missile: 8 }), low: 1500,
    own: Object.freeze(['how', 'arm', 'mid', 'dir', 'mine', 'ace', 'paid', 'owed', 'ally', 'low']) }),
  // 34 + min(damage, most) for more than `over` damage.
  hit: Object.freeze({ cap: 2, gap: 4, tail: 3, score: 34, over: 11, most: 50, own: Object.freeze(['how']) }),
  // 48 + (within − closest) × per, once the missile is `away` metres beyond its closest.
  near: Object.freeze({ cap: 2, gap: 9, tail: 3, score: 48, within: 95, away: 60, per: 1 / 3,
    own: Object.freeze(['d', 'tc']) }),
  // 26 + (within − distance) × per, at the closest pass, faster than `rel`.
  merge: Object.freeze({ cap: 2, gap: 9, tail: 3, score: 26, within: 190, rel: 320, per: 1 / 6,
    own: Object.freeze(['d', 'tc']) }),
  tailed: Object.freeze({ cap: 1, gap: 9, tail: 3, score: 30, after: 3.5, own: Object.freeze([]) }),
  chase: Object.freeze({ cap: 2, gap: 9, tail: 3, score: 26, after: 4, own: Object.freeze([]) }),
  low: Object.freeze({ cap: 1, gap: 9, tail: 3, score: 40, under: 90, fast: 210, after: 1.4,
    own: Object.freeze(['d']) }),
  // 16 + g.
  pull: Object.freeze({ cap: 2, gap: 9, tail: 3, score: 16, over: 7.6, own: Object.freeze([]) }),
  lost: Object.freeze({ cap: 2, gap: 0, tail: 4, score: 58, own: Object.freeze(['how']) }),
  down: Object.freeze({ cap: 1, gap: 0, tail: 4, score: 200, own: Object.freeze(['how']) }),
  // Once a flight, `after` s into the log, the nose within `level` of level.
  calm: Object.freeze({ cap: 1, gap: 9, tail: 2, score: 5, after: 5, level: 0.4, own: Object.freeze([]) }),
  // + `quick` when the leap came less than `within` s before, else + `slow`.
  steal: Object.freeze({ cap: 2, gap: 0, tail: 3, score: 120, gold: 80, giant: 60, quick: 10, slow: -60,
    within: 8, own: Object.freeze(['leapt', 'hooked', 'own', 'gold', 'giant', 'from']) }),
});

export const CAP = Object.freeze(Object.fromEntries(Object.keys(MOMENT).map((k) => [k, MOMENT[k].cap])));

// On the tail: the pursuer within `range` metres, the other inside the cone of the
// pursuer's nose (cosine above `cone`) and the two noses agreeing (dot above `agree`).
export const ON_TAIL = Object.freeze({ range: 1000, cone: 0.94, agree: 0.3 });

export const LEAD = 11;      // seconds of flight kept before a moment
export const FRAMES = 60;    // frames a moment needs before it, or it is dropped
export const CALLS = 60;     // radio calls kept, the oldest dropped
export const NAME = 24;      // characters of a name
const WAITING = 64;          // moments waiting for their tail, at most
const PEOPLE = 256;          // cast and damage entries, at most
const LOST = 32;             // friends lost remembered
const MOST_DAMAGE = 1000;    // one hit counts for at most this much
const TRACKED = 16;          // missiles aimed at the player followed at once
const FIELD = 32;            // characters of a weapon or munition id
const END = Object.freeze(['kill', 'steal', 'down']);   // the kinds a film is made of

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
// A plane's id as the recorder writes it into frames; anything else is nobody.
const idOf = (p) => (p && (typeof p.id === 'string' || fin(p.id)) ? p.id : NOBODY);
const text = (v, n) => (typeof v === 'string' ? v.slice(0, n) : '');
const up = (p) => !!p && p.alive && !p.gone && !p.gs && !p.away;
// The recorder's clock, read where it is used: a number handed down through calls
// would be boxed anew every step.
const clock = () => (fin(rec.t) ? rec.t : 0);
const playing = () => S.mode === 'play' || (S.mode === 'pause' && net.on);

function fresh(start) {
  return {
    moments: [], calls: [], cast: new Map(), hurtBy: new Map(), lost: [],
    hp: 100, start, wave: num(S.wave, 0), calm: false,
  };
}

let log = fresh(0);
let begun = false;           // the log's start is taken at its first step of play
const wait = [];             // moments waiting for their tail
const lastAt = Object.create(null);

// Conditions that must hold for a while, and what they hold about.
const hold = { tailT: 0, tailOf: null, chaseT: 0, chaseOf: null, lowT: 0, lowH: Infinity };

// Missiles aimed at the player: a fixed pool, so following them allocates nothing.
const tracks = [];
for (let i = 0; i < TRACKED; i++) tracks.push({ m: null, close: Infinity, tc: 0, hp: 0, done: false, seen: 0 });
let stamp = 0;

const _r = new Vector3(), _v = new Vector3();

function clearHold() {
  if (hold.tailOf === null && hold.chaseOf === null && hold.lowT === 0) return;
  hold.tailT = 0; hold.tailOf = null; hold.chaseT = 0; hold.chaseOf = null;
  hold.lowT = 0; hold.lowH = Infinity;
}

function begin(start) {
  log = fresh(start);
  wait.length = 0;
  for (const k of Object.keys(MOMENT)) lastAt[k] = -Infinity;
  for (let i = 0; i < TRACKED; i++) tracks[i].m = null;
  clearHold();
}
begin(0);

// ---- The cast ------------------------------------------------------------------------

function loadOf(p) {
  const L = p && p.arms && p.arms.load;
  const out = {};
  if (!L || typeof L !== 'object') return out;
  let n = 0;
  for (const k of Object.keys(L)) {
    if (typeof L[k] !== 'string' || ++n > 20) continue;
    out[k.slice(0, FIELD)] = L[k].slice(0, FIELD);
  }
  return out;
}

function nameOf(p) {
  if (p === S.me) return text(net.on ? net.name : 'Skarvel One', NAME) || 'Skarvel One';
  return text(p.name, NAME) || 'Bandit';
}

function enlist(p) {
  if (!p || typeof p !== 'object') return null;
  const id = idOf(p);
  if (id === NOBODY) return null;
  const c = log.cast;
  let e = c.get(id);
  if (e !== undefined) return e;
  if (c.size >= PEOPLE) return null;
  e = {
    name: nameOf(p),
    skin: text(p.skin, FIELD),
    foe: typeof p.foe === 'number' && Number.isFinite(p.foe) ? p.foe : !!p.foe,
    craft: p.craft && typeof p.craft.id === 'string' ? p.craft.id.slice(0, FIELD) : '',
    load: loadOf(p),
  };
  c.set(id, e);
  return e;
}

const castName = (p) => { const e = enlist(p); return e ? e.name : ''; };

// ---- Noting and keeping moments ------------------------------------------------------

// A new waiting moment of the kind, or null when it may not be noted now. `jet` is
// the player's jet for the ground test (the new one for a steal).
function mark(kind, vic, by, score, jet = S.me) {
  if (!playing() || (jet && jet.gs) || wait.length >= WAITING) return null;
  const K = MOMENT[kind];
  const t = num(rec.t, 0);
  if (t - lastAt[kind] < K.gap) return null;
  lastAt[kind] = t;
  const me = S.me;
  enlist(vic);
  enlist(by);
  const m = {
    me: idOf(me), kind, t, tail: K.tail, vic: idOf(vic), by: idOf(by), score: num(score, 0),
    hp: me ? num(me.hp, 0) : 0, msl: me ? num(me.msl, 0) : 0, ammo: me ? num(me.ammo, 0) : 0,
  };
  wait.push(m);
  return m;
}

// First index in frames (oldest first) whose time is at least t, or above t when `past`.
function find(f, t, past) {
  let lo = 0, hi = f.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (past ? f[mid].t > t : f[mid].t >= t) hi = mid; else lo = mid + 1;
  }
  return lo;
}

// The frames recorded in the seconds before the moment (up to and at it). They are
// all written by the time the moment is noted, so the count never changes after.
function lead(m, f) { return find(f, m.t, true) - find(f, m.t - LEAD, false); }

// The moment's footage cut from the recorder, every plane added to the cast, and the
// moment kept unless it has too little flight before it; then the kind's cap.
function keep(m) {
  const f = rec.f;
  if (lead(m, f) < FRAMES) return;
  const from = m.t - LEAD, to = m.t + m.tail;
  m.f = f.slice(find(f, from, false), find(f, to, true));
  const e = rec.e, out = [];
  for (let i = 0; i < e.length; i++) {
    const x = e[i];
    if (x.k === 'av' || (x.t >= from && x.t <= to)) out.push(x);
  }
  m.e = out;
  for (let i = 0; i < S.planes.length; i++) enlist(S.planes[i]);
  const list = log.moments;
  list.push(m);
  let n = 0, low = -1;
  for (let i = 0; i < list.length; i++) {
    if (list[i].kind !== m.kind) continue;
    n++;
    // The lowest score goes; of equals, the latest.
    if (low < 0 || list[i].score <= list[low].score) low = i;
  }
  if (n > MOMENT[m.kind].cap) list.splice(low, 1);
}

// Waiting moments whose tail has passed are kept, the rest stay in order.
function due(now) {
  let j = 0;
  for (let i = 0; i < wait.length; i++) {
    const m = wait[i];
    if (now - m.t >= m.tail) keep(m);
    else wait[j++] = m;
  }
  wait.length = j;
}

// ---- Watching the flight -------------------------------------------------------------

// Whether a sits on b's tail.
function onTail(a, b) {
  _r.subVectors(b.pos, a.pos);
  const d = _r.length();
  if (!(d <= ON_TAIL.range) || d < 1e-6) return false;
  return a.f.dot(_r) > ON_TAIL.cone * d && a.f.dot(b.f) > ON_TAIL.agree;
}

function missiles(me) {
  const K = MOMENT.near, now = clock();
  stamp++;
  const list = S.msls;
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (!m || m.tgt !== me || !m.pos) continue;
    let tr = null, free = null;
    for (let k = 0; k < TRACKED; k++) {
      const x = tracks[k];
      if (x.m === m) { tr = x; break; }
      if (x.m === null && free === null) free = x;
    }
    if (tr === null) {
      if (free === null) continue;
      tr = free;
      tr.m = m; tr.close = Infinity; tr.tc = now; tr.hp = num(me.hp, 0); tr.done = false;
    }
    tr.seen = stamp;
    const d = m.pos.distanceTo(me.pos);
    if (d < tr.close) { tr.close = d; tr.tc = now; continue; }
    if (tr.done || !(tr.close < K.within) || !(d > tr.close + K.away)) continue;
    tr.done = true;
    if (!(num(me.hp, 0) >= tr.hp)) continue;
    const n = mark('near', me, m.o, K.score + (K.within - tr.close) * K.per);
    if (n) { n.d = Math.round(tr.close); n.tc = tr.tc; }
  }
  // Gone, or no longer after the player: forgotten.
  for (let k = 0; k < TRACKED; k++) if (tracks[k].seen !== stamp) tracks[k].m = null;
}

// A head-on pass: the closest point of the two straight paths fell within this step.
function pass(me, p, dt) {
  const K = MOMENT.merge;
  _r.subVectors(p.pos, me.pos);
  _v.subVectors(p.vel, me.vel);
  const vv = _v.lengthSq(), rv = _r.dot(_v);
  if (!(vv > K.rel * K.rel) || rv < 0 || rv >= vv * dt) return;
  const s = -rv / vv;
  const d = _r.addScaledVector(_v, s).length();
  if (!(d < K.within)) return;
  const m = mark('merge', me, p, K.score + (K.within - d) * K.per);
  if (m) { m.d = Math.round(d); m.tc = clock() + s; }
}

function enemies(me, dt) {
  let still = false, first = null;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === me || !p || !p.foe || !up(p)) continue;
    if (onTail(p, me)) {
      if (p === hold.tailOf) still = true;
      else if (first === null) first = p;
    }
    pass(me, p, dt);
  }
  // The time starts again when the tail is broken or another takes it.
  if (still) hold.tailT += dt;
  else if (first !== null) { hold.tailOf = first; hold.tailT = dt; }
  else { hold.tailOf = null; hold.tailT = 0; }
  if (hold.tailT > MOMENT.tailed.after) mark('tailed', me, hold.tailOf, MOMENT.tailed.score);
  const T = S.target;
  if (T && T !== me && T.foe && up(T) && onTail(me, T)) {
    if (T === hold.chaseOf) hold.chaseT += dt;
    else { hold.chaseOf = T; hold.chaseT = dt; }
  } else { hold.chaseOf = null; hold.chaseT = 0; }
  if (hold.chaseT > MOMENT.chase.after) mark('chase', hold.chaseOf, me, MOMENT.chase.score);
}

function flying(me, dt) {
  const L = MOMENT.low;
  const h = me.pos.y - groundH(me.pos.x, me.pos.z);
  if (h < L.under && num(me.sp, 0) > L.fast && !me.ldg && !(me.tk > 0)) {
    hold.lowT += dt;
    if (h < hold.lowH) hold.lowH = h;
    if (hold.lowT > L.after) {
      const m = mark('low', null, null, L.score);
      if (m) m.d = Math.round(hold.lowH);
    }
  } else if (hold.lowT !== 0) {
    // Written only when it breaks: a number stored every step would be boxed every step.
    hold.lowT = 0; hold.lowH = Infinity;
  }
  const g = num(me.g, 0);
  if (g > MOMENT.pull.over) mark('pull', null, null, MOMENT.pull.score + g);
  const C = MOMENT.calm;
  if (!log.calm && clock() - log.start > C.after && me.f && Math.abs(me.f.y) < C.level && mark('calm', null, null, C.score)) {
    log.calm = true;
  }
}

function step(dt, play) {
  if (!play || !fin(dt)) return;
  if (!begun) { log.start = clock(); begun = true; }
  if (wait.length) due(clock());
  const me = S.me;
  if (!up(me)) { clearHold(); return; }
  if (fin(me.hp) && me.hp < log.hp) log.hp = Math.max(0, me.hp);
  missiles(me);
  enemies(me, dt);
  flying(me, dt);
}

// ---- What the game reports -----------------------------------------------------------

function struckOf(m, victim, how) {
  const s = how !== 'crash' && how !== 'avalanche' && victim && victim.struck;
  m.arm = null; m.mid = null; m.dir = null;
  if (!s || typeof s !== 'object') return;
  const a = s.arm && typeof s.arm === 'object' ? s.arm.id : s.arm;
  if (typeof a === 'string') m.arm = a.slice(0, FIELD);
  if (typeof s.mid === 'string') m.mid = s.mid.slice(0, FIELD);
  else if (fin(s.mid)) m.mid = s.mid;
  const d = s.dir;
  if (d && typeof d === 'object') {
    const x = Array.isArray(d) ? d[0] : d.x, y = Array.isArray(d) ? d[1] : d.y, z = Array.isArray(d) ? d[2] : d.z;
    if (fin(x) && fin(y) && fin(z)) m.dir = [x, y, z];
  }
}

const howOf = (how, d) => text(how, 16) || d;

function onKill(victim, from, how) {
  if (idOf(victim) === NOBODY) return;
  how = howOf(how, 'gun');
  const K = MOMENT.kill, me = S.me;
  const mine = !!from && from === me;
  const claimed = mine && victim === S.mine;
  const m = mark('kill', victim, from, K.score + (mine ? K.mine : 0) + (claimed ? K.claimed : 0) + (K.how[how] || 0));
  if (!m) return;
  m.how = how;
  struckOf(m, victim, how);
  m.mine = mine;
  m.ace = !!victim.ace;
  m.paid = log.hurtBy.get(m.vic) || 0;
  m.owed = '';
  for (let i = 0; i < log.lost.length; i++) if (log.lost[i].by === m.vic && m.vic !== NOBODY) { m.owed = log.lost[i].name; break; }
  m.ally = from && !mine && !from.foe ? castName(from) : '';
  const pos = victim.pos;
  m.low = !!pos && pos.y - groundH(pos.x, pos.z) < K.low;
}

function onHurt(p, d, from, how) {
  const me = S.me;
  if (!p || p !== me || !fin(d) || !(d > 0)) return;
  d = Math.min(d, MOST_DAMAGE);
  const id = idOf(from);
  if (id !== NOBODY && playing()) {
    const h = log.hurtBy;
    if (h.has(id) || h.size < PEOPLE) h.set(id, (h.get(id) || 0) + d);
  }
  const K = MOMENT.hit;
  if (d > K.over) {
    const m = mark('hit', me, from, K.score + Math.min(d, K.most));
    if (m) m.how = howOf(how, 'gun');
  }
}

function onLost(p, from, how) {
  if (!p || !playing()) return;
  const name = castName(p);
  if (log.lost.length < LOST) log.lost.push({ name, by: idOf(from) });
  const m = mark('lost', p, from, MOMENT.lost.score);
  if (m) m.how = howOf(how, 'missile');
}

function onDown(how, from) {
  const me = S.me;
  const m = mark('down', me, from, MOMENT.down.score);
  if (m) m.how = howOf(how, 'crash');
}

function onBoard(p, was, o) {
  if (!p || !o || typeof o !== 'object' || o.own || !(num(o.leapt, 0) > 0)) return;
  const K = MOMENT.steal;
  const now = num(rec.t, 0);
  const score = K.score + (o.gold ? K.gold : 0) + (o.giant ? K.giant : 0) + (now - o.leapt < K.within ? K.quick : K.slow);
  const m = mark('steal', p, null, score, p);
  if (!m) return;
  m.me = idOf(p);
  enlist(was);
  m.leapt = o.leapt;
  m.hooked = num(o.hooked, 0);
  m.own = false;
  m.gold = !!o.gold;
  m.giant = !!o.giant;
  m.from = idOf(was);
  const e = log.cast.get(m.vic);
  if (e) e.name = 'Bandit';
}

// Every call that goes on air while playing, the newest 60.
function onAir(c) {
  if (!c || !playing()) return;
  const calls = log.calls;
  calls.push({ t: num(rec.t, 0), who: text(c.who, 40), text: text(c.text, 300), say: text(c.say, 300), voice: text(c.voice, 40) });
  if (calls.length > CALLS) calls.shift();
}
setTap(onAir);

// ---- The hand-over ---------------------------------------------------------------------

function skyNow() {
  try {
    if (typeof sky.skyNow === 'function') {
      const s = sky.skyNow();
      if (typeof s === 'string' && s) return s;
    }
  } catch { /* the sky's own fault: the wanted sky below */ }
  if (typeof S.netSky === 'string' && S.netSky && net.on && !net.host) return S.netSky;
  return typeof S.wx === 'string' && S.wx !== 'auto' ? S.wx : 'day';
}

// The log, every waiting moment kept at once; a fresh log begins.
export function take() {
  const now = num(rec.t, 0);
  for (let i = 0; i < wait.length; i++) keep(wait[i]);
  wait.length = 0;
  const me = S.me, out = log;
  out.sky = skyNow();
  out.mode = text(S.gameId, FIELD);
  out.end = me
    ? { hp: num(me.hp, 0), msl: num(me.msl, 0), ammo: num(me.ammo, 0), alive: !!me.alive }
    : { hp: 0, msl: 0, ammo: 0, alive: false };
  out.me = idOf(me);
  out.date = Date.now();
  out.wave = num(S.wave, 0);
  begin(now);
  begun = true;
  return out;
}

// Whether the flight so far makes a film: a kill, a steal or a shoot-down kept, or
// waiting with enough flight before it that `take` will keep it.
export function worth() {
  const list = log.moments;
  for (let i = 0; i < list.length; i++) if (END.includes(list[i].kind)) return true;
  let f = null;
  for (let i = 0; i < wait.length; i++) {
    if (!END.includes(wait[i].kind)) continue;
    if (f === null) f = rec.f;
    if (lead(wait[i], f) >= FRAMES) return true;
  }
  return false;
}

export const journal = plug({
  id: 'journal',
  reset() { begin(0); begun = false; },
  step,
  on: { board: onBoard, hurt: onHurt, kill: onKill, lost: onLost, down: onDown },
  take,
  worth,
});
