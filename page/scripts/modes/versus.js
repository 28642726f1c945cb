// Squad versus squad: two teams of pilots, no computer pilots, first team to GOAL kills
// wins. The mission record places the pilots and keeps the score; the `versus` plug-in
// carries the squad rules: who is an enemy, who killed whom, and hits and deaths sent
// between the pages (each pilot's own page decides the damage its jet takes).
import { S, net, camQ } from '../core/state.js';
import { plug, tell } from '../core/plug.js';
import { clamp, near, pick, random, r1 } from '../core/math.js';
import { groundH } from '../render/world.js';
import { V } from '../render/clouds.js';
import { call } from '../audio/comms.js';
import { respawn } from './session.js';
import { finish, closing } from './common.js';

// Kills that win the match.
export const GOAL = 7;

const PRI = Object.freeze({ pri: 1 });
const KINDS = Object.freeze(['missile', 'blast', 'beam', 'emp', 'fire']);
const GOOD = Object.freeze(['Good kill, good kill.', 'Splash one. Nice shooting.']);
const MAX_ID = 32;
const MOST = 99;
const TEAM = Object.freeze(['Red', 'Blue']);

// This pilot's kills, the others' as heard, who last killed each pilot, the teams dealt
// at the start, and the team scores already announced.
const T = {
  mine: 0, heard: new Map(), killers: new Map(), dealt: new Map(), said: [0, 0], red: 0, blue: 0,
};
export const score = T;

// Where this page's squad messages go: `tell`, or a test's own catcher.
export const wire = { tell };

let record = null;
const active = () => net.on === true && record !== null && S.game === record;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const ownTeam = () => (S.team === 1 ? 1 : 0);

// A pilot's card (not an agent, active), else null.
function cardOf(peer) {
  if (typeof peer !== 'string') return null;
  const list = net.peers;
  if (!Array.isArray(list)) return null;
  for (let i = 0; i < list.length; i++) {
    const c = list[i];
    if (!c || c.peer !== peer) continue;
    const p = c.presence;
    return c.kind !== 'agent' && p && typeof p === 'object' && p.a === 1 ? c : null;
  }
  return null;
}

// A pilot's team: this pilot's own choice; another's as dealt at the start, else as it says.
export function teamOf(peer) {
  if (peer === net.id) return ownTeam();
  if (T.dealt.has(peer)) return T.dealt.get(peer);
  const c = cardOf(peer);
  return c && c.presence.tm === 1 ? 1 : 0;
}

// A human's jet here by its id (this pilot's own for its own id).
function jetOf(id) {
  if (id === net.id && S.me) return S.me;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) if (list[i].id === id && list[i].human) return list[i];
  return null;
}

// The pilots' ids in text order, this pilot's own among them.
function roster() {
  const out = [];
  const list = Array.isArray(net.peers) ? net.peers : [];
  for (const c of list) if (c && typeof c.peer === 'string' && cardOf(c.peer)) out.push(c.peer);
  if (typeof net.id === 'string' && !out.includes(net.id)) out.push(net.id);
  return out.sort();
}

// Pilots all on one team are dealt out by their place in id order.
function deal() {
  T.dealt.clear();
  const ids = roster();
  let red = false, blue = false;
  for (const id of ids) { if (teamOf(id) === 1) blue = true; else red = true; }
  if (red && blue) return;
  ids.forEach((id, i) => {
    if (id === net.id) S.team = i % 2;
    else T.dealt.set(id, i % 2);
  });
}

// This pilot's jet in its team's corner, airborne and facing the other team.
export function corner() {
  const me = S.me;
  if (!me) return;
  const t = ownTeam();
  let place = 0;
  for (const id of roster()) {
    if (id === net.id) break;
    if (teamOf(id) === t) place++;
  }
  const x = near(9000 + (t === 1 ? 3300 : -3300), me.pos.x);
  const z = near(14000 + 90 * place + 300 * random(), me.pos.z);
  const y = Math.max(3600, groundH(x, z) + 900);
  me.gs = '';
  me.tk = 0;
  me.gearT = 0;
  me.ldg = false;
  me.svc = null;
  me.belly = false;
  me.place(x, y, z, t === 1 ? -Math.PI / 2 : Math.PI / 2, 250);
  camQ.copy(me.q);
  V.uReset.value = 1;
}

// The teams' scores: the sum of their pilots' kills.
function tally() {
  let red = 0, blue = 0;
  const list = Array.isArray(net.peers) ? net.peers : [];
  let self = false;
  for (let i = 0; i < list.length; i++) {
    const c = list[i];
    if (!c || typeof c.peer !== 'string' || !cardOf(c.peer)) continue;
    let k;
    if (c.peer === net.id) { k = T.mine; self = true; } else k = T.heard.get(c.peer) || 0;
    if (teamOf(c.peer) === 1) blue += k; else red += k;
  }
  if (!self) { if (ownTeam() === 1) blue += T.mine; else red += T.mine; }
  T.red = red;
  T.blue = blue;
}

export function start() {
  reset();
  deal();
  corner();
  S.tipT = 9;
  call('Overlord', 'Weapons free. May the best squad win.', PRI);
}

export function reset() {
  T.mine = 0;
  T.heard.clear();
  T.killers.clear();
  T.dealt.clear();
  T.said[0] = 0;
  T.said[1] = 0;
  T.red = 0;
  T.blue = 0;
}

export function run(dt) {
  if (!active()) return;
  if (S.done) { closing(dt); return; }
  const me = S.me;
  // Enemy pilots' deaths are their own pages' to call.
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.human && p !== me && teamOf(p.id) !== ownTeam()) p.quiet = true;
  }
  if (me && !me.alive) {
    S.deadT += dt;
    if (S.deadT >= 5.5) { respawn(); corner(); }
  }
  tally();
  for (let t = 0; t < 2; t++) {
    const s = t === 0 ? T.red : T.blue;
    if (s > T.said[t]) {
      T.said[t] = s;
      call('Overlord', TEAM[t] + ' team scores.');
    }
  }
  if (T.red >= GOAL || T.blue >= GOAL) {
    const own = ownTeam() === 1 ? T.blue : T.red, other = ownTeam() === 1 ? T.red : T.blue;
    const won = own >= GOAL && own >= other;
    finish(won, won ? 'Your team wins' : 'Your team lost', T.red + ' red, ' + T.blue + ' blue.');
  }
  closing(dt);
}

const LINE = ['', 'red'];
let lineR = -1, lineB = -1;
export function hud(h) {
  if (!active() || !h || !Array.isArray(h.timers)) return;
  if (lineR !== T.red || lineB !== T.blue) {
    lineR = T.red;
    lineB = T.blue;
    LINE[0] = 'RED ' + lineR + '   BLUE ' + lineB + '   FIRST TO ' + GOAL;
  }
  LINE[1] = ownTeam() === 1 ? 'blue' : 'red';
  const l = h.timers;
  l.push(LINE);
  for (let i = l.length - 1; i > 0; i--) l[i] = l[i - 1];
  l[0] = LINE;
}

// ---- The squad rules --------------------------------------------------------------

// A hit on this pilot's jet from a living jet of the other team.
function struck(peer, id, dmg, how) {
  const me = S.me;
  if (!me || !me.alive || typeof id !== 'string' || id !== me.id || peer === net.id) return;
  if (!fin(dmg) || !cardOf(peer) || teamOf(peer) === ownTeam()) return;
  const from = jetOf(peer);
  if (!from || from === me || !from.alive || from.gone) return;
  const kind = KINDS.includes(how) ? how : 'gun';
  me.hurt(clamp(dmg, 0, 90) * (kind === 'missile' || kind === 'blast' ? 0.75 : 0.45), from, kind);
}

// A pilot says it went down, and who did it: counted once, while its jet lives here.
function died(peer, killer) {
  if (peer === net.id || !cardOf(peer)) return;
  const jet = jetOf(peer);
  if (!jet || !jet.alive) return;
  const by = typeof killer === 'string' && killer.length > 0 && killer.length <= MAX_ID ? killer : 0;
  T.killers.set(peer, by);
  const mine = by !== 0 && by === net.id;
  // The score counts this kill; the radio's own credit would count it twice.
  if (teamOf(peer) !== ownTeam()) jet.quiet = true;
  jet.kill(by === 0 ? null : mine ? S.me : jetOf(by), 'missile');
  if (mine && teamOf(peer) !== ownTeam()) {
    T.mine = Math.min(MOST, T.mine + 1);
    S.kills++;
    call('Overlord', pick(GOOD), PRI);
  }
}

export const versus = plug({
  id: 'versus',

  reset,

  state() {
    if (!active()) return undefined;
    return [T.mine];
  },

  hear(peer, data) {
    if (!active() || peer === net.id || !Array.isArray(data) || !cardOf(peer)) return;
    const k = data[0];
    if (fin(k)) T.heard.set(peer, clamp(Math.floor(k), 0, MOST));
  },

  msg(peer, kind, a, b, c) {
    if (!active() || typeof peer !== 'string') return;
    if (kind === 'hit') struck(peer, a, b, c);
    else if (kind === 'dead') died(peer, a);
  },

  on: {
    down(how, from) {
      if (!active()) return;
      const id = from && from.human && typeof from.id === 'string' ? from.id : 0;
      wire.tell('versus', 'dead', id);
    },
    left(peer) {
      T.heard.delete(peer);
      T.killers.delete(peer);
    },
  },

  ask: {
    enemyPilot(peer) { return active() ? teamOf(peer) !== ownTeam() : undefined; },
    killer(p) {
      if (!active() || !p || typeof p.id !== 'string' || !T.killers.has(p.id)) return undefined;
      const by = T.killers.get(p.id);
      return by === 0 ? null : jetOf(by);
    },
    noEject() { return active() ? true : undefined; },
    handlingDeath() { return active() ? true : undefined; },
    canHurt(p, from, how, d) {
      if (!active() || !p || !p.human || p === S.me) return undefined;
      if (from && from === S.me && typeof p.id === 'string' && teamOf(p.id) !== ownTeam()) wire.tell('versus', 'hit', p.id, r1(d), how);
      return false;
    },
  },
});

record = {
  id: 'versus',
  name: 'Squad vs squad',
  short: 'Friends against friends',
  blurb: 'Split into two teams and settle it. First team to ' + GOAL + ' kills wins.',
  squadOnly: true,
  start,
  run,
  hud,
};
export default record;

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'missions', words: ['Weapons free. May the best squad win.', ...GOOD,
    ...TEAM.map((t) => t + ' team scores.')] },
]);
