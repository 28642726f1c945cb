// One Take: three minutes of film, one shot, down the day's valley with a pack of
// enemy jets around. This module is the mode record (start, sky, run, reset, again)
// and the `take` plug-in: every rule One Take changes in the rest of the game is an
// answer to an ordinary plug-in question. The take modules do the rest; the state
// they share is `K`.
import { Vector3 } from 'three';
import { S, key, hit, rec } from '../core/state.js';
import { plug } from '../core/plug.js';
import { clamp, random } from '../core/math.js';
import { groundH } from '../render/world.js';
import { slide } from '../sim/weapons.js';
import { soak } from '../aircraft/damage.js';
import { film } from '../audio/audio.js';
import { links, start as startFlight } from './session.js';
import { Route } from '../take/route.js';
import { K, LENGTH, begin, today, light, phase } from '../take/run.js';
import { stick, fly, reset as steer, headingOf, pose } from '../take/fly.js';
import * as pack from '../take/pack.js';
import * as leap from '../take/leap.js';
import * as stunts from '../take/stunts.js';
import * as notes from '../take/notes.js';
import * as show from '../take/show.js';
import * as beat from '../take/beat.js';
import * as cam from '../take/cam.js';
import { spot } from '../take/route.js';

export { K, LENGTH };

const PRI = 1;
const WRAPS = Object.freeze(["That's a wrap!", "I've seen better. One more?"]);
const EDGE = Object.freeze([12, 20, 28, 36, 44, 52]);
const SPRAY = Object.freeze({ life: 1.1, s0: 1.2, s1: 6, a: 0.6, alb: 0.95, drag: 1.6, grav: 2 });
const FIRE = 1.2;

const A = spot();
const _p = new Vector3();
let kept = null;

const seedOf = () => (Number.isFinite(K.seed) ? Math.floor(Math.abs(K.seed)) % 4294967296 : today());

// The route of the seed: built once, kept while the seed stays the same.
export function route(seed = seedOf()) {
  if (!kept || kept.seed !== seed) kept = new Route(seed);
  return kept;
}

function el(id) {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}
function showPanel(id) { if (typeof links.show === 'function') links.show(id); }
if (typeof show.setEl === 'function') show.setEl(el);
const commas = (n) => (typeof show.commas === 'function' ? show.commas(n) : Math.round(n).toLocaleString('en-US'));

// ---- The mode record ----

export function start() {
  // 1.
  const seed = seedOf();
  const R = route(seed);
  R.seed = seed;
  // 2. Only the player's jet stays.
  const me = S.me;
  for (let i = S.planes.length - 1; i >= 0; i--) {
    const p = S.planes[i];
    if (p === me) continue;
    try { p.dispose(); } catch (err) { console.error(err); }
    S.planes.splice(i, 1);
  }
  // 3.
  begin(R, stunts.best.get());
  phase('fly');
  stunts.reset();
  leap.clear();
  pack.reset();
  show.reset();
  S.target = null;
  // 4. On the route, 900 m along and 42 m above its line.
  if (me) {
    const a = R.at(K.s, null, A);
    me.pos.set(a.p.x, a.p.y + 42, a.p.z);
    me.gs = '';
    me.gearT = 0;
    me.sp = 285;
    me.psi = headingOf(a.d);
    me.th = 0;
    steer(me);
    pose(me, me.psi, 0, 0, 285, 0);
  }
  // 5.
  S.sx = 0; S.sy = 0; S.tipT = 0; S.lull = 0;
  S.fade = 0.35; S.fadeTo = 1;
  S.wave = 1;
  K.slideT = 38;
  // 6. Four jets already there.
  pack.add('runner', { rel: 190, lat: 12, high: 48, kind: 'talon' });
  pack.add('flank', { rel: 90, lat: -70, high: 60, kind: 'razor' });
  pack.add('runner', { rel: 420, lat: -40, high: 80, kind: 'razor' });
  pack.add('flank', { rel: -160, lat: 80, high: 70, kind: 'talon' });
  // 7.
  cam.snap();
  relight();
  beat.start();
  stunts.say('Action!', PRI);
}

export function sky() { return light(seedOf()).sky; }

// The day's light: the sky and its multipliers are laid on by the sky feature; for now
// there is nothing there to lay them on.
function relight() {}

function slides(dt) {
  K.slideT -= dt;
  if (K.slideT > 0) return;
  K.slideT = 24 + 12 * random();
  const a = K.R.at(K.s + 1150, S.me ? S.me.pos : null, A);
  for (let i = 0; i < 12; i++) {
    const d = (i % 2 ? 1 : -1) * (240 + 40 * i);
    _p.set(a.p.x + a.r.x * d, 0, a.p.z + a.r.z * d);
    _p.y = groundH(_p.x, _p.z);
    if (slide(_p, S.me, true, 340)) break;
  }
}

export function run(dt) {
  if (!K.on || !K.R) return;
  // 1.
  K.run += dt;
  if (K.bonus) K.bonus.t += dt;
  notes.check();
  // 2.
  if (K.over) { finishing(dt); return; }
  // 3.
  if (K.ph !== 'wipe') K.clock -= dt / Math.max(0.6, K.ts);
  // 4.
  if (K.clock < 10 && !K.warned) { K.warned = true; stunts.say('Ten seconds!', PRI); }
  if (K.clock > 11) K.warned = false;
  // 5.
  if (K.clock <= 0) { K.clock = 0; K.over = 'last'; K.lastT = 0; }
  // 6.
  slides(dt);
  // 7.
  if (K.s > K.R.len - 1500) { K.clock = 0; K.over = 'last'; K.lastT = 0; }
}

function finishing(dt) {
  K.lastT += dt;
  if (K.over === 'last') {
    if ((!K.chain && K.ph === 'fly') || K.lastT > 14) {
      stunts.bank();
      K.over = 'done';
      K.lastT = 0;
    }
    return;
  }
  if (K.over === 'done' && K.lastT >= 0.5 && S.mode !== 'over') finish();
}

// The grade above score, or null at the top.
const gradeAt = (r) => (Array.isArray(r) ? r[0] : Number.isFinite(r.v) ? r.v : r.score);
const gradeName = (r) => (Array.isArray(r) ? r[1] : r.name);
function above(score) {
  const G = stunts.GRADES;
  for (let i = 0; i < G.length; i++) if (gradeAt(G[i]) > score) return { v: gradeAt(G[i]), name: gradeName(G[i]) };
  return null;
}

// The take is over: the result, the stored record, the director's last word.
export function finish() {
  const seed = K.R ? K.R.seed : seedOf();
  const b = stunts.best.get();
  const before = b.d === seed ? b.day : 0;
  const score = Number.isFinite(K.score) ? K.score : 0;
  const g = stunts.grade(score), next = above(score);
  K.result = { score, before, all: b.all, grade: gradeName(g), next: next ? next.name : null, nextAt: next ? next.v : 0,
    first: b.runs === 0, day: seed, takes: K.takes };
  stunts.best.set({ runs: b.runs + 1, d: seed, day: Math.max(before, score), all: Math.max(b.all, score) });
  if (before > 0 && score > before) stunts.say('Best take yet!', PRI);
  else if (before > 0 && score >= 0.85 * before) stunts.say('So close! Again!', PRI);
  else stunts.say(WRAPS[Math.floor(random() * WRAPS.length)], PRI);
  S.mode = 'over';
  for (const k of Object.keys(key)) delete key[k];
  show.results(K);
  showPanel('take');
}

export function reset() {
  if (!K.on) return;
  K.on = false;
  leap.clear();
  relight();
  beat.stop();
  film.on = false;
  const p = el('take');
  if (p) p.hidden = true;
  show.reset();
  pack.reset();
}

// A new run, from the game or its result.
export function again() {
  if (S.mode === 'play' || S.mode === 'over') startFlight('take');
}

export const MODE = {
  id: 'take',
  name: 'One Take',
  short: 'Three minutes of stunts, new every day',
  blurb: 'Three minutes, one shot. Chase jets down a valley, jump out of yours, land on theirs, then steal it or blow it up. A new valley every day.',
  solo: true,
  start,
  sky,
  run,
  reset,
  again,
};

// ---- The plug-in ----

let shown = null;
function front() {
  const menu = el('menu'), home = el('home');
  const on = S.gameId === 'take' && S.mode === 'demo' && !!menu && !menu.hidden && !!home && !home.hidden;
  if (on === shown) return;
  shown = on;
  const tb = el('tbest'), ul = el('mnotes');
  if (on) {
    const day = today(), b = stunts.best.get();
    if (tb) tb.textContent = b.d === day && b.day > 0 ? 'Your best today: ' + commas(b.day) : 'What the director wants today:';
    if (ul) { ul.hidden = false; show.tell(ul, day); }
    beat.make();
  } else {
    if (tb) tb.textContent = '';
    if (ul) ul.hidden = true;
  }
}

function frame(dt) {
  front();
  const d = globalThis.document;
  if (d && d.body && d.body.classList) d.body.classList.toggle('one', K.on);
  if (K.on) {
    show.frame(dt);
    beat.frame(dt);
    if (S.mode !== 'replay') {
      const deep = clamp(1 - K.ts, 0, 0.7);
      film.on = S.mode === 'play' && deep > 0.06;
      film.world = 1 - 0.55 * deep;
      film.tone = 20000 * Math.exp(-5.2 * deep);
      film.breath = K.ph === 'fly' ? 0 : 0.7;
    }
  }
  if (K.redo) {
    K.redo = false;
    again();
  }
}

function edges(me) {
  const a = K.R.at(K.s, me.pos, A);
  for (let side = 0; side < 2; side++) {
    const k = side === 0 ? -1 : 1;
    let e = 99;
    for (let i = 0; i < EDGE.length; i++) {
      const d = EDGE[i] * k;
      if (groundH(me.pos.x + a.r.x * d, me.pos.z + a.r.z * d) > me.pos.y - 4) { e = EDGE[i]; break; }
    }
    K.edge[side] = e;
  }
}

function step(dt, playing) {
  if (!K.on || (S.mode !== 'play' && S.mode !== 'over')) return;
  const me = S.me;
  // 1. Whatever killed the jet the player is in does not kill the player.
  if (me && !me.alive && K.ph !== 'wipe' && !me.away) {
    me.alive = true; me.hp = 1; me.spin = null; me.wingOff = -1; me.fireT = 0; me.dead = 0; me.gone = false;
    if (me.J && me.J.root) me.J.root.visible = true;
    if (playing && K.ph === 'fly') leap.leap('shot');
  }
  // 2.
  pack.step(dt);
  // 3.
  if (playing && K.ph === 'fly' && me) {
    edges(me);
    if (K.skim && S.parts && random() < 90 * dt) {
      _p.copy(me.f).multiplyScalar(-8).add(me.pos);
      S.parts.add(_p.x, groundH(_p.x, _p.z) + 1, _p.z, me.vel.x * 0.3, 12, me.vel.z * 0.3, SPRAY);
    }
  }
  // 4.
  stunts.step(dt);
  // Fire points last 1.2 s whether or not another jet goes down.
  for (let i = K.fires.length - 1; i >= 0; i--) if (S.time - K.fires[i].t > FIRE) K.fires.splice(i, 1);
}

function shift(x, z) {
  if (!K.on) return;
  leap.shift(x, z);
  for (let i = 0; i < K.fires.length; i++) { K.fires[i].p.x -= x; K.fires[i].p.z -= z; }
}

// A jet down by the player's hand (or rammed by the player's empty jet).
function kill(p, from, how) {
  if (!K.on) return;
  const e = pack.entry(p);
  const rammed = !!e && e.rammed;
  if (from !== S.me && !rammed) return;
  const id = e && e.role === 'gold' ? 'goldKill' : e && e.role === 'giant' ? 'giant' : rammed ? 'ghost'
    : e && e.bombed ? 'bomb' : how === 'avalanche' ? 'avalanche' : how === 'collision' ? 'ram' : how === 'gun' ? 'gun' : 'missile';
  stunts.stunt(id);
  const me = S.me;
  if (me) {
    const s = clamp(1.1 - p.pos.distanceTo(me.pos) / 700, 0.15, 0.9);
    if (s > S.shake) S.shake = s;
  }
  // The fire to fly through: kept for 1.2 s (the list stays short, old ones go).
  for (let i = K.fires.length - 1; i >= 0; i--) if (S.time - K.fires[i].t > FIRE) K.fires.splice(i, 1);
  K.fires.push({ p: p.pos.clone(), t: S.time, used: false });
}

function through(me) {
  for (let i = 0; i < K.fires.length; i++) {
    const f = K.fires[i];
    if (f.used || S.time - f.t > FIRE) continue;
    if (f.p.distanceToSquared(me.pos) < 576) { f.used = true; stunts.stunt('fire'); }
  }
}

function flyme(dt) {
  if (!K.on) return undefined;
  const me = S.me;
  // 1.
  if (S.mode !== 'play') { if (me) fly(dt, 0); return true; }
  // 2.
  if ((hit.Backspace || hit.KeyG) && K.run > 0.6) K.redo = true;
  S.tipT = 0;
  stick(dt);
  // 3. Outside a jet the empty one flies on in the pack; an away jet stays with the body.
  if (leap.step(dt)) {
    if (me && K.ph !== 'wipe') {
      if (me.away) { if (K.B) me.pos.copy(K.B.pos); }
      else {
        const e = pack.entry(me);
        if (e) pack.drive(e, dt);
      }
    }
    return true;
  }
  // 4.
  if (!fly(dt, 1)) leap.wipe(me.pos, true);
  else through(me);
  return true;
}

function canHurt(p, from, how, d) {
  if (!K.on || p !== S.me) return undefined;
  if (K.ph !== 'fly' || K.safe > 0 || S.mode !== 'play' || K.over === 'done') return false;
  const left = soak(p, d, how);
  if (how === 'collision' || !(left < p.hp)) {
    p.hp = 6;
    p.fireT = 3;
    if (S.shake < 1.4) S.shake = 1.4;
    if (S.dmgFx < 0.7) S.dmgFx = 0.7;
    leap.leap('shot');
    return false;
  }
  return undefined;
}

let before = null;
export const take = plug({
  id: 'take',
  init() {
    show.init();
    if (before === null) before = typeof rec.who === 'function' ? rec.who : false;
    rec.who = () => (K.on ? leap.seen() : before ? before() : null);
  },
  frame,
  step,
  shift,
  lights(trc) { if (K.on) leap.lights(trc); },
  on: {
    relit() { if (K.on) relight(); },
    kill,
  },
  ask: {
    time: (real) => (K.on ? stunts.time(real) : undefined),
    flyme,
    wipe: () => (K.on ? true : undefined),
    drive: (p, dt) => {
      if (!K.on) return undefined;
      const e = pack.entry(p);
      if (e) pack.drive(e, dt);
      return true;
    },
    camera: (dt) => (K.on && (S.mode === 'play' || S.mode === 'over' || S.mode === 'pause') ? cam.camera(dt) : undefined),
    noHud: () => (K.on && S.mode !== 'replay' ? true : undefined),
    noEject: () => (K.on ? true : undefined),
    hush: (who) => (K.on ? who !== 'Director' : undefined),
    sky: () => (K.on || S.gameId === 'take' ? sky() : undefined),
    canHurt,
    lateFilm: () => (K.on ? true : undefined),
  },
});

export default MODE;
