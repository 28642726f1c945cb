// The jet changes hands: the ridden jet becomes the player's (boarding), the jet left
// behind flies on in the pack, and after a fall a fresh jet comes straight back in
// (the next take). Also the pack bookkeeping the leaps need: jets called over to be
// landed on, and the player's empty jet taking a place in the pack.
import { S, rec } from '../core/state.js';
import { clamp, random } from '../core/math.js';
import { emit } from '../core/plug.js';
import { up, stock } from '../sim/plane.js';
import { airframe } from '../audio/audio.js';
import { K, phase } from './run.js';
import { spot } from './route.js';
import { entry, foes } from './pack.js';
import { reset as steer, headingOf, pose } from './fly.js';
import * as stunts from './stunts.js';

// The boarded jet: mended to this, held to this speed, the player safe this long.
export const BOARD_HP = 100;
export const BOARD_SPEED = Object.freeze([230, 330]);
export const BOARD_SAFE = 1.4;
export const GOLD_FILM = 15;
export const NEXT_SAFE = 2;

const A = spot();
const PRI = 1;

// Shows or hides the pilot figure and the canopy of jet p.
export function cockpit(p, on) {
  if (!p || !p.J) return;
  if (p.J.pilot) p.J.pilot.visible = on;
  if (p.J.canopy) p.J.canopy.visible = on;
}

// Every jet called over to be landed on goes back to its place.
export function uncall() {
  const list = K.pack;
  for (let i = 0; i < list.length; i++) list[i].call = false;
}

// A jet the player may land on: flying, not a husk, a ram or about to explode.
export const landable = (e) => !!e && up(e.p) && e.role !== 'husk' && e.role !== 'ram' && !(e.boom > 0);

// The n nearest landable pack jets (but `but`) are called over.
export function callOver(n, pos, but) {
  uncall();
  for (let k = 0; k < n; k++) {
    let best = null, bd = Infinity;
    const list = K.pack;
    for (let i = 0; i < list.length; i++) {
      const e = list[i];
      if (e.call || e.p === but || !landable(e)) continue;
      const d = e.p.pos.distanceToSquared(pos);
      if (d < bd) { bd = d; best = e; }
    }
    if (!best) return;
    best.call = true;
  }
}

// The player's own jet flies on as a pack entry ("ghost", or "husk" when shot out).
export function adopt(p, role) {
  let e = entry(p);
  if (!e) {
    e = {
      p, role, s: K.s, lat: K.lat, up: K.h, t: 0, turn: 99, fire: 9, ph: random() * 6, ds: 0,
      sp: Number.isFinite(p.sp) ? p.sp : 280, hp: p.hp, want: { rel: 0, lat: 0, up: 0 }, bank: 0,
      held: false, call: false, prey: null, boom: 0, shots: 0, acc: 0, rammed: false,
    };
    K.pack.push(e);
  }
  e.role = role;
  e.t = 0;
  e.ds = 0;
  e.held = false;
  e.call = false;
  e.prey = null;
  e.s = K.s;
  return e;
}

// The nearest flying enemy that is not the gold jet, or null.
function prey(from, but) {
  const list = foes();
  let best = null, bd = Infinity;
  for (let i = 0; i < list.length; i++) {
    const e = list[i];
    if (e.role === 'gold' || e.p === but || e.p === from) continue;
    const d = e.p.pos.distanceToSquared(from.pos);
    if (d < bd) { bd = d; best = e; }
  }
  return best;
}

// The jet ridden, e, becomes the player's. `afterBoard` hides the body and the hook.
export function board(e) {
  const p = e.p, old = S.me;
  const own = p === old;
  // 1.
  e.held = false;
  e.call = false;
  uncall();
  emit('board', p, old, { leapt: K.leapt, hooked: K.hooked, own, gold: e.role === 'gold', giant: e.role === 'giant' });
  // 2.
  if (!own) {
    p.foe = false;
    p.human = true;
    p.name = old && typeof old.name === 'string' ? old.name : 'You';
    p.aiAlly = false;
    p.quiet = false;
    if (old) old.human = false;
    S.me = p;
    S.focus = p;
    if (p.craft && p.craft.sound) airframe.voice(p.craft.sound);
    stock(p);
    if (p.arms && typeof p.arms.rearm === 'function') p.arms.rearm();
    emit('swap', p, old);
    const i = K.pack.indexOf(e);
    if (i >= 0) K.pack.splice(i, 1);
    // The jet left behind goes for the nearest enemy; with none it stays a ghost.
    const left = old ? entry(old) : null;
    if (left && up(old)) {
      const q = prey(old, p);
      left.role = q ? 'ram' : 'ghost';
      left.prey = q;
      left.t = 0;
    }
  } else {
    const i = K.pack.indexOf(e);
    if (i >= 0) K.pack.splice(i, 1);
  }
  // 3.
  p.hp = BOARD_HP;
  p.fireT = 0;
  p.dead = 0;
  cockpit(p, true);
  S.target = null;
  K.B = null;
  K.on_ = null;
  K.cand = null;
  if (K.R) K.s = K.R.find(p.pos, K.s);
  p.sp = clamp(Number.isFinite(p.sp) ? p.sp : 280, BOARD_SPEED[0], BOARD_SPEED[1]);
  steer(p, true);
  phase('fly');
  K.safe = BOARD_SAFE;
  // 4.
  const id = e.role === 'gold' ? 'gold' : own ? 'back' : e.role === 'giant' ? 'bigSteal' : 'steal';
  if (id === 'steal') K.steals++;
  stunts.stunt(id);
  if (typeof stunts.bonus === 'function') stunts.bonus(id);
  else if (id === 'gold') bonus(GOLD_FILM);
  else if (id !== 'back') bonus(Math.max(1, 5 - K.steals));
}

// The film a boarding adds, where the stunts do not count it themselves.
function bonus(s) {
  K.clock += s;
  if (!K.bonus) K.bonus = { s: 0, t: 0 };
  K.bonus.s = s;
  K.bonus.t = 0;
}

// A fresh jet, straight back in from behind: whole, 90 m above the route's line at
// the player's place, along it at 300 m/s.
export function nextTake() {
  const me = S.me, R = K.R;
  if (!me || !R) return;
  K.takes++;
  const e = entry(me);
  if (e) K.pack.splice(K.pack.indexOf(e), 1);
  uncall();
  me.alive = true; me.gone = false; me.away = false;
  me.hp = BOARD_HP; me.fireT = 0; me.stunT = 0; me.spin = null; me.wingOff = -1; me.leak = false; me.dead = 0;
  if (me.sys) for (const k in me.sys) me.sys[k] = 1;
  if (me.J && me.J.root) me.J.root.visible = true;
  cockpit(me, true);
  K.B = null;
  K.on_ = null;
  K.cand = null;
  const a = R.at(K.s, me.pos, A);
  me.pos.set(a.p.x, a.p.y + 90, a.p.z);
  me.sp = 300;
  me.psi = headingOf(a.d);
  me.th = 0;
  steer(me);
  pose(me, me.psi, 0, 0, 300, 0);
  phase('fly');
  K.safe = NEXT_SAFE;
  K.cutT = 0;
  stunts.say(K.clock < 12 ? 'Action!' : 'Okay. Going again.', PRI);
}

// The recorder's time now (the jump's and the catch's are kept for the film).
export const now = () => (Number.isFinite(rec.t) ? rec.t : S.time);
