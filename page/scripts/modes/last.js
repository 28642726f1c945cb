// Last Seat: thirty pilots dropped without jets from a carrier over the snow, rounds
// of musical chairs with jets, and the last one flying wins. This module is the mode
// record, the `last` plug-in (hooks, handlers, answers), setting a match up, the
// player's flying while seated, the end of the match and the result panel's buttons.
// The seat modules do the rest; the match state they share is `L`.
import * as T from 'three';
import { S, key, hit, net, store, camQ, rec } from '../core/state.js';
import { plug, each, features } from '../core/plug.js';
import { clamp, random, rnd, t1 } from '../core/math.js';
import { up } from '../sim/plane.js';
import { flyMe, gearH } from '../sim/player.js';
import { weapons } from '../sim/weapons.js';
import { groundH } from '../render/world.js';
import { V } from '../render/clouds.js';
import { sfx, film } from '../audio/audio.js';
import { pad } from '../ui/pad.js';
import { leviathan, free } from '../things/models.js';
import { links, start as startFlight } from './session.js';
import { PILOTS, L, alive, flying, agl, live, news, nerve as addNerve, fromEye } from '../seat/game.js';
import { KINDS, recount, make, out } from '../seat/seats.js';
import * as B from '../seat/bodies.js';
import * as R from '../seat/rounds.js';
import * as storm from '../seat/storm.js';
import * as still from '../seat/still.js';
import * as powers from '../seat/nerve.js';
import * as minds from '../seat/minds.js';
import * as view from '../seat/view.js';
import * as cam from '../seat/cam.js';
import { link, stop as stopLink, strike, mineToRun, tick as linkTick, hearLead } from '../seat/link.js';
import { acts, made } from './last-acts.js';

export { T, up, live };

const PRI = 1;
const GOLD = '#ffc83d';
const ICE = '#9fd8ff';
const DROP_Y = 4350;
const FAR2 = 6e7;
const HEAD = 6.283;
// The match's light: golden hour, as it is, or a warm haze.
export const LIGHTS = Object.freeze([
  Object.freeze({ sun: [1.3, 0.78, 0.46], amb: [0.8, 0.72, 0.74], sky: [1.1, 0.8, 0.62], haze: 1.4 }),
  null,
  Object.freeze({ sun: [1.05, 0.82, 0.62], amb: [0.85, 0.86, 1.02], sky: [1.03, 0.9, 0.84], haze: 1.6 }),
]);
const COUNT = Object.freeze({ 10: 'Ten left.', 5: 'Five left.', 3: 'Three left.', 2: 'Two pilots! This is it!' });

const carrier = { o: null, h: 0, x: 0, y: 0, z: 0 };
let light = null;
let buttons = '';
const say = (t) => minds.say(t, PRI);
const ending = () => R.ending();
const hasJet = () => !!L.me && L.me.ph === 'fly' && !!L.me.plane;

export const MODE = {
  id: 'last',
  name: 'Last Seat',
  short: 'Solo, or up to four of you against 26 rivals',
  blurb: 'Musical chairs with jets. Steal a seat before every horn, then fight to be the last one flying.',
  start,
  // The plug-in's step runs the match.
  run() {},
  reset,
};

// A match runs only while its mission is in play: whoever puts another in its place
// (or none) gets the player's jet back as an ordinary jet.
function on() {
  if (L.on && S.game !== MODE) {
    const d = L.dummy;
    reset();
    if (d && S.planes.includes(d)) {
      d.away = false;
      d.pilot = null;
      if (d.J.root) d.J.root.visible = true;
    }
  }
  return L.on;
}

// ---- Near misses: one record per munition aimed at the player's jet ----

const NEAR = new Map();
const SPARE = [];
function nearRecord(m, p) {
  const r = SPARE.pop() || { best: 0, hp: 0, done: false };
  r.best = Infinity;
  r.hp = p.hp;
  r.done = false;
  NEAR.set(m, r);
  return r;
}
function dropNear(m, r) { NEAR.delete(m); SPARE.push(r); }
export function clearNear() { NEAR.forEach(dropAll); }
function dropAll(r, m) { dropNear(m, r); }
export const nearCount = () => NEAR.size;

// Records of munitions that ended, or no longer aim at the jet, go.
let pruneFor = null;
function pruneOne(r, m) { if (!pruneFor || m.tgt !== pruneFor || !S.msls.includes(m)) dropNear(m, r); }
function pruneNear(p) {
  if (!NEAR.size) return;
  pruneFor = p;
  NEAR.forEach(pruneOne);
  pruneFor = null;
}

function misses(p) {
  const list = S.msls;
  pruneNear(p);
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (m.tgt !== p || !m.pos) continue;
    const r = NEAR.get(m) || nearRecord(m, p);
    const d = m.pos.distanceTo(p.pos);
    if (d < r.best) r.best = d;
    if (!r.done && r.best < 90 && d > r.best + 50) {
      r.done = true;
      if (p.hp >= r.hp) addNerve(L.me, 0.1);
    }
  }
}

// ---- The stored record ----

const whole = (v) => (Number.isInteger(v) && v >= 0 ? v : 0);
export function readBest() {
  const b = store.get('last', {});
  const o = b && typeof b === 'object' && !Array.isArray(b) ? b : {};
  return { runs: whole(o.runs), wins: whole(o.wins), place: whole(o.place) };
}

// ---- Setting a match up ----

function pilot(o) {
  const P = B.body({
    i: o.i, me: !!o.me, peer: o.peer || null, name: o.name, skin: o.skin || null, side: o.side,
    skill: o.skill, nerve: o.nerve, flares: o.flares || 0, fk: 0, alive: true, ph: 'fall', why: 'drop',
    plane: null, pos: new T.Vector3(), vel: new T.Vector3(), yaw: 0, t: 0, hp: 100, grip: 1, warm: 1,
    kills: 0, steals: 0, hate: o.hate || 0, cool: o.me ? 0.2 : 1.2 + random() * 3.6,
    who: o.who || '', jumpy: o.jumpy || 1, beg: o.beg || 0,
    ally: false, asked: false, moaned: false, bounty: false, hop: false, hunt: 0, prey: null,
  });
  return P;
}

function resetL() {
  L.on = true; L.t = 0; L.ts = 1; L.stop = 0; L.slow = false; L.over = null; L.feed.length = 0;
  L.offer = null; L.swapped = 0; L.flash = 0; L.still = 0; L.freezer = null; L.shut = false;
  L.short = null; L.leapt = 0; L.last = null; L.air = 0; L.told = {}; L.cut = false; L.redo = false;
  L.P.length = 0;
}

function dummyOf(me) {
  me.away = true;
  me.id = 'me';
  me.name = 'You';
  me.human = true;
  me.gearT = 0;
  me.pilot = null;
  if (me.J.root) me.J.root.visible = false;
  for (const m of me.pl) m.visible = false;
  return me;
}

// A flat spot for a parked jet: the steepest of the height differences over 24 m.
function flat(x, z) {
  const h = groundH(x, z);
  return Math.max(Math.abs(groundH(x + 24, z) - h), Math.abs(groundH(x, z + 24) - h)) / 24 <= 0.17;
}

function jets(D, f, r, h, x, z) {
  for (let i = 0; i < 20; i++) {
    const p = make(KINDS[(5 * i + Math.floor(random() * 3)) % KINDS.length]);
    const side = (i % 2 ? 1 : -1) * (28 + random() * 190);
    const a = 20 + 34 * i + rnd(30);
    p.place(D.x + f.x * a + r.x * side, DROP_Y - 85 - random() * 130 - 9 * i, D.z + f.z * a + r.z * side, h, 122);
  }
  let n = 0;
  for (let k = 0; k < 900 && n < 3; k++) {
    const b = random() * HEAD, d = 500 + random() * 3600;
    const px = x + Math.sin(b) * d, pz = z - Math.cos(b) * d;
    if (!flat(px, pz)) continue;
    const p = make(KINDS[Math.floor(random() * KINDS.length)]);
    p.place(px, groundH(px, pz) + gearH(p), pz, random() * HEAD, 0);
    p.gs = 'cold';
    p.gearT = 1;
    p.vel.set(0, 0, 0);
    n++;
  }
}

export function start() {
  // 1. The link.
  link.on = !!net.on;
  link.host = !net.on || !!net.host;
  const seed = link.seed;
  link.seed = null;
  // 2. The player's jet becomes the dummy; everything else goes.
  const me = S.me;
  for (let i = S.planes.length - 1; i >= 0; i--) {
    const p = S.planes[i];
    if (p === me) continue;
    try { p.dispose(); } catch (err) { console.error(err); }
  }
  S.planes.length = 0;
  if (!me) return;
  S.planes.push(me);
  L.dummy = dummyOf(me);
  clearNear();
  // 3.
  resetL();
  still.clear();
  recount();
  link.pend.clear();
  link.wreck.clear();
  // 4. Who is in, and where: a guest takes the lead's record.
  const given = seed ? seedPeople(seed) : null;
  if (given && Number.isInteger(seed.id)) link.id = seed.id;
  if (given) link.people = given;
  const people = given || (net.on && link.people.length ? link.people : [[null, 'You', S.skin]]);
  const H = Math.max(1, Math.min(4, people.length));
  const rolls = seed && Array.isArray(seed.cast || seed.c) ? seed.cast || seed.c : minds.draw(PILOTS - H);
  const at = seed && (seed.where || seed.z);
  const where = Array.isArray(at) && at.length >= 4 && at.slice(0, 4).every(Number.isFinite) ? at
    : [Math.round(rnd(15000)), Math.round(rnd(15000)), random() * HEAD, Math.floor(random() * 3)];
  const [x, z, h, li] = where;
  link.cast = rolls;
  link.where = where;
  link.played = link.id;
  // 5.
  storm.start(x, z);
  R.start();
  powers.reset();
  // 6. The carrier.
  const f = new T.Vector3(Math.sin(h), 0, -Math.cos(h));
  const r = new T.Vector3(-f.z, 0, f.x);
  const D = new T.Vector3(x, DROP_Y, z).addScaledVector(f, -1500);
  carrier.h = h;
  carrier.x = D.x - 60 * f.x; carrier.y = 4384; carrier.z = D.z - 60 * f.z;
  try {
    carrier.o = leviathan(S.env);
    carrier.o.position.set(carrier.x, carrier.y, carrier.z);
    carrier.o.rotation.set(0, -h, 0);
    if (S.scene) S.scene.add(carrier.o);
  } catch (err) {
    carrier.o = null;
    console.error('no carrier:', err);
  }
  // 7. The pilots: the humans first, then the rivals.
  for (let i = 0; i < H; i++) {
    const e = Array.isArray(people[i]) ? people[i] : [null, 'Pilot', 'grey'];
    // The solo entry has no peer: it is this machine's player.
    const mine = e[0] === null || e[0] === net.id;
    L.P.push(pilot({ i, me: mine, peer: mine ? null : e[0], name: mine ? 'You' : String(e[1]).slice(0, 24), skin: e[2],
      side: 50 + i, skill: 1, nerve: 0.35, flares: 2 }));
  }
  for (const c of minds.cast(rolls, H)) L.P.push(pilot(c));
  L.me = L.P.find((P) => P.me) || L.P[0];
  L.me.me = true;
  L.dummy.pilot = L.me;
  for (let i = 0; i < L.P.length; i++) {
    const P = L.P[i];
    const row = Math.floor(i / 6), c = (i % 6) - 2.5;
    const a = 26 * c + rnd(5), b = 40 - 30 * row + rnd(8);
    P.pos.set(D.x + r.x * a + f.x * b, DROP_Y, D.z + r.z * a + f.z * b);
    P.vel.copy(f).multiplyScalar(118);
    P.vel.x += rnd(3); P.vel.y = -9 - 8 * random(); P.vel.z += rnd(3);
    P.yaw = h;
  }
  for (let i = 0; i < H; i++) {
    const P = L.P[i], k = 7 * (i - (H - 1) / 2);
    P.pos.set(D.x - 95 * f.x + r.x * k, 4356, D.z - 95 * f.z + r.z * k);
  }
  // 8. The jets, unless the lead's come through the link.
  if (!seed) jets(D, f, r, h, x, z);
  // 9.
  follow();
  S.tipT = 0;
  S.lull = 1e9;
  S.wave = 2;
  S.fade = 0.4;
  light = LIGHTS[clamp(Math.floor(Number(li) || 0), 0, 2)];
  camQ.copy(L.dummy.q);
  V.uReset.value = 1;
  cam.snap();
  say('Drop them! Drop them all!');
  news('Round one: grab a jet', true);
  buttons = '';
  // A guest's jets come with the lead's record.
  if (seed) hearLead(seed);
}

// The people of the lead's record (its own list, or the one a joining guest made of it).
function seedPeople(seed) {
  const o = Array.isArray(seed.people) ? seed.people : Array.isArray(seed.o) ? seed.o : null;
  return o && o.length ? o.slice(0, 8) : null;
}

// The dummy stands where the player's body is.
function follow() {
  const d = L.dummy, P = L.me;
  if (!d || !P) return;
  d.pos.copy(P.pos);
  d.vel.copy(P.vel);
  d.hp = 100;
  d.alive = true;
  d.away = true;
}

export function reset() {
  if (!L.on && !L.P.length) return;
  L.on = false;
  B.clear();
  storm.stop();
  R.stop();
  still.clear();
  // A lead's record left for the next match (a guest joining again) outlives this one.
  const seed = link.seed;
  stopLink();
  link.seed = seed;
  powers.reset();
  if (carrier.o) { try { free(carrier.o); } catch (err) { console.error(err); } }
  carrier.o = null;
  film.on = false;
  clearNear();
  L.P.length = 0;
  L.me = null;
  L.dummy = null;
  L.offer = null;
  L.over = null;
}

// ---- The step ----

function countdown() {
  const n = alive().length;
  const line = COUNT[n];
  if (!line || L.told[n]) return;
  L.told[n] = true;
  say(line);
  if (n === 5 || n === 3) news(n + ' left', true);
  else if (n === 2) news('One more', true);
}

function theEnd(dt) {
  const me = L.me;
  if (!L.over) {
    if (me.alive && alive().length === 1) {
      me.place = 1;
      L.over = { win: true, t: 0, done: false };
      say('Last one flying! Cut! Print it!');
      news('Last one flying', true, GOLD);
    } else if (!me.alive) {
      L.over = { win: false, t: 0, done: false };
      say('And that\'s a wrap for you.');
      if (me.by && !me.by.me && !me.by.peer) minds.talk(me.by, 'kill', PRI);
    }
  }
  if (!L.over || L.over.done) return;
  L.over.t += dt / Math.max(0.2, L.ts);
  if (L.over.t > (L.over.win ? 3.4 : 2)) finish();
}

function stepMatch(dt, playing) {
  if (!on()) return;
  const squadPause = S.mode === 'pause' && net.on;
  if (S.mode !== 'play' && S.mode !== 'over' && !squadPause) return;
  linkTick(dt);
  L.t += dt;
  // Alone the time answer counts hit-stop down by the frame's real time; a squad asks
  // no time, so there it runs out with the steps.
  if (L.stop > 0 && (net.on || link.on)) L.stop = Math.max(0, L.stop - dt);
  for (let i = 0; i < L.feed.length; i++) L.feed[i].t += dt;
  if (carrier.o) {
    const h = carrier.h;
    carrier.o.position.x += 118 * Math.sin(h) * dt;
    carrier.o.position.y += 118 * 0.05 * dt;
    carrier.o.position.z -= 118 * Math.cos(h) * dt;
    if (L.t > 45) { try { free(carrier.o); } catch (err) { console.error(err); } carrier.o = null; }
  }
  still.step(dt);
  if (!(L.still > 0)) {
    R.step(dt);
    storm.step(dt);
    minds.think(dt);
  }
  B.step(dt);
  if (!hasJet()) pruneNear(null);
  if (net.on && !L.shut) {
    const n = alive().length;
    let people = 0;
    for (const P of L.P) if (P.alive && (P.me || P.peer)) people++;
    if (n <= 1 || people === 0) L.shut = true;
  }
  if (!(S.mode === 'play' || squadPause) || !playing) return;
  if (!net.on && hit.Backspace && L.t > 1) L.redo = true;
  S.tipT = 0;
  powers.step(dt);
  if (!hasJet()) follow();
  countdown();
  theEnd(dt);
}

// ---- The player's flying while seated ----

const HIDE = ['KeyX', 'KeyG', 'KeyN'];
const held = { V: false, X: false, G: false, N: false };
let moves = null;

function seated(dt) {
  const P = L.me, p = P.plane;
  if (L.still > 0 && L.freezer !== P) return;
  if (hit.KeyV) {
    if (ending()) {
      sfx.ratchet();
      news('No more jumping. Fight', true);
      delete hit.KeyV;
    } else {
      out(P, 'jump');
      P.cool = 0.4;
      if (p.J.body) p.J.body.visible = true;
      if (p.J.canopy) p.J.canopy.visible = false;
      S.shake = Math.max(S.shake, 1.3);
      sfx.drop();
      sfx.whoosh(t1.set(0, 0, -4));
      return;
    }
  }
  held.V = !!key.KeyV; held.X = !!hit.KeyX; held.G = !!hit.KeyG; held.N = !!hit.KeyN;
  delete key.KeyV;
  for (let i = 0; i < HIDE.length; i++) delete hit[HIDE[i]];
  p.limp = 0;
  flyMe(dt);
  weapons(dt);
  if (!moves) moves = features.find((f) => f.id === 'moves') || false;
  if (moves && moves.run && moves.run.pilot && flying(P)) moves.run.pilot(dt);
  if (held.V) key.KeyV = true;
  if (held.X) hit.KeyX = true;
  // Nerve from flying low and fast, and from a missile that missed.
  if (agl(p.pos) < 45 && p.sp > 190) addNerve(P, 0.04 * dt);
  misses(p);
  const o = L.offer;
  if (o) {
    o.t += dt;
    if (hit.KeyY && flying(o.P)) {
      const Q = o.P;
      Q.ally = true;
      Q.hate = 0;
      Q.plane.foe = false;
      if (Q.plane.ai) Q.plane.ai.tt = 0;
      minds.talk(Q, 'truce', PRI);
      news(Q.name + ' is with you, for now', true, ICE);
      L.offer = null;
    } else if (o.t > 6 || !flying(o.P)) L.offer = null;
  }
}

const _dir = new T.Vector3();
function flyme(dt) {
  if (!on()) return undefined;
  if (!hasJet()) return true;
  const p = L.me.plane;
  if (S.mode === 'play') { seated(dt); return true; }
  if (p.alive) {
    _dir.copy(p.f);
    _dir.y = 0.05;
    _dir.normalize();
    p.steer(dt, _dir, 0.3, false, false, 1);
  }
  return true;
}

// ---- Damage ----

function canHurt(p, from, how, d) {
  if (!L.on) return undefined;
  if (p === L.dummy) return false;
  if (L.over && hasJet() && p === L.me.plane) return false;
  const ph = L.ro ? L.ro.ph : '';
  if (ph === 'rest' || ph === 'intro') return false;
  if (link.on && !mineToRun(p)) { strike(p, from, how, d); return false; }
  return undefined;
}

const human = (P) => !!P && (P.me || !!P.peer);

function hurt(p, d, from, how) {
  if (!L.on || p === L.dummy || !(d > 0)) return;
  let more = 0;
  if (R.has('glass') && from !== p) more += (hasJet() && p === L.me.plane ? 0.7 : 1.6) * d;
  const V0 = p.pilot, K = B.pilotOf(from);
  if (V0 && !V0.me && K) {
    if (!human(K) && !ending()) more += d * (0.7 + 0.3 * (L.ro ? L.ro.n : 1));
    if (K !== V0) {
      V0.hitBy = K;
      V0.hitT = L.t;
      V0.hate = Math.min(1, (V0.hate || 0) + d * 0.004);
    }
  }
  // Straight off the health: a second hurt would come back through this handler.
  if (more > 0 && p.alive) {
    p.hp -= more;
    if (p.hp <= 0) p.kill(from, how);
  }
  if (!V0 || V0.me || !K || !K.me) return;
  if (V0.ally) {
    V0.ally = false;
    if (p.alive) p.foe = V0.side;
    V0.hate = 1;
    minds.talk(V0, 'revenge', PRI);
    return;
  }
  if (p.alive && p.hp > 0 && p.hp < 50 && !L.offer && !V0.asked && minds.beg(V0) && alive().length > 5 && !ending()) {
    V0.asked = true;
    L.offer = { P: V0, t: 0 };
    minds.talk(V0, 'hurt', PRI);
  } else if (p.hp < 60 && !V0.moaned) {
    V0.moaned = true;
    minds.talk(V0, V0.hate > 0.6 ? 'revenge' : 'hurt', 0);
  }
}

// ---- The end of the match ----

export function finish() {
  const o = L.over;
  if (!o || o.done) return;
  o.done = true;
  const me = L.me;
  const b = readBest();
  const win = o.win === true;
  const place = whole(me.place) || (win ? 1 : 0);
  const best = { runs: b.runs + 1, wins: b.wins + (win ? 1 : 0), place: place > 0 ? Math.min(b.place || 99, place) : b.place };
  if (me.by && !me.by.me && !me.by.peer) minds.remember(me.by.name, 1);
  S.mode = 'over';
  for (const k of Object.keys(key)) delete key[k];
  view.results(me, { runs: best.runs, wins: best.wins, place: b.place });
  store.set('last', best);
  show('last');
  buttons = '';
  syncButtons();
}

function el(id) {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}
function show(id) { if (typeof links.show === 'function') links.show(id); }

export function buttonState() {
  if (!net.on) return 'solo';
  if (!L.shut) return 'on';
  return link.host ? 'lead' : 'done';
}

function put(id, hidden, text) {
  const e = el(id);
  if (!e) return;
  e.hidden = hidden;
  if (text !== undefined) e.textContent = text;
}

export function syncButtons() {
  const s = buttonState();
  if (s === buttons) return;
  const was = buttons;
  buttons = s;
  const squad = s !== 'solo';
  put('lfilm', squad);
  put('lwatch', s !== 'on');
  put('lquit', s === 'on' || s === 'done', squad ? 'Back to the lobby' : 'Main menu');
  put('lagain', s === 'on' && link.host, s === 'solo' ? 'Go again' : s === 'lead' ? 'Play again' : 'Back to the lobby');
  if (was && (s === 'lead' || s === 'done')) show('last');
}

// ---- The frame ----

function classes() {
  const d = globalThis.document;
  const b = d && d.body;
  if (!b || !b.classList) return;
  b.classList.toggle('seat', L.on);
  b.classList.toggle('pad', !!pad.on);
}

function frame(dt) {
  on();
  classes();
  if (L.on) {
    view.frame(dt);
    if (S.mode === 'over') syncButtons();
    B.show(dt);
    if (S.mode !== 'replay') {
      storm.frame(R.light(light), dt);
      R.frame(dt);
      const c = S.cam ? S.cam.position : null;
      if (c) {
        const list = S.planes;
        for (let i = 0; i < list.length; i++) {
          const p = list[i];
          if (p === L.dummy || !p.J.root) continue;
          p.J.root.visible = p.pos.distanceToSquared(c) < FAR2;
        }
      }
      const depth = L.still > 0 ? 0.62 : clamp(1 - L.ts, 0, 0.7);
      film.on = S.mode === 'play' && depth > 0.06;
      film.world = 1 - depth * 0.5;
      film.tone = 20000 * Math.exp(-5 * depth);
      film.breath = flying(L.me) ? 0 : 0.7;
    }
  }
  if (L.redo) {
    L.redo = false;
    startFlight();
  }
}

function hud(h) {
  if (!L.on || !h) return;
  const t = h.timers;
  if (Array.isArray(t)) {
    let n = 0;
    for (let i = 0; i < t.length; i++) {
      const s = t[i] && String(t[i][0]);
      if (s && (s.includes('WAVE') || s.includes('LAND'))) continue;
      t[n++] = t[i];
    }
    t.length = n;
  }
  // No base to fly home to: the marker stays hidden as on the base itself.
  if (h.base) { h.base.need = false; h.base.here = true; }
  h.wave = 0;
  h.kills = L.me ? L.me.downs : 0;
  if (Array.isArray(h.targets)) for (const e of h.targets) if (e) e.claim = null;
}

function shift(x, z) {
  if (!L.on) return;
  B.shift(x, z);
  R.shift(x, z);
  powers.shift(x, z);
  if (carrier.o) { carrier.o.position.x -= x; carrier.o.position.z -= z; }
}

// ---- The plug-in ----

let before = null;
const SHADOW = { p: null, pos: null, half: 9 };

export const last = plug({
  id: 'last',
  init() {
    view.init();
    if (before === null) before = typeof rec.who === 'function' ? rec.who : false;
    rec.who = () => (L.on ? B.seen() : before ? before() : null);
  },
  frame,
  step: stepMatch,
  shift,
  lights(trc) { if (L.on) { B.lights(trc); R.lights(trc); } },
  hud,
  on: {
    kill(p, from, how) { if (L.on && p !== L.dummy) B.wrecked(p, from, how); },
    lost(p, from, how) { if (L.on && p !== L.dummy) B.wrecked(p, from, typeof how === 'string' ? how : 'missile'); },
    down(how, from) { if (L.on && hasJet()) B.wrecked(L.me.plane, from, how); },
    hurt,
  },
  ask: {
    time: (real) => (L.on ? powers.time(real) : undefined),
    flyme,
    wipe: () => (L.on ? !hasJet() || undefined : undefined),
    canHurt,
    target: (p) => (L.on ? minds.target(p) : undefined),
    drive: (p, dt) => (L.on ? (p.gs === 'cold' ? true : minds.drive(p, dt)) : undefined),
    offLimits: (p) => (L.on && p && p.pilot && p.pilot.ally ? true : undefined),
    camera: (dt) => (L.on && (S.mode === 'play' || S.mode === 'over' || S.mode === 'pause') ? cam.camera(dt) : undefined),
    noHud: () => (L.on ? (!hasJet() || (L.ro && L.ro.ph === 'intro') || S.mode !== 'play' || undefined) : undefined),
    air: (p) => (L.on && p ? clamp((fromEye(p.pos) - L.zone.r + 900) / 1500, 0, 1) * 1.1 : undefined),
    noEject: () => (L.on ? true : undefined),
    handlingDeath: () => (L.on ? true : undefined),
    hush: (who) => (L.on ? !(who === 'Director' || who === 'Overlord' || L.P.some((P) => P.name === who)) : undefined),
    sky: () => (S.gameId === 'last' ? 'day' : undefined),
    lateFilm: () => (L.on ? 'last' : undefined),
    shadows: () => {
      if (!L.on || !L.me || L.me.ph !== 'foot') return undefined;
      SHADOW.p = SHADOW.pos = L.me.pos;
      return SHADOW;
    },
  },
});

link.acts = acts;
link.make = made;

export default MODE;
