// Signature moves: one per aircraft, all on one key (Z, or RB on a pad). `use` starts
// a plane's move, `runMove` runs it inside the flight step, and the `moves` plug-in
// reads the key, shows the move on the HUD, answers whether a plane can be hurt or
// locked, and tells the squad when the player's move is on. In a squad a held Z
// talks, so there the move fires on a short tap, on release.
import { Vector3 } from 'three';
import { S, key, hit, net } from '../core/state.js';
import { plug } from '../core/plug.js';
import { airframe } from '../audio/audio.js';
import { pad } from '../ui/pad.js';
import { MOVES } from './moves-table.js';

export { MOVES };

// Z held longer than this talks in a squad; a shorter tap fires the move.
export const TALK_HOLD = 0.25;
// The HUD says a move is ready for this long after it becomes ready.
const READY_SHOWN = 4;
// A computer pilot waits this much longer than the player for its move to come back.
const AI_COOL = 1.6;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const isRec = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const nothing = () => {};

const NO_MOVE = Object.freeze({
  name: '', hint: '', time: 0, cool: 1e9, use: () => false, step: nothing, end: nothing, ai: () => false,
});

// What is wrong with a move record of an aircraft's own, as plain sentences. A time that
// is not above 0 would never end (t ≥ NaN is false) and a cool-down that is not a
// number at or above 0 would always be ready.
export function moveFaults(m) {
  const out = [];
  if (!isRec(m)) return out;
  if (m.time !== undefined && !(fin(m.time) && m.time > 0)) out.push('moves.time must be a number of seconds above 0');
  if (m.cool !== undefined && !(fin(m.cool) && m.cool >= 0)) out.push('moves.cool must be a number of seconds, 0 or more');
  if (m.name !== undefined && typeof m.name !== 'string') out.push('moves.name must be text');
  for (const k of ['use', 'step', 'end', 'ai']) {
    if (m[k] !== undefined && typeof m[k] !== 'function') out.push('moves.' + k + ' must be a function');
  }
  return out;
}

// A record completed once: time 0.1, cool 10 and the name "Move" where it leaves them out.
const made = new WeakMap();
function complete(m) {
  let c = made.get(m);
  if (c) return c;
  c = moveFaults(m).length ? NO_MOVE : Object.freeze({
    name: m.name === undefined ? 'Move' : m.name,
    hint: typeof m.hint === 'string' ? m.hint : '',
    time: m.time === undefined ? 0.1 : m.time,
    cool: m.cool === undefined ? 10 : m.cool,
    use: m.use || nothing, step: m.step || nothing, end: m.end || nothing, ai: m.ai || (() => false),
  });
  made.set(m, c);
  return c;
}

// The move of a definition: a MOVES name or a record of a move's shape; anything else
// is no move (an empty name, no time, a cool-down that never ends).
export function moveOf(def) {
  const m = def && def.moves;
  if (typeof m === 'string') return Object.hasOwn(MOVES, m) ? MOVES[m] : NO_MOVE;
  if (isRec(m)) return complete(m);
  return NO_MOVE;
}

// The sound's kind: the table's name, or "snap" for a move of the aircraft's own.
const kindOf = (def) => (typeof def.moves === 'string' ? def.moves : 'snap');

// Planes whose move is on, so the ones that died, landed or left the world mid-move can
// be ended without walking every plane. Swap-removal keeps it allocation-free.
const RUNNING = [];
function forget(p) {
  const i = RUNNING.indexOf(p);
  if (i < 0) return;
  RUNNING[i] = RUNNING[RUNNING.length - 1];
  RUNNING.length--;
}

const _rel = new Vector3();

// Starts p's move when it is ready; answers whether it started.
export function use(p) {
  if (!p || !p.mv || !p.craft) return false;
  const M = moveOf(p.craft);
  const mv = p.mv;
  if (M === NO_MOVE || !p.alive || p.gs || p.tk > 0 || mv.on || mv.cool > 0 || p.stunT > 0) return false;
  if (M.use(p) === false) return false;
  mv.on = true;
  mv.t = 0;
  if (!RUNNING.includes(p)) RUNNING.push(p);
  const c = S.cam && S.cam.position;
  if (c) _rel.subVectors(p.pos, c); else _rel.set(0, 0, 0);
  airframe.move(_rel, kindOf(p.craft), p === S.me);
  return true;
}

// The move ends: off, the cool-down set (longer for computer pilots), its end run.
function finish(p, M) {
  const mv = p.mv;
  mv.on = false;
  mv.cool = M.cool * (p === S.me ? 1 : AI_COOL);
  forget(p);
  M.end(p);
}

// A plane that died, touched down, is being serviced or left the world ends its move.
const mustEnd = (p) => !p.alive || !!p.gs || !!p.gone;

// Every flight step of every plane, after the laws, the air law and trouble.
export function runMove(p, dt, I) {
  const mv = p.mv;
  if (mv.cool > 0) mv.cool -= dt;
  if (!mv.on) {
    if (p.veil > 0) p.veil = Math.max(0, p.veil - 1.4 * dt);
    return;
  }
  const M = moveOf(p.craft);
  if (mustEnd(p)) { finish(p, M); return; }
  M.step(p, dt, I);
  mv.t += dt;
  if (mv.t >= M.time) finish(p, M);
}

// Hold timers: Z's (push-to-talk reads it), the squad tap's, and how long the
// player's move has been ready (0 until the player's flying has seen it ready).
const hold = { z: 0, tap: 0, ready: 0 };

// True while Z has been held longer than a tap: push-to-talk in a squad.
export function talking() { return hold.z > TALK_HOLD; }

const ready = (p) => !p.mv.on && !(p.mv.cool > 0);

// Ends every running move whose plane must stop it; on a cleared flight, all of them.
function sweep(all) {
  for (let i = RUNNING.length - 1; i >= 0; i--) {
    const p = RUNNING[i];
    if (!p.mv || !p.mv.on) { forget(p); continue; }
    if (all || mustEnd(p) || !S.planes.includes(p)) finish(p, moveOf(p.craft));
  }
}

function pilot(dt) {
  const me = S.me;
  if (!me || !me.mv) return;
  let fire = !!hit.PadMove;
  if (!net.on) {
    if (hit.KeyZ) fire = true;
    hold.tap = 0;
  } else if (key.KeyZ) {
    hold.tap += dt;
  } else {
    // Let go: a tap fires, a hold was talk. A press and release inside one step is a tap.
    if ((hold.tap > 0 && hold.tap < TALK_HOLD) || (hold.tap === 0 && hit.KeyZ)) fire = true;
    hold.tap = 0;
  }
  if (fire) use(me);
  hold.ready = ready(me) ? hold.ready + dt : 0;
}

// ---- HUD ---------------------------------------------------------------------------

const BLUE = 'blue', RED = 'red';
const ON_LINE = ['', BLUE];
const READY_LINE = ['', BLUE];
const FIRE_LINE = Object.freeze(['FIRE: DIVE TO BLOW IT OUT', RED]);

// Texts made once per move: its name in capitals with each whole second left, and the
// two ready lines (keyboard and pad).
const texts = new WeakMap();
function textsOf(M) {
  let t = texts.get(M);
  if (!t) {
    const up = String(M.name).toUpperCase();
    t = { up, secs: [], z: 'Z: ' + up + ' READY', rb: 'RB: ' + up + ' READY' };
    texts.set(M, t);
  }
  return t;
}

// The running move's line: the name, and the seconds left rounded up when it lasts
// more than 3 s.
export function onText(M, t) {
  const T = textsOf(M);
  if (!(M.time > 3)) return T.up;
  const n = Math.max(0, Math.ceil(M.time - t));
  if (n > 600) return T.up + ' ' + n;
  return T.secs[n] || (T.secs[n] = T.up + ' ' + n);
}

function hud(h) {
  const me = S.me;
  if (!h || !Array.isArray(h.timers) || !me || !me.mv || !me.alive || me.gs) return;
  const M = moveOf(me.craft);
  if (M !== NO_MOVE && !(me.tk > 0)) {
    if (me.mv.on) {
      ON_LINE[0] = onText(M, me.mv.t);
      h.timers.push(ON_LINE);
    } else if (ready(me) && hold.ready > 0 && hold.ready < READY_SHOWN) {
      const T = textsOf(M);
      READY_LINE[0] = pad.on ? T.rb : T.z;
      h.timers.push(READY_LINE);
    }
  }
  if (me.fireT > 0) h.timers.push(FIRE_LINE);
}

// ---- Squad -------------------------------------------------------------------------

// A peer says whether its move is on: only 1 means on, and only that peer's own jet
// (a remote human plane of that id) is marked. Ids are compared, never used as keys.
function hear(peer, d) {
  if (typeof peer !== 'string' || !peer) return;
  const planes = S.planes;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (!p || p.id !== peer || !p.remote || !p.human) continue;
    if (p.net) p.net.moving = d === 1;
    return;
  }
}

export const moves = plug({
  id: 'moves',
  reset() {
    hold.z = 0; hold.tap = 0; hold.ready = 0;
    sweep(true);
  },
  step(dt) {
    hold.z = key.KeyZ ? hold.z + dt : 0;
    sweep(false);
  },
  pilot,
  hud,
  state() {
    const me = S.me;
    return me && me.mv && me.mv.on ? 1 : undefined;
  },
  hear,
  ask: {
    canHurt(p) {
      return p && p.mv && p.mv.on && p.craft && p.craft.moves === 'blink' ? false : undefined;
    },
    noLock(t) {
      return t && t.veil > 0.5 ? 'NO LOCK: CLOAKED' : undefined;
    },
  },
});
