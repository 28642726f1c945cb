// The rival: Bishop, an enemy ace of the endless waves who comes back. He runs when he
// is losing, remembers how the player flies (stored between flights under `rival`),
// and the third meeting is to the death. The page that decides the world sends him;
// his lines go to the squad, where they play as his. The step allocates nothing but
// the lines he says.
import { S, net, store } from '../core/state.js';
import { plug, tell, emit } from '../core/plug.js';
import { clamp, pick, random } from '../core/math.js';
import { Plane, auth, up } from '../sim/plane.js';
import { groundH } from '../render/world.js';
import { call } from '../audio/comms.js';
import { link } from '../modes/index.js';
import { SAY, OWN as OWN_LINES } from './rival-lines.js';

export { SAY, LINES } from './rival-lines.js';

export const FIRST = 3;       // the wave from which he is first due
export const FINAL = 3;       // the meeting that is to the death
export const DELAY = 14;      // seconds into a wave he arrives, give or take SPREAD
export const SPREAD = 5;
export const WAIT = 4;        // more seconds while the player is not up
export const DIST = 6200;
export const SPEED = 290;
export const RUN_AT = 0.3;    // the share of health below which he runs
export const HEALTH = Object.freeze([110, 150, 190]);
export const SKILL = Object.freeze([-0.14, 0, 0.1]);
export const SAY_CUT = 80;
const QUIET = 7;
const FIELDS = Object.freeze(['left', 'right', 'msl', 'gun', 'cloud', 'seen']);

const PRI = Object.freeze({ pri: 1 });
const PLAIN = Object.freeze({});
const BMISS = Object.freeze({ key: 'bmiss', gap: 25 });
const BH = Object.freeze({ key: 'bh', gap: 16 });
const BS = Object.freeze({ key: 'bs', gap: 18 });
const BW = Object.freeze({ key: 'bw', gap: 60 });
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// His memory of the player: each field a finite number of at least 0.
export const mem = { left: 0, right: 0, msl: 0, gun: 0, cloud: 0, seen: 0 };

// Reads the stored memory; anything but a finite number of at least 0 reads as 0.
export function recall() {
  let m = store.get('rival', {});
  if (!m || typeof m !== 'object' || Array.isArray(m)) m = {};
  for (const k of FIELDS) {
    const v = Object.prototype.hasOwnProperty.call(m, k) ? m[k] : 0;
    mem[k] = fin(v) && v >= 0 ? Math.min(v, 1e9) : 0;
  }
  return mem;
}

export function remember() {
  const o = {};
  for (const k of FIELDS) o[k] = Math.round(mem[k] * 100) / 100;
  store.set('rival', o);
}

// This flight: his jet, meetings, when he is due, his scars, his silence and his run.
export const R = {
  jet: null, met: 0, due: FIRST, eta: -1, killed: false, scars: 0, hush: 0, fled: 0,
  shot: null, lean: 0,
};

function fresh() {
  R.jet = null; R.met = 0; R.due = FIRST; R.eta = -1; R.killed = false; R.scars = 0; R.hush = 0;
  R.fled = 0; R.shot = null; R.lean = 0;
}

const waves = () => !!S.game && S.game.id === 'waves';
const me = () => S.me;

// He speaks: a line without priority waits out his silence. Each line goes to the squad.
function say(text, o = PLAIN) {
  if (!o.pri && R.hush > 0) return;
  R.hush = QUIET;
  call('Bishop', text, o);
  if (net.on) tell('rival', 'say', text, o.pri ? 1 : 0);
}

function overlord(text, o) {
  call('Overlord', text, o);
}

// The player's favourite break: −1 all left, 1 all right, 0 before 3 s are counted.
export function habit() {
  const n = mem.left + mem.right;
  return n > 3 ? clamp((mem.right - mem.left) / n, -1, 1) : 0;
}

// ---- Arrival ---------------------------------------------------------------------

export function arrive() {
  const P = me();
  if (!P) return null;
  R.met++;
  mem.seen++;
  const final = R.met >= FINAL;
  const h = Math.atan2(P.f.x, -P.f.z) + (random() < 0.5 ? -1 : 1) * (0.5 + random());
  const x = P.pos.x + Math.sin(h) * DIST, z = P.pos.z - Math.cos(h) * DIST;
  const y = Math.max(groundH(x, z) + 1200, P.pos.y + 500);
  const p = new Plane(true, 'ace', final ? 'mantis' : 'foe');
  p.id = S.pid++;
  p.ace = true;
  p.name = p.label = 'Bishop';
  p.quiet = true;
  const d = clamp(Math.round(fin(S.diff) ? S.diff : 1), 0, 2);
  p.skill = 1.02 + 0.05 * R.met + SKILL[d];
  p.hp = p.max = HEALTH[d] + 30 * R.met;
  const n = 3 + R.met;
  if (p.arms && typeof p.arms.stock === 'function') p.arms.stock('heat', n); else p.msl = n;
  p.wary = clamp(0.03 * mem.msl, 0, 0.35);
  p.place(x, y, z, Math.atan2(P.pos.x - x, -(P.pos.z - z)), SPEED);
  p.ai.mt = 12;
  p.ai.seen = S.time;
  S.planes.push(p);
  R.jet = p;
  R.fled = 0;
  R.shot = null;
  overlord(SAY.contact, PRI);
  if (net.on) tell('rival', 'new');
  if (final) say(SAY.final, PRI);
  else if (R.met === 2) say(SAY.second, PRI);
  else if (mem.seen > 1) say(SAY.back, PRI);
  else say(pick(SAY.first), PRI);
  emit('rival', R.met);
  return p;
}

// He leaves the sky: out of the list, nobody's target or claim.
function vanish() {
  const p = R.jet;
  R.jet = null;
  R.shot = null;
  if (!p) return;
  p.gone = true;
  p.claim = null;
  forget(p);
  const i = S.planes.indexOf(p);
  if (i >= 0) S.planes.splice(i, 1);
  p.dispose();
}

function forget(p) {
  if (S.target === p) S.target = null;
  if (S.mine === p) S.mine = null;
  if (S.focus === p) S.focus = null;
  const l = S.msls;
  for (let i = 0; i < l.length; i++) if (l[i] && l[i].tgt === p) l[i].tgt = null;
}

// ---- Each step --------------------------------------------------------------------

const HOLDS = [];

function taunt(P) {
  HOLDS.length = 0;
  const lean = habit();
  if (lean < -0.25) HOLDS.push(SAY.left);
  if (lean > 0.25) HOLDS.push(SAY.right);
  if (mem.msl > 5 && 60 * mem.msl > mem.gun) HOLDS.push(SAY.missile);
  if (mem.cloud > 25) HOLDS.push(SAY.cloud);
  if (mem.gun > 300) HOLDS.push(SAY.cannon);
  if (HOLDS.length) say(pick(HOLDS));
  HOLDS.length = 0;
}

// Watching the player fly: his breaks, his cloud, and the lean of the aim they give.
function watch(p, P, d, dt) {
  if (d < 2200) {
    const dx = (P.pos.x - p.pos.x) / d, dy = (P.pos.y - p.pos.y) / d, dz = (P.pos.z - p.pos.z) / d;
    const at = dx * p.f.x + dy * p.f.y + dz * p.f.z;
    const same = p.f.x * P.f.x + p.f.y * P.f.y + p.f.z * P.f.z;
    if (at > 0.85 && same > 0 && Math.abs(P.r.y) > 0.5) {
      if (P.r.y < 0) mem.right += dt; else mem.left += dt;
    }
  }
  if (p.ai && p.ai.tgt === P && p.ai.why === 'CLOUD') mem.cloud += dt;
}

function run(p, P, dt) {
  R.fled += dt;
  const far = !P || p.pos.distanceTo(P.pos) > 7500;
  if (R.fled > 34 || (far && R.fled > 8)) {
    say(SAY.gone, PRI);
    vanish();
    R.due = S.wave + 2;
    remember();
  }
}

function flight(dt) {
  const p = R.jet;
  if (!p) return;
  if (!p.alive || p.gone || S.planes.indexOf(p) < 0) { R.jet = null; R.shot = null; return; }
  const P = me();
  // Claimed, he stays.
  if (p.flee && p.claim) p.flee = false;
  const d = P ? p.pos.distanceTo(P.pos) : Infinity;
  const seen = up(P);
  if (seen && !p.flee) {
    watch(p, P, d, dt);
    if (random() < 0.035 * dt && d < 3500) taunt(P);
  }
  const lean = 1.4 * habit();
  p.lean = lean;
  R.lean = lean;
  // The player's missile at him: gone without hurting him, or off him.
  const m = R.shot;
  if (m) {
    if (S.msls.indexOf(m) < 0) {
      R.shot = null;
      if (!(p.hp < m.hp0)) say(SAY.miss, BMISS);
    } else if (m.tgt !== p) {
      R.shot = null;
      say(SAY.miss, BMISS);
    }
  }
  if (!p.flee && R.met < FINAL && !p.claim && seen && p.hp < RUN_AT * p.max) {
    p.flee = true;
    R.fled = 0;
    R.scars = clamp(1 - p.hp / p.max, 0.45, 0.8);
    say(SAY.run, PRI);
    overlord(SAY.running);
  }
  if (p.flee) run(p, P, dt);
}

// Every ace in the sky is Bishop; his own jet wears his scars.
function names() {
  const l = S.planes;
  for (let i = 0; i < l.length; i++) {
    const p = l[i];
    if (!p.ace) continue;
    p.name = 'Bishop';
    p.label = 'Bishop';
  }
  const p = R.jet;
  const s = p && p.J && p.J.shade && p.J.shade.scar;
  if (s && typeof s === 'object' && fin(p.max) && p.max > 0) {
    s.value = Math.max(R.scars, 0.9 * (1 - clamp(p.hp / p.max, 0, 1)));
  }
}

// ---- Events -----------------------------------------------------------------------

function onWave(n) {
  if (!waves() || !auth() || R.killed || R.jet || R.eta >= 0 || !fin(n) || n < R.due) return;
  R.eta = DELAY + (random() * 2 - 1) * SPREAD;
}

function onHurt(p, d, from, how) {
  const P = me();
  const j = R.jet;
  if (!j || !P) return;
  if (p === j && from === P) {
    if (how === 'gun' && fin(d)) mem.gun += d;
    say(d > 30 ? SAY.nice : SAY.hide, BH);
  } else if (p === P && from === j) say(pick(SAY.hurt), BS);
}

function onKill(p, from) {
  if (!R.jet || p !== R.jet) return;
  const P = me();
  R.killed = true;
  R.jet = null;
  R.shot = null;
  p.flee = false;
  overlord(SAY.down, PRI);
  say(from && from === P ? pick(SAY.bested) : SAY.bested[0], PRI);
  if (from && from === P) {
    S.kills++;
    if (S.mine === p) S.claimed++;
    if (S.kills > S.best) { S.best = S.kills; store.set('best', S.best); }
  }
  p.claim = null;
  forget(p);
  mem.seen = 1;
  remember();
}

function onMissile(m) {
  const p = R.jet;
  if (!p || !m || m.o !== me() || m.tgt !== p) return;
  mem.msl++;
  m.hp0 = p.hp;
  R.shot = m;
}

function onClaim(p) {
  if (!R.jet || p !== R.jet) return;
  p.flee = false;
  say(R.met >= FINAL ? SAY.alone[0] : SAY.alone[1], PRI);
}

// ---- The squad --------------------------------------------------------------------

const OWN = new Set(OWN_LINES);

function heard(peer, what, text, pri) {
  if (typeof peer !== 'string' || auth() || peer !== link.lead()) return;
  if (what === 'new') { overlord(SAY.contact, PRI); return; }
  if (what !== 'say' || typeof text !== 'string' || text.length > SAY_CUT || !OWN.has(text)) return;
  call('Bishop', text, pri === 1 ? PRI : PLAIN);
}

// ---- HUD --------------------------------------------------------------------------

const LINE = ['', 'red'];
const RUNNING = 'BISHOP IS RUNNING: CLAIM HIM TO MAKE HIM STAY';
let lineK = -1;

function hud(h) {
  if (!h || !Array.isArray(h.timers)) return;
  const l = S.planes;
  let a = null;
  for (let i = 0; i < l.length; i++) {
    const p = l[i];
    if (p.ace && p.alive && !p.gone) { a = p; break; }
  }
  if (!a) return;
  if (a.flee) { lineK = -1; LINE[0] = RUNNING; } else {
    // A copy from the lead carries its health but not its top: the link's 100.
    const max = fin(a.max) && a.max > 0 ? a.max : 100;
    const k = Math.max(1, Math.floor(100 * clamp(fin(a.hp) ? a.hp : 0, 0, max) / max));
    if (k !== lineK) { lineK = k; LINE[0] = 'BISHOP ' + k + '%'; }
  }
  h.timers.push(LINE);
}

export const rival = plug({
  id: 'rival',
  init() { recall(); },
  reset() { fresh(); recall(); },
  step(dt, playing) {
    names();
    if (R.hush > 0) R.hush -= dt;
    if (!auth()) return;
    if (R.eta >= 0 && playing) {
      R.eta -= dt;
      if (R.eta < 0) {
        if (R.killed || R.jet || !waves()) R.eta = -1;
        else if (!up(me())) R.eta = WAIT;
        else { R.eta = -1; arrive(); }
      }
    }
    flight(dt);
  },
  hud,
  msg: heard,
  on: {
    wave: onWave,
    hurt: onHurt,
    kill: onKill,
    lost(p, from) { if (R.jet && from === R.jet && p && p.aiAlly) say(SAY.wing, BW); },
    down(how, from) {
      if (!R.jet || from !== R.jet) return;
      say(pick(SAY.last), PRI);
      remember();
    },
    missile: onMissile,
    claim: onClaim,
  },
  ask: {
    target(p) {
      if (!p || p !== R.jet || p.claim || !up(me())) return undefined;
      return me();
    },
  },
});
