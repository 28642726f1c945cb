// Claims: the player calls an enemy his own for three minutes (key Y), so that the
// wingmen and the squad mates leave him alone. A claim lives on the enemy plane as
// `claim` { by, name, t }; `S.mine` is the one the player holds. Mates' claims come
// over the squad link as [enemy id, seconds left]; two pilots on one enemy are settled
// the same way on every page: the earlier claim (less time left) by more than 2 s
// wins, else the smaller peer id. The step allocates nothing.
import { S, hit, net } from '../core/state.js';
import { plug, emit } from '../core/plug.js';
import { clamp, pick } from '../core/math.js';
import { up } from '../sim/plane.js';
import { mmss } from '../ui/view.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';

export const CLAIM = 180;
// Within this many seconds left two claims on one enemy count as made together.
export const TIE = 2;
export const NAME_CUT = 16;

export const SAY = Object.freeze({
  free: 'Weapons free. Pick your own.',
  mine: Object.freeze(["He's mine. Nobody touch him.", "This one's mine. Stay off him."]),
  wing: Object.freeze(["Copy, he's all yours.", 'Roger that, staying clear.']),
  mate: "He's mine! Stay off him!",
  minute: "One minute left, then he's fair game.",
  up: "Time's up. He's fair game.",
});
export const SPENT = 'YOU ALREADY HAD YOUR SHOT AT HIM';

const PRI = Object.freeze({ pri: 1 });
const MATE = Object.freeze({ pri: 1, voice: 'Mate' });
const CLR = Object.freeze({ key: 'clr', gap: 6 });
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// The one note this module shows, reused (the HUD reads `S.note` as [text, seconds]).
const NOTE = ['', 0];
function note(text, t) {
  NOTE[0] = text;
  NOTE[1] = t;
  S.note = NOTE;
}

// Control characters and other invisible code points never reach the HUD.
const HIDDEN = /[\p{C}\p{Zl}\p{Zp}]/gu;
export function callsign(v) {
  const s = typeof v === 'string' ? v.slice(0, 256).replace(HIDDEN, '').trim() : '';
  const cut = Array.from(s).slice(0, NAME_CUT).join('').trim();
  return cut || 'Pilot';
}

// A claim record; its texts for the lock line and the refused hit made once, here.
function record(by, name, t) {
  const n = name.toUpperCase();
  return { by, name, t, taken: 'TAKEN: ' + n, hands: 'HANDS OFF: ' + n + "'S KILL", first: n + ' CALLED HIM FIRST' };
}

const ownId = () => (S.me && S.me.id !== undefined ? S.me.id : 'me');
// Whether the claimer's id is the player's own.
const mineBy = (by) => by === 'me' || (!!S.me && by === S.me.id);
const held = (p) => !!p && !!p.claim && typeof p.claim === 'object';

// An enemy that can be claimed or carry a mate's claim: a living computer jet.
export function claimable(p) {
  return !!p && p.foe === true && !p.human && !p.prop && p.alive === true && !p.gone;
}

function byId(id) {
  const l = S.planes;
  for (let i = 0; i < l.length; i++) if (l[i].id === id) return l[i];
  return null;
}

// The plane of the claim's pilot, or null.
function claimer(c) {
  if (mineBy(c.by)) return S.me;
  return byId(c.by);
}

// Wingmen after p choose again at once; answers the first one up.
function clearWing(p) {
  let first = null;
  const l = S.planes;
  for (let i = 0; i < l.length; i++) {
    const q = l[i];
    if (!q.aiAlly || q.remote || !q.ai) continue;
    if (q.ai.tgt === p) q.ai.tt = 0;
    if (!first && up(q)) first = q;
  }
  return first;
}

// The enemy chooses his target again at once (only this page's own pilots think).
function rethink(p) {
  if (p && p.ai && !p.remote) p.ai.tt = 0;
}

// Gives up the player's claim, silently.
export function release() {
  const p = S.mine;
  S.mine = null;
  if (p && held(p) && mineBy(p.claim.by)) p.claim = null;
}

// Claims p for the player, or releases him when he is already the player's.
export function claim(p) {
  const me = S.me;
  if (!claimable(p) || !me || !me.alive || me.gs) return false;
  const c = held(p) ? p.claim : null;
  if (c && mineBy(c.by)) {
    release();
    call('Skarvel One', SAY.free, PRI);
    return false;
  }
  if (c) { note('TAKEN BY ' + String(c.name).toUpperCase(), 2.5); return false; }
  if (p.spent) { note(SPENT, 2.5); return false; }
  release();
  S.mine = p;
  p.claim = record(ownId(), callsign(me.name), CLAIM);
  call('Skarvel One', pick(SAY.mine), PRI);
  emit('claim', p);
  const w = clearWing(p);
  if (w) call(w.name || 'Skarvel Two', pick(SAY.wing), CLR);
  rethink(p);
  sfx.squelch(0.4);
  return true;
}

// The claim's clock, while the player flies.
function clock(dt) {
  const p = S.mine;
  if (!p) return;
  if (!claimable(p) || !held(p) || !mineBy(p.claim.by)) {
    S.mine = null;
    if (held(p) && mineBy(p.claim.by)) p.claim = null;
    return;
  }
  const c = p.claim;
  const was = c.t;
  c.t = was - dt;
  if (was > 60 && c.t <= 60) call('Overlord', SAY.minute, PRI);
  if (c.t <= 0) {
    p.spent = true;
    call('Overlord', SAY.up, PRI);
    release();
  }
}

// ---- The squad --------------------------------------------------------------------

const STATE = [0, 0];
// Seconds left as a page sends them: rounded, so a little past either end; more is no claim.
const secsOk = (v) => fin(v) && v > -1 && v < CLAIM + 1;
const idOk = (v) => (typeof v === 'string' && v.length > 0 && v.length <= 64) || fin(v);

// Drops every claim of the pilot `by`, but the one on `keep`.
function dropClaims(by, keep) {
  const l = S.planes;
  for (let i = 0; i < l.length; i++) {
    const q = l[i];
    if (q !== keep && held(q) && q.claim.by === by) q.claim = null;
  }
}

function nameOf(peer) {
  const p = byId(peer);
  return callsign(p && p.human ? p.name : '');
}

// Whether the other pilot's claim beats the player's: the earlier (less left) by more
// than the tie, else the smaller peer id. Both pages weigh the same rounded seconds.
export function beats(other, otherT, mineT, own) {
  const a = Math.round(mineT), b = Math.round(otherT);
  if (a - b > TIE) return true;
  if (b - a > TIE) return false;
  return String(other) < String(own);
}

function heard(peer, v) {
  if (typeof peer !== 'string' || !peer || peer.length > 64 || mineBy(peer)) return;
  const ok = Array.isArray(v) && v.length === 2 && idOk(v[0]) && secsOk(v[1]);
  const p = ok ? byId(v[0]) : null;
  dropClaims(peer, p);
  if (!ok || !claimable(p)) return;
  const t = clamp(v[1], 0, CLAIM);
  const c = held(p) ? p.claim : null;
  if (c && c.by === peer) { c.t = t; return; }
  if (c && mineBy(c.by)) {
    if (!beats(peer, t, c.t, ownId())) return;
    const n = record(peer, nameOf(peer), t);
    p.claim = n;
    S.mine = null;
    note(n.first, 3);
    return;
  }
  if (c) return;
  p.claim = record(peer, nameOf(peer), t);
  // One call per enemy: a pilot cycling through ids cannot hold the radio.
  if (!p.claimCalled) {
    p.claimCalled = true;
    call(p.claim.name, SAY.mate, MATE);
  }
  rethink(p);
}

export const claims = plug({
  id: 'claim',
  reset() { S.mine = null; NOTE[1] = 0; },
  pilot(dt) {
    if (hit.KeyY) claim(S.target);
    clock(dt);
  },
  step() {
    if (S.mine && (!S.me || !S.me.alive)) release();
  },
  hud(h) {
    const p = S.mine;
    if (!h || !Array.isArray(h.timers) || !p || !held(p) || !mineBy(p.claim.by)) return;
    h.timers.push(yourKill(p.claim.t));
  },
  state() {
    const p = S.mine;
    if (!net.on || !p || !held(p) || !mineBy(p.claim.by) || !idOk(p.id)) return undefined;
    STATE[0] = p.id;
    STATE[1] = Math.round(p.claim.t);
    return STATE;
  },
  hear(peer, v) { heard(peer, v); },
  on: {
    left(peer) { if (typeof peer === 'string') dropClaims(peer, null); },
  },
  ask: {
    noLock(t) {
      return held(t) && !mineBy(t.claim.by) ? t.claim.taken : undefined;
    },
    canHurt(p, from, how) {
      if (!held(p) || how === 'avalanche' || !from || from.foe) return undefined;
      const c = p.claim;
      if (from === S.me ? mineBy(c.by) : from.id === c.by) return undefined;
      if (from === S.me) note(c.hands, 2);
      return false;
    },
    target(p) {
      if (!p || !p.foe || !held(p)) return undefined;
      const q = claimer(p.claim);
      return up(q) ? q : undefined;
    },
    offLimits(t) { return held(t) ? true : undefined; },
  },
});

// The HUD's gold line, its text made again only when the whole seconds change.
const LINE = ['', 'gold'];
let lineK = -1;
function yourKill(t) {
  const k = Math.max(0, Math.ceil(fin(t) ? t : 0));
  if (k !== lineK) { lineK = k; LINE[0] = 'YOUR KILL ' + mmss(k); }
  return LINE;
}

// What this module says on the radio, for the voice generator: speaker, pack, calls.
export const LINES = Object.freeze([
  { voice: 'Skarvel One', pack: 'ace', words: [SAY.free, ...SAY.mine] },
  ...['Skarvel Two', 'Skarvel Three'].map((voice) => ({ voice, pack: 'ace', twice: true, words: SAY.wing })),
  { voice: 'Overlord', pack: 'ace', words: [SAY.minute, SAY.up] },
  { voice: 'Mate', pack: 'ace', words: [SAY.mate] },
]);
