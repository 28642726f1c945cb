// The game over the squad link: every frame this machine's part of the presence goes out
// (its jet, target, plug-in states and munitions; the flight lead also its computer
// pilots, the wave and the game), and the other members' presences and events come into
// the local world. During a Last Seat match the same channel carries the match's own
// records, which this module only routes.
import { S, net, key } from '../core/state.js';
import { ask, emit, packAll, hearAll, deliver } from '../core/plug.js';
import { clamp, near, random } from '../core/math.js';
import { tick as send, pilots, hostPeer, clean } from './room.js';
import { link as lead } from '../modes/index.js';
import { LIGHTS } from '../modes/last.js';
import { launch, spawnMe, links } from '../modes/session.js';
import {
  link, state as seatState, hearPilot, hearLead, hearEvent, flares as seatFlares, own,
} from '../seat/link.js';
import { L } from '../seat/game.js';
import { strike } from '../arms/warhead.js';
import { dropFlares, slide } from '../sim/weapons.js';
import { groundH } from '../render/world.js';
import { call } from '../audio/comms.js';
import * as ptt from '../audio/ptt.js';
import { lobbyUi } from '../ui/lobby.js';
import { pack, num, foeEntry, munitionEntry, order, fair, BUDGET, MOST_SENT, MOST_FOES, CRAFT_CUT, ID_CUT } from './coop-pack.js';
import { follow } from './coop-motion.js';
import { apply, away, munitions, foes, wave, over, byId, ownId, paint, drop } from './coop-hear.js';

export { pack, num, apply, follow };

const HOWS = Object.freeze(['gun', 'missile', 'blast', 'beam', 'fire', 'collision', 'avalanche', 'crash', 'eject', 'emp']);
const ORDERS = Object.freeze(['Attack my target!', 'I need cover!', 'Form up on me.', 'Weapons free.']);
const LEFT = 'The flight lead left, so that match is over.';
const ENDED = 'The flight lead ended the match.';
const CUT = 'Your friend closed the squad, or the connection dropped.';
const PRI = Object.freeze({ pri: 1 });
const MATE = Object.freeze({ pri: 1, voice: 'Mate' });
const TALK_HOLD = 0.25;
// A Last Seat match a guest may still join, in seconds of its clock.
const JOIN_BY = 25;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const howOf = (v) => (typeof v === 'string' && HOWS.includes(v) ? v : 'gun');
const playing = () => S.mode === 'play' || S.mode === 'replay' || S.mode === 'pause';

// ---- Sending ---------------------------------------------------------------------

// The presence part this module writes, one record reused every frame; a key that does
// not apply is null, so the room drops what an earlier frame said.
const st = { s: null, z: 0, t: null, x: null, f: null, w: null, g: null, tm: 0, c: 'lancer', m: null, u: null, v: null, q: null };
const jet = new Array(15);
const fList = [];
const fPool = Array.from({ length: MOST_FOES }, () => new Array(18));
const wList = [0, 0, 0, 0];
const mList = [];
const mPool = Array.from({ length: MOST_SENT }, () => new Array(11));
const ordered = [];
let held = 0;
let talking = false;

// Push-to-talk: Z held a moment (a short press is the special move), or the pad's talk
// button. The voice is keyed and released only on a change.
function talk(dt) {
  held = key.KeyZ ? held + dt : 0;
  const on = held > TALK_HOLD || !!key.PadTalk;
  if (on === talking) return;
  talking = on;
  ptt.talk(on);
}

function blank() {
  st.s = null; st.z = 0; st.t = null; st.x = null; st.f = null; st.w = null; st.g = null;
  st.m = null; st.u = null; st.v = null; st.q = null;
  st.tm = fin(S.team) ? S.team : 0;
}

// Munitions in flight into `m`, within what the presence has left of its budget.
function addMunitions() {
  mList.length = 0;
  st.m = mList;
  const list = S.msls;
  if (!list.length) return;
  let budget = BUDGET - JSON.stringify(st).length;
  order(list, S.me, ordered);
  for (let i = 0; i < ordered.length; i++) {
    const m = ordered[i];
    if (!m || !m.pos || !m.f) continue;
    const e = munitionEntry(m, mPool[mList.length]);
    budget -= JSON.stringify(e).length + 1;
    if (budget < 0 || mList.length >= MOST_SENT) break;
    m.sent = true;
    mList.push(e);
    if (mList.length >= MOST_SENT) break;
  }
  ordered.length = 0;
}

export function netTick(dt) {
  if (!net.on) {
    if (talking) { talking = false; ptt.talk(false); }
    return;
  }
  talk(dt);
  blank();
  if (link.on) {
    // The match's own step sends its batched damage; here only the presence goes out.
    const ls = S.mode !== 'load' ? seatState() : undefined;
    if (isObj(ls)) {
      st.u = ls.u === undefined ? null : ls.u;
      st.v = ls.v === undefined ? null : ls.v;
      st.q = ls.q === undefined ? null : ls.q;
      st.x = ls.x === undefined ? null : ls.x;
    }
    st.g = 'last';
    st.c = typeof S.craft === 'string' && S.craft ? S.craft : 'lancer';
    addMunitions();
    send(st);
    return;
  }
  const on = playing();
  const me = S.me;
  if (on && me) {
    st.s = pack(me, jet);
    st.z = S.mode === 'replay' ? 1 : 0;
    st.t = S.target && (typeof S.target.id === 'string' || fin(S.target.id)) ? S.target.id : null;
    st.x = packAll();
  }
  if (net.host && on) {
    fList.length = 0;
    const list = S.planes;
    for (let i = 0; i < list.length && fList.length < MOST_FOES; i++) {
      const p = list[i];
      if (p.remote || p.human || p.gone) continue;
      fList.push(foeEntry(p, fPool[fList.length]));
    }
    st.f = fList;
    wList[0] = S.wave; wList[1] = Math.round(S.lull); wList[2] = S.cleared > 0 ? 1 : 0; wList[3] = S.diff;
    st.w = wList;
  }
  st.c = on && me && me.craft ? me.craft.id : typeof S.craft === 'string' && S.craft ? S.craft : 'lancer';
  if (net.host) st.g = S.gameId;
  if (on) addMunitions();
  send(st);
}

// ---- Presences -------------------------------------------------------------------

const info = { n: '', k: 'grey', c: '', z: 0 };

export function onState(peer, pr) {
  if (typeof peer !== 'string' || !isObj(pr)) return;
  const fromLead = peer === lead.lead();
  if (link.on) {
    hearMatch(peer, pr, fromLead);
    return;
  }
  if (!playing()) {
    if (S.mode === 'squad' && fromLead && pr.ph === 'play') coop();
    return;
  }
  if (pr.a === 0) away(peer);
  else if (pr.ph === 'lobby') {
    // Gone back to the squad screen: the jet leaves the sky until its pilot flies again.
    const p = byId(peer);
    if (p && p.remote && p.human) drop(p);
  } else if (pr.s !== undefined && pr.s !== null) {
    info.n = clean(pr.n);
    info.k = paint(pr.k);
    info.z = pr.z ? 1 : 0;
    info.c = typeof pr.c === 'string' ? pr.c.slice(0, CRAFT_CUT) : '';
    apply(peer, pr.s, ask('enemyPilot', peer) === true, true, info);
  }
  hearAll(peer, pr.x);
  munitions(peer, pr.m);
  if (!fromLead || net.host) return;
  if (Array.isArray(pr.f)) foes(pr.f);
  wave(pr.w);
  if (pr.ph === 'over') over();
}

// A presence during a Last Seat match.
function hearMatch(peer, pr, fromLead) {
  if (fromLead && !net.host) {
    if (!isObj(pr.q)) {
      broken(ENDED);
      return;
    }
    if (S.mode === 'over' && pr.q.id !== link.id && coop()) return;
  }
  if (pr.ph === 'lobby' || !Array.isArray(pr.u)) {
    if (!net.host || !(L.t > 6)) return;
    const P = pilotOf(peer);
    if (P && P.alive && link.acts) link.acts.die(P.i, 'left', -1);
    return;
  }
  hearPilot(peer, pr);
  if (fromLead && !net.host) hearLead(pr.q);
  munitions(peer, pr.m);
}

function pilotOf(peer) {
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (P[i] && P[i].peer === peer) return P[i];
  return null;
}

// ---- Events ----------------------------------------------------------------------

// The sender's jet here, or null: only a human's remote jet speaks for its member.
function senderJet(peer) {
  const p = byId(peer);
  return p && p.remote && p.human ? p : null;
}

function propById(id) {
  const list = S.props;
  for (let i = 0; i < list.length; i++) if (list[i] && list[i].id === id) return list[i];
  return null;
}

const thing = (id) => (typeof id === 'string' || fin(id) ? byId(id) || propById(id) : null);
const spot = { x: 0, y: 0, z: 0 };

export function onEvent(peer, type, args) {
  if (typeof peer !== 'string' || typeof type !== 'string' || !Array.isArray(args)) return;
  if (link.on) {
    if (type === 'L') { hearEvent(peer, args); return; }
    if (type === 'fl') { seatFlares(peer, fin(args[0]) ? args[0] : 'flares'); return; }
    if (type !== 'a') return;
  }
  if (!playing()) return;
  const fromLead = peer === lead.lead();
  switch (type) {
    case 'x': deliver(peer, args[0], args.slice(1)); break;
    case 'h': hit(peer, args); break;
    case 'd': {
      const me = S.me, d = args[1];
      if (!fromLead || !me || args[0] !== ownId() || !fin(d)) break;
      const by = args[3] === 0 ? null : thing(args[3]);
      me.hurt(clamp(d, 0, 90), by, howOf(args[2]));
      break;
    }
    case 'k': {
      if (!fromLead) break;
      const v = typeof args[0] === 'string' || fin(args[0]) ? byId(args[0]) : null;
      if (!v) break;
      if (v.struck && !(S.time - v.struck.t <= 2)) v.struck = null;
      if (!v.remote || !v.foe || v.human) break;
      const k = args[1];
      const by = k === ownId() && S.me ? S.me : k === 0 ? null : thing(k);
      v.kill(by, howOf(args[2]));
      break;
    }
    case 'fl': {
      const p = senderJet(peer);
      if (p) dropFlares(p, fin(args[0]) ? args[0] : 'flares');
      break;
    }
    case 'a': avalanche(peer, args); break;
    case 'c': command(peer, args); break;
    default: break;
  }
}

// A member's hit on something this machine runs: only the lead decides, and only foes.
function hit(peer, args) {
  if (!net.host) return;
  const id = args[0], d = args[1];
  if (!fin(d) || !(typeof id === 'string' || fin(id))) return;
  const t = thing(id);
  if (!t || !t.foe || t.remote || !t.alive || t.gone) return;
  strike(t, Math.min(Math.max(d, 0), 500), senderJet(peer), howOf(args[2]));
}

function avalanche(peer, args) {
  const x = args[0], z = args[1], c = args[2];
  if (!fin(x) || !fin(z)) return;
  const me = S.me;
  const climb = c === 1 ? 260 : clamp(fin(c) ? c : 0, 0, 600);
  spot.x = me ? near(clamp(x, -1e7, 1e7), me.pos.x) : x;
  spot.z = me ? near(clamp(z, -1e7, 1e7), me.pos.z) : z;
  spot.y = groundH(spot.x, spot.z);
  // The recorder notes the slide when it starts; the sender already told everyone.
  slide(spot, senderJet(peer) || null, true, climb);
}

// A member's order to the wingmen: said on the radio; the attack order names a target.
function command(peer, args) {
  const p = senderJet(peer);
  const o = args[0];
  if (!p || !fin(o)) return;
  const i = clamp(Math.round(o), 0, 3);
  call(p.name || 'Pilot', ORDERS[i], MATE);
  if (i !== 0) return;
  const t = typeof args[1] === 'string' || fin(args[1]) ? byId(args[1]) : null;
  if (!t || !t.foe || !t.alive || t.gone) return;
  if (S.target && S.target.alive && S.lockT > 0) return;
  S.target = t;
}

// ---- Leaving, leading, breaking --------------------------------------------------

function el(id) {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}

function errLine(text) {
  const e = el('sqerr');
  if (e) e.textContent = text;
}

function refresh() {
  if (!globalThis.document) return;
  try { lobbyUi(); } catch (err) { console.error(err); }
}

// Back to the squad screen with the reason on the squad's error line.
export function broken(why) {
  net.phase = 'lobby';
  spawnMe();
  if (typeof links.show === 'function') links.show('squad');
  errLine(typeof why === 'string' && why ? why : LEFT);
}

export function cutOff() {
  if (!link.on) return false;
  broken(CUT);
  return true;
}

const ID_TOP = 1e9;

export function onRole(leading) {
  if (!leading) return;
  if (link.on) {
    broken();
    return;
  }
  const on = playing();
  net.phase = on ? 'play' : 'lobby';
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!p.remote || p.human) continue;
    p.remote = false;
    if (p.gs === 'net') p.gs = '';
    p.gun = false;
    if (p.ai) p.ai.seen = S.time;
    const id = p.id;
    // Only safe whole ids raise the counter: from a huge one, adding one repeats ids.
    if (Number.isSafeInteger(id) && id >= 0 && id < ID_TOP && id >= S.pid) S.pid = id + 1;
  }
  if (on) call('Overlord', "You've got the lead now.", PRI);
  refresh();
}

export function onLeft(peer) {
  if (typeof peer !== 'string') return;
  if (link.on) {
    ptt.forget(peer);
    const P = pilotOf(peer);
    if (P) {
      P.peer = null;
      if (P.alive && link.acts) link.acts.die(P.i, 'left', -1);
    }
    const list = S.planes;
    for (let i = 0; i < list.length; i++) own(list[i]);
    return;
  }
  emit('left', peer);
  const p = byId(peer);
  if (!p || p === S.me) return;
  call('Overlord', (p.name || 'Pilot') + ' left the flight.', { say: 'We lost a pilot from the flight.' });
  ptt.forget(peer);
  drop(p);
}

// ---- Starting ----------------------------------------------------------------------

function ids() {
  const cards = pilots();
  const out = [];
  for (let i = 0; i < cards.length; i++) out.push(cards[i].peer);
  out.sort();
  return out;
}

// The humans of a new match: own card first, then the other active pilots.
function people() {
  const out = [[net.id, clean(net.name), paint(S.skin).slice(0, ID_CUT)]];
  const cards = pilots();
  for (let i = 0; i < cards.length && out.length < 4; i++) {
    const c = cards[i];
    if (c.sameTab || c.peer === net.id) continue;
    const p = c.presence || {};
    out.push([c.peer, clean(p.n), paint(p.k).slice(0, ID_CUT)]);
  }
  return out;
}

// The lead's record as a guest starts from it, or null when it is not one to join.
function seedOf(q) {
  if (!fair(q, LIGHTS.length) || q.id === link.played || !fin(q.t) || q.t > JOIN_BY) return null;
  const o = [];
  let mine = false;
  for (let i = 0; i < q.o.length; i++) {
    const e = q.o[i];
    if (e[0] === net.id) mine = true;
    o.push([e[0].slice(0, 64), clean(e[1]), paint(e[2]).slice(0, ID_CUT)]);
  }
  if (!mine) return null;
  return { ...q, o, people: o, cast: q.c.slice(), where: q.z.slice() };
}

export function coop() {
  const all = ids();
  const at = all.indexOf(net.id);
  const slot = at < 0 ? 0 : at;
  const card = hostPeer();
  const lp = card && isObj(card.presence) ? card.presence : {};
  const leading = !!net.host;
  const game = leading ? S.gameId : typeof lp.g === 'string' && lp.g ? lp.g : 'waves';
  if (game === 'last') {
    if (leading) {
      link.id = Math.floor(random() * 1e6);
      link.people = people();
      link.seed = null;
    } else {
      const seed = seedOf(lp.q);
      if (!seed) return false;
      link.id = seed.id;
      link.people = seed.people;
      link.seed = seed;
    }
  }
  net.phase = 'play';
  errLine('');
  S.gameId = game;
  const wing = leading && game !== 'versus' && game !== 'last' ? Math.max(0, 3 - all.length) : 0;
  launch(slot, wing);
  return true;
}
