// Another machine's jets and munitions taken into the local world: a reported aircraft
// is created, moved or killed (`apply`), the lead's computer pilots and wave state are
// followed, friends' munitions are shown. Every value is checked or clamped first; what
// fails is skipped without a word.
import { S, net, rec } from '../core/state.js';
import { ask } from '../core/plug.js';
import { clamp, near } from '../core/math.js';
import { Plane } from '../sim/plane.js';
import { hearMunition, report as heardMunition, entryOk, warn } from '../arms/sim.js';
import { byId as byScheme } from '../skins/index.js';
import { call } from '../audio/comms.js';
import { startReplay } from '../features/replays.js';
import { end } from '../modes/session.js';
import { num, FLAG, ID_CUT, CRAFT_CUT, WHY_CUT } from './coop-pack.js';
import { report, target, now } from './coop-motion.js';

// Reports read from one presence, and computer jets held at once from the lead.
export const MOST_MUNITIONS = 26;
export const MOST_READ = 10;
export const MOST_REMOTE = 10;
// A plane dead for longer than this is a new one when it is reported alive.
const REBORN = 0.8;
const PRI = Object.freeze({ pri: 1 });

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
// The longest scheme id a peer may send.
const SKIN_CUT = 24;
// A paint-scheme id this page knows, else grey: short text only, looked up in the
// scheme table's own map, so no inherited name ("__proto__") or number resolves.
export function paint(k) {
  return typeof k === 'string' && k.length <= SKIN_CUT ? byScheme(k).id : 'grey';
}

// A plane id a computer pilot may have on the wire: a whole number or a short text.
export const planeId = (v) => (typeof v === 'string' && v.length > 0 && v.length <= ID_CUT) || Number.isSafeInteger(v);

export function byId(id) {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) if (list[i].id === id) return list[i];
  return null;
}

export function ownId() {
  return S.me ? S.me.id : net.id;
}

// Whether the id names a member of the squad (a lead never moves humans through `f`).
function member(id) {
  if (typeof id !== 'string') return false;
  if (id === net.id) return true;
  const ps = net.peers;
  for (let i = 0; i < ps.length; i++) if (ps[i] && ps[i].peer === id) return true;
  return false;
}

// The plane is taken out of the world now: its model and trails go with it.
export function drop(p) {
  const i = S.planes.indexOf(p);
  if (i >= 0) S.planes.splice(i, 1);
  forget(p);
  try { p.dispose(); } catch (err) { console.error(err); }
}

function forget(p) {
  if (S.target === p) S.target = null;
  if (S.mine === p) S.mine = null;
  if (S.focus === p) S.focus = null;
}

// Remote computer jets in the list; when full, a dead or gone one makes room.
function roomForOne() {
  const list = S.planes;
  let n = 0, spare = null;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!p.remote || p.human) continue;
    n++;
    if (!spare && (!p.alive || p.gone)) spare = p;
  }
  if (n < MOST_REMOTE) return true;
  if (!spare) return false;
  drop(spare);
  return true;
}

function hide(p, hidden) {
  if (S.mode === 'replay') return;
  if (p.J && p.J.root) p.J.root.visible = !hidden;
  if (Array.isArray(p.pl)) for (const m of p.pl) if (m) m.visible = !hidden;
}

// A new remote plane for the report, in place of the old one of that id (disposed).
function create(id, e, foe, human, info, old) {
  const computerFoe = foe && !human;
  const ace = (e[14] & FLAG.ace) !== 0;
  const skin = computerFoe ? (ace ? 'ace' : 'foe') : paint(info.k);
  const body = typeof info.c === 'string' && info.c ? info.c : foe ? 'foe' : 'us';
  const p = new Plane(!!foe, skin, body);
  p.id = id;
  p.remote = true;
  p.human = !!human;
  p.name = typeof info.n === 'string' ? info.n : '';
  p.ace = ace;
  const me = S.me;
  p.pos.set(me ? near(clamp(e[1], -1e7, 1e7), me.pos.x) : e[1], clamp(e[2], -1000, 60000),
    me ? near(clamp(e[3], -1e7, 1e7), me.pos.z) : e[3]);
  p.q.set(e[4], e[5], e[6], e[7]);
  if (p.q.lengthSq() > 1e-12) p.q.normalize(); else p.q.set(0, 0, 0, 1);
  p.axes();
  p.vel.set(clamp(e[8], -900, 900), clamp(e[9], -900, 900), clamp(e[10], -900, 900));
  p.sp = p.vel.length();
  if (old) {
    const list = S.planes;
    const i = list.indexOf(old);
    forget(old);
    try { old.dispose(); } catch (err) { console.error(err); }
    if (i >= 0) list[i] = p; else list.push(p);
  } else S.planes.push(p);
  return p;
}

// One aircraft from another machine; answers the plane, or null.
export function apply(id, e, foe, human, info) {
  if (!num(e)) return null;
  const flags = e[14] | 0;
  const alive = (flags & FLAG.alive) !== 0;
  let p = byId(id);
  const reborn = !!p && alive && !p.alive && p.remote && (p.dead || 0) + (p.gone ? p.gt || 0 : 0) > REBORN;
  if (!p || reborn) {
    if (!alive) return null;
    if (!human && !reborn && !roomForOne()) return null;
    p = create(id, e, foe, human, info || {}, reborn ? p : null);
  }
  if (!p.remote) return p;
  if (!alive) {
    if (p.alive && (p.human || !p.foe)) {
      const k = ask('killer', p);
      p.kill(k && typeof k === 'object' ? k : null, 'gun');
    }
    return p;
  }
  if (!p.alive) return p;
  const t = now();
  report(p, e[1], e[2], e[3], e[4], e[5], e[6], e[7], t);
  p.vel.set(clamp(e[8], -900, 900), clamp(e[9], -900, 900), clamp(e[10], -900, 900));
  p.g = clamp(e[11], -4, 10);
  p.netBurn = e[12] > 0;
  p.hp = clamp(e[13], 1, 100);
  p.gun = (flags & FLAG.gun) !== 0;
  if (flags & FLAG.ground) p.gs = 'net';
  else if (p.gs === 'net') p.gs = '';
  const away = (flags & FLAG.away) !== 0 || !!(info && info.z);
  if (away !== !!p.away) {
    p.away = away;
    hide(p, away);
  }
  p.gearT = (flags & FLAG.gear) !== 0 ? 1 : 0;
  p.aiAlly = (flags & FLAG.wing) !== 0;
  p.sp = p.vel.length();
  return p;
}

// A peer's jet marked away and hidden.
export function away(peer) {
  const p = byId(peer);
  if (!p || !p.remote || p.away) return;
  p.away = true;
  hide(p, true);
}

// The first entries of a friend's `m`: shown as the friend's munitions. A member speaks
// only for munitions it fired, whose ids begin with its own id's first five characters
// (or "x", fired outside a squad): else a member could take the id another's next missile
// will have, and that missile would never show here.
export function munitions(peer, m) {
  if (!Array.isArray(m)) return;
  const mine = ownId();
  const mark = String(peer).slice(0, 5);
  const n = Math.min(m.length, MOST_MUNITIONS);
  for (let i = 0; i < n; i++) {
    const e = m[i];
    if (!entryOk(e)) continue;
    const k = e[0];
    if (typeof k !== 'string' || !(k.startsWith(mark) || k[0] === 'x')) continue;
    const c = hearMunition(k.slice(0, ID_CUT), e, peer);
    if (!c) continue;
    const was = c.tgt === mine && !c.fresh;
    heardMunition(c, e);
    if (mine !== null && mine !== undefined && c.tgt === mine && !was) warn(c.arm);
  }
}

let round = 0;
const info = { n: '', k: 'grey', c: '', z: 0 };

// The lead's computer pilots: the first valid entries applied, and every remote computer
// jet the lead no longer lists goes after a second.
export function foes(f) {
  round++;
  const mine = ownId();
  const t = now();
  const list = Array.isArray(f) ? f : [];
  let read = 0;
  for (let i = 0; i < list.length && read < MOST_READ; i++) {
    const e = list[i];
    if (!num(e)) continue;
    read++;
    const id = e[0];
    if (!planeId(id) || id === mine || member(id)) continue;
    const wing = (e[14] & FLAG.wing) !== 0;
    info.n = wing ? (id === 'a1' ? 'Skarvel Two' : 'Skarvel Three') : '';
    info.k = 'grey';
    info.c = typeof e[17] === 'string' ? e[17].slice(0, CRAFT_CUT) : '';
    const p = apply(id, e, !wing, false, info);
    if (!p || !p.remote || p.human) continue;
    p.fRound = round;
    const ai = p.ai;
    if (!ai) continue;
    const to = e[15];
    ai.tgt = to === mine && S.me ? S.me : planeId(to) ? byId(to) : null;
    const why = typeof e[16] === 'string' ? e[16].slice(0, WHY_CUT) : '';
    ai.why = why;
    ai.seen = why ? Math.min(fin(ai.seen) ? ai.seen : S.time, S.time - 1.5) : S.time;
  }
  const planes = S.planes;
  for (let i = planes.length - 1; i >= 0; i--) {
    const p = planes[i];
    if (!p.remote || p.human || !p.alive || p.gone || p.fRound === round) continue;
    const n = p.net;
    if (n && t - n.seen <= 1000) continue;
    if (!n) target(p).seen = t;
    else gone(p);
  }
}

// A remote computer jet the lead stopped listing: out of the fight and out of the list.
function gone(p) {
  p.alive = false;
  p.gone = true;
  p.gt = 0;
  hide(p, true);
  drop(p);
}

let replayed = -1;

// The lead's wave state [wave, lull, cleared, difficulty].
export function wave(w) {
  if (!Array.isArray(w) || w.length < 4) return;
  for (let i = 0; i < 4; i++) if (!fin(w[i])) return;
  const n = w[0], lull = w[1];
  if (!Number.isInteger(n) || n < 1 || n > 999 || lull < 0 || lull > 3600) return;
  if (n > S.wave) {
    S.wave = n;
    S.cleared = 0;
    call('Overlord', "New group inbound.|Fight's on.", PRI);
    if (n === 1) S.tipT = 9;
  }
  S.lull = lull;
  if (w[2] === 1 && !(S.cleared > 0)) S.cleared = 0.01;
  if (S.cleared > 5.3 && replayed !== S.wave && S.mode === 'play' && rec.clips.length > 0) {
    replayed = S.wave;
    startReplay();
  }
  S.diff = clamp(Math.round(w[3]), 0, 2);
}

// The lead's mission is over: here too.
export function over() {
  if (S.mode === 'over') return;
  net.phase = 'over';
  end();
}
