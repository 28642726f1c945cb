// Leaving the jet by choice: the jump, the fall towards the snow, the cable that
// catches a jet within reach and reels the player onto its back, the ride there
// (steal it, blow it up or jump on), the cut when the snow wins and the next take.
// The body is one record, `K.B`, reused for every leap; the step allocates nothing.
import { Vector3, Quaternion, Euler } from 'three';
import { S, hit } from '../core/state.js';
import { clamp, ease, random, Y } from '../core/math.js';
import { groundH } from '../render/world.js';
import { boom, up } from '../sim/plane.js';
import { sfx } from '../audio/audio.js';
import { rumble } from '../ui/pad.js';
import { K, phase, hold } from './run.js';
import { spot } from './route.js';
import { say, drop, stunt, halve, best } from './stunts.js';
import { blow, entry, heat } from './pack.js';
import { headingOf } from './fly.js';
import { board, nextTake, adopt, callOver, uncall, landable, cockpit, now } from './board.js';
import { seatAt, figure, hideFigure, throwOut, fallThrown, shiftThrown, clearBodies, cable, pose } from './body.js';

export { blow };

// A jet within this many metres can be grabbed: 290 at the start, 180 after 150 s.
export const reach = () => 290 - 110 * heat();
// Gravity and the fastest fall: flaring, plain, diving.
export const FALL = Object.freeze({ flare: [20, 34], plain: [34, 60], dive: [80, 120] });
export const HUSK_T = 0.75;
export const WIPE_NEXT = 0.36;
export const CLIMB_T = 0.42;
export const BOMB_T = 0.85;
export const THROW_SIDE = 14;
const NOT_LEFT = 1.1;       // s the jet just left cannot be grabbed
const GRAB_NEAR = 16;       // m: the cable catches by itself
const HELP_CATCHES = 6;     // the first catches ever are helped before the snow
const LOW_CATCH = [32, 12]; // m above the ground, m/s falling: a last-second catch
const PRI = 1;

const PUFF = Object.freeze({ life: 0.9, s0: 1.1, s1: 4, a: 0.55, alb: 0.9, drag: 2.2, grav: 0 });
const SNOW = Object.freeze({ life: 1.6, s0: 1.6, s1: 7, a: 0.8, alb: 0.97, drag: 1.4, grav: 3 });

const A = spot(), Bq = spot();
const _v = new Vector3(), _w = new Vector3();
const _q = new Quaternion(), _q2 = new Quaternion();
const _eu = new Euler();
const ZAXIS = Object.freeze(new Vector3(0, 0, 1));
const smooth = (t) => (t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t));

// The body: one record for every leap of the page.
const B = {
  pos: new Vector3(), q: new Quaternion(), vy: 0, vl: 0, sp: 0, roll: 0, t: 0, why: 'jump',
  from: null, hop: false, jet: null, husk: -1, p0: new Vector3(), far: 0, low: false, shows: false,
};
const wipePoint = new Vector3();
let catches = 0;    // catches ever, read at the jump (the store is not read every step)
let candD = 0;

// ---- Leaving ----

// The player leaves the jet: why is "jump", "shot", "bomb" or "thrown".
export function leap(why = 'jump') {
  const me = S.me;
  if (!K.on || !me || K.ph === 'leap' || K.ph === 'wipe') return;
  // 1.
  const riding = K.ph !== 'fly' && !!K.on_ && !!K.on_.p;
  const from = riding ? K.on_.p : me;
  const shot = why === 'shot';
  const u = from.u && from.u.y >= 0 ? from.u : Y;
  B.pos.copy(from.pos).addScaledVector(u, riding ? 1.5 : 2.4);
  B.vy = clamp(Number.isFinite(from.vel.y) ? from.vel.y : 0, -30, 60) + (shot ? 60 : 53);
  B.vl = 0;
  B.sp = Number.isFinite(from.sp) ? from.sp : 280;
  B.roll = 0;
  B.t = 0;
  B.why = why;
  B.from = from;
  B.hop = riding;
  B.far = 0;
  B.low = false;
  B.shows = true;
  B.q.copy(from.q);
  // 2.
  if (riding) {
    K.on_.held = false;
    K.on_ = null;
  } else {
    B.jet = adopt(me, shot ? 'husk' : 'ghost');
    B.husk = shot ? HUSK_T : -1;
    cockpit(me, false);
  }
  K.B = B;
  K.cand = null;
  K.air = 0;
  // 3.
  K.leapt = now();
  phase('leap');
  if (shot) halve();
  stunt(shot ? 'bail' : 'leap');
  sfx.drop();
  if (S.shake < 0.7) S.shake = 0.7;
  puff(B.pos, 16, PUFF, 9);
  // 4.
  callOver(heat() > 0.5 ? 1 : 2, B.pos, from);
  catches = best.get().leaps;
}

function puff(at, n, o, k) {
  const P = S.parts;
  if (!P || typeof P.add !== 'function') return;
  for (let i = 0; i < n; i++) {
    P.add(at.x, at.y, at.z, (random() * 2 - 1) * k, random() * k, (random() * 2 - 1) * k, o);
  }
}

// ---- The cut and the next take ----

// The take is cut at point (the body's place, or the jet's); a hard wipe takes the jet.
export function wipe(point, hard) {
  if (K.ph === 'wipe') return;
  drop();
  const me = S.me;
  const at = point || (K.B ? B.pos : me ? me.pos : null);
  if (at) {
    wipePoint.copy(at);
    K.wipeAt = wipePoint;
    boom(wipePoint, null, hard ? 1.7 : 0.5);
    puff(wipePoint, 26, SNOW, 14);
  }
  B.shows = false;
  hideFigure();
  if (hard && me && me.J && me.J.root) me.J.root.visible = false;
  if (K.on_) K.on_.held = false;
  K.on_ = null;
  K.cand = null;
  uncall();
  phase('wipe');
  hold(0.12);
  say('Cut!', PRI);
}

// Everything a run's leaps hold, let go (a run starts or is unloaded).
export function clear() {
  K.B = null; K.on_ = null; K.cand = null; K.wipeAt = null;
  K.leapt = 0; K.hooked = 0; K.grip = 0; K.steals = 0;
  B.shows = false; B.jet = null; B.from = null; B.husk = -1;
  clearBodies();
}

// ---- The step ----

// True while the player is not flying a jet.
export function step(dt) {
  // 1.
  K.t += dt;
  fallThrown(dt);
  if (K.safe > 0) K.safe = Math.max(0, K.safe - dt);
  // 2.
  if (K.ph === 'fly') {
    if ((hit.KeyV || hit.KeyJ) && K.over !== 'done' && S.mode === 'play') leap('jump');
    return K.ph !== 'fly';
  }
  // 3.
  if (K.ph === 'wipe') {
    if (K.t > WIPE_NEXT && K.over !== 'done') nextTake();
    return K.ph !== 'fly';
  }
  if (!K.B) { phase('fly'); return false; }
  // 4.
  B.t += dt;
  if (B.husk > 0) {
    B.husk -= dt;
    if (B.husk <= 0) husk();
  }
  if (K.ph === 'leap') air(dt);
  else {
    // 6.
    const e = K.on_;
    if (!e || !up(e.p)) offAgain();
    else if (K.ph === 'reel') reel(e, dt);
    else ride(e, dt);
  }
  figure(K.B ? B : null, dt);
  return K.ph !== 'fly';
}

// The shot-up empty jet blows apart: hidden, out of the pack, the player away from it.
function husk() {
  B.husk = -1;
  const e = B.jet;
  B.jet = null;
  if (!e || !e.p) return;
  const p = e.p;
  boom(p.pos, p.vel, 1.4);
  if (p.J && p.J.root) p.J.root.visible = false;
  const i = K.pack.indexOf(e);
  if (i >= 0) K.pack.splice(i, 1);
  if (p === S.me) p.away = true;
}

// 5. In the air.
function air(dt) {
  const R = K.R;
  if (!R) return;
  const sx = S.sx, sy = S.sy;
  const f = sy > 0.3 ? FALL.flare : sy < -0.3 ? FALL.dive : FALL.plain;
  B.vy = Math.max(-f[1], B.vy - f[0] * dt);
  B.vl += (78 * sx - B.vl) * ease(4, dt);
  const s = R.find(B.pos, K.s);
  const a = R.at(s, B.pos, A);
  const c = K.cand;
  let want = 282;
  if (c) {
    const ahead = (c.p.pos.x - B.pos.x) * a.d.x + (c.p.pos.z - B.pos.z) * a.d.z;
    want = c.p.sp + clamp(0.5 * ahead, -40, 70);
  }
  B.sp += (clamp(want, 200, 380) - B.sp) * ease(1.6, dt);
  const b = R.at(s + 260, B.pos, Bq);
  const climb = B.vy + 0.75 * ((b.p.y - a.p.y) / 260) * B.sp;
  B.pos.x += (a.d.x * B.sp + a.r.x * B.vl) * dt;
  B.pos.z += (a.d.z * B.sp + a.r.z * B.vl) * dt;
  B.pos.y += climb * dt;
  const lat = (B.pos.x - a.p.x) * a.r.x + (B.pos.z - a.p.z) * a.r.z;
  const room = (lat >= 0 ? a.right : a.left) + 30;
  if (Math.abs(lat) > room) {
    const back = (Math.abs(lat) - room) * Math.sign(lat);
    B.pos.x -= a.r.x * back;
    B.pos.z -= a.r.z * back;
    if (B.vl * lat > 0) B.vl = 0;
  }
  const gh = groundH(B.pos.x, B.pos.z);
  if (B.pos.y < gh + 1.4) {
    B.pos.y = gh + 1.4;
    const me = S.me;
    if (me && B.jet && B.jet.p === me && !me.gone) me.away = false;
    wipe(B.pos, false);
    return;
  }
  choose(a);
  const e = K.cand;
  const keys = B.t > 0.1 && (hit.KeyV || hit.KeyJ || hit.Space || hit.KeyF);
  if (e) {
    const fall = -climb;
    const soon = catches < HELP_CATCHES && fall > 0 && (B.pos.y - gh) / fall < 0.35;
    if (keys || candD < GRAB_NEAR || soon) { hook(e, candD, gh); return; }
  } else if (B.t > 0.1 && (hit.KeyV || hit.KeyJ)) sfx.ratchet();
  // Belly to the wind, leaning into the turn, a somersault at the start.
  let pitch = -1.15 + clamp(0.008 * B.vy, -0.3, 0.45);
  if (B.t < 0.8) pitch -= 2 * Math.PI * smooth(B.t / 0.8);
  B.roll += (-0.7 * sx - B.roll) * ease(5, dt);
  B.q.setFromEuler(_eu.set(pitch, -headingOf(a.d), B.roll, 'YXZ'));
}

// The jet within reach: ahead and where the player leans beats merely close.
function choose(a) {
  const r = reach();
  let best = null, bs = Infinity, bd = 0;
  const list = K.pack, sx = S.sx, sy = S.sy;
  for (let i = 0; i < list.length; i++) {
    const e = list[i];
    if (!landable(e) || (e.p === B.from && B.t < NOT_LEFT)) continue;
    _v.subVectors(e.p.pos, B.pos);
    const d = _v.length();
    if (d > r) continue;
    const cos = d > 1e-6 ? (_v.x * a.d.x + _v.z * a.d.z) / d : 1;
    const right = _v.x * a.r.x + _v.z * a.r.z;
    const lift = sy > 0.3 ? -_v.y : sy < -0.3 ? _v.y : 0;
    let s = d * (1.5 - cos) - 0.9 * sx * right + 0.5 * lift;
    if (e.role === 'gold') s -= 160;
    if (e.role === 'ghost') s += 90;
    if (s < bs) { bs = s; best = e; bd = d; }
  }
  K.cand = best;
  candD = bd;
}

// The cable catches jet e, d metres away.
function hook(e, d, gh) {
  const p = e.p;
  K.on_ = e;
  e.held = true;
  e.call = false;
  _q.copy(p.q).invert();
  B.p0.subVectors(B.pos, p.pos).applyQuaternion(_q);
  B.far = d;
  B.low = B.pos.y - gh < LOW_CATCH[0] && B.vy < -LOW_CATCH[1];
  K.cand = null;
  phase('reel');
}

// The ridden or hooked jet is gone: off again, upwards, two jets called over.
function offAgain() {
  if (K.on_) K.on_.held = false;
  K.on_ = null;
  B.vy = 52;
  phase('leap');
  callOver(2, B.pos, null);
}

// 7. Reeling in: eased from the offset onto the seat along an arc, turning with the jet.
function reel(e, dt) {
  const p = e.p;
  const dur = clamp(0.32 + B.far / 900, 0.35, 0.75);
  const u = clamp(K.t / dur, 0, 1);
  _v.copy(B.p0).applyQuaternion(p.q).add(p.pos);
  seatAt(p, _w);
  B.pos.lerpVectors(_v, _w, smooth(u));
  B.pos.y += Math.sin(Math.PI * u) * 0.07 * B.far;
  B.q.slerp(p.q, ease(6, dt));
  B.sp = p.sp;
  if (u < 1) return;
  K.hooked = now();
  phase('ride');
  K.grip = 4.6 - 2 * heat();
  const b = best.get();
  catches = b.leaps + 1;
  best.set({ leaps: catches });
  stunt(B.low ? 'last' : B.hop ? 'hop' : B.far > 190 ? 'long' : 'hook');
  if (S.shake < 0.9) S.shake = 0.9;
  sfx.hit();
  if (p === S.me) phase('take');
}

// 8 to 10. On the jet's back: kneeling with a sway, or climbing into the cockpit.
function ride(e, dt) {
  const p = e.p;
  B.sp = p.sp;
  if (K.ph === 'take') {
    const u = smooth(K.t / CLIMB_T);
    seatAt(p, _v);
    const J = p.J;
    if (J && J.eye) _w.copy(J.eye); else _w.set(0, 1, -4);
    _w.y -= 1.1;
    _w.applyQuaternion(p.q).add(p.pos);
    B.pos.lerpVectors(_v, _w, u);
    B.q.copy(p.q);
    if (K.t >= CLIMB_T) boarded(e);
    return;
  }
  seatAt(p, B.pos);
  B.q.copy(p.q).multiply(_q2.setFromAxisAngle(ZAXIS, 0.12 * Math.sin(7 * K.t)));
  K.grip -= dt;
  if (hit.Space || hit.Enter) steal(e);
  else if (hit.KeyF && p.foe) bomb(e);
  else if (hit.KeyV || hit.KeyJ) leap('jump');
  else if (K.grip <= 0) leap('thrown');
}

// Space: the jet is taken and its pilot leaves, whether he wants to or not.
function steal(e) {
  const p = e.p;
  phase('take');
  if (p !== S.me) {
    cockpit(p, false);
    const J = p.J;
    if (J && J.eye) _v.copy(J.eye); else _v.set(0, 1, -4);
    _v.y += 1;
    _v.applyQuaternion(p.q).add(p.pos);
    _w.copy(p.vel).addScaledVector(p.r, THROW_SIDE);
    throwOut(_v, _w, p.q);
    sfx.hit();
    sfx.whoosh(_v);
  }
  if (S.shake < 0.8) S.shake = 0.8;
  hold(0.05);
  rumble(0.8, 0.8, 120);
}

// F: a charge on an enemy's back, and off.
function bomb(e) {
  e.boom = BOMB_T;
  e.bombed = true;
  leap('bomb');
}

function boarded(e) {
  B.shows = false;
  hideFigure();
  board(e);
}

// ---- The plug-in's hooks ----

// The cable: reeling in, and riding while the grip lasts.
export function lights(trc) {
  if (K.B && B.shows) cable(trc, B, K.on_);
}

// Re-centring: the body, the wipe point and the thrown-out pilots move with the world.
export function shift(x, z) {
  if (K.B) { B.pos.x -= x; B.pos.z -= z; }
  if (K.wipeAt) { wipePoint.x -= x; wipePoint.z -= z; }
  shiftThrown(x, z);
}

// The body's pose for the recorder, or null.
export function seen() { return pose(K.B ? B : null); }

// The pack entry of the player's jet (flying on empty while the player is out).
export function swept() { return (S.me && entry(S.me)) || null; }
