// Squad presence link: the page's whole view of a squad over the room service of
// `window.claude` (the host page in a browser, the desktop bridge in the app). Every pilot
// shares one presence object, re-sent often and replaced whole; one-off happenings ride in it
// as numbered events; the stamps `h` in the presences decide the one flight lead.
import { random } from '../core/math.js';

export const net = {
  ready: false, state: 'wait', on: false, host: false, id: null, code: '', name: 'Pilot',
  skin: 'grey', phase: 'lobby', peers: [], app: false,
};

const LETTERS = 'ABCDEFGHJKLMNPRSTUVWXYZ';
const PACE = 36;
const EVENT_AGE = 1500;
const EVENT_MAX = 22;
const EVENT_SHORT = 8;
const PRESENCE_LONG = 3700;
const CLAIM_WAIT = 1800;
// A stamp first seen after this page's first delivery counts as no older than this.
const STAMP_SLACK = 5000;
const SQUAD = 4;
const VOICE_MAX = 12;
const LOBBY_MAX = 256;

let svc = null;
let sq = null;
let vc = null;
let lastSend = -Infinity;
let counter = 0;
// Own events waiting to be sent: [number, type, ...arguments, queued at].
const waiting = [];
const seen = new Map();
let cb = {};
let claimAt = 0;
// Bumped by every join and leave, so an answer that arrives late knows it is stale.
let gen = 0;
let hidden = false;
let delivered = false;
// Other members admitted to the squad, in order of arrival; at most three besides this machine.
const members = new Set();
// Lead stamps as counted here: peer -> { h as sent, counted }.
const stamps = new Map();

const mono = () => performance.now();
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isStamp = (h) => typeof h === 'number' && Number.isFinite(h) && h > 0;

function fire(name, a, b, c) {
  const f = cb[name];
  if (typeof f !== 'function') return;
  try {
    f(a, b, c);
  } catch (e) {
    console.error(e);
  }
}

function say(ch, o) {
  if (!ch) return Promise.resolve();
  try {
    return Promise.resolve(ch.presence(o)).catch(() => {});
  } catch (e) {
    return Promise.resolve();
  }
}

export function long() { return net.app ? 6 : 4; }

export function clean(s, n = 14) {
  const t = String(s ?? '').replace(/[^\p{L}\p{N} _.\-]/gu, '').trim().slice(0, n);
  return t || 'Pilot';
}

export async function initNet(callbacks) {
  cb = isObj(callbacks) ? callbacks : {};
  const host = globalThis.claude;
  net.app = !!(host && host.app === true);
  if (!host || typeof host.use !== 'function') {
    net.state = 'off';
    fire('lobby');
    return;
  }
  let s = null;
  try {
    s = await host.use('room');
  } catch (e) {
    s = null;
  }
  svc = s && typeof s.join === 'function' ? s : null;
  net.ready = !!svc;
  net.state = svc ? 'ok' : 'off';
  if (svc) {
    const mine = svc;
    try {
      mine.onPeers(() => fire('lobby'), () => {
        if (svc !== mine) return;
        svc = null;
        net.state = 'off';
        net.ready = false;
        (net.on ? leave() : Promise.resolve()).then(() => fire('lobby'));
      });
    } catch (e) {
      // A lobby that cannot be watched still joins by code.
    }
  }
  fire('lobby');
}

export function squads() {
  if (!svc) return [];
  let cards;
  try {
    cards = svc.peers();
  } catch (e) {
    return [];
  }
  if (!Array.isArray(cards)) return [];
  const out = [];
  const at = new Map();
  const n = Math.min(cards.length, LOBBY_MAX);
  for (let i = 0; i < n; i++) {
    const c = cards[i];
    if (!isObj(c) || c.sameTab || !isObj(c.presence)) continue;
    const code = c.presence.sq;
    if (typeof code !== 'string' || !/^[A-Z]{4,6}$/.test(code)) continue;
    let e = at.get(code);
    if (!e) {
      e = { code, n: 0, who: [] };
      at.set(code, e);
      out.push(e);
    }
    e.n++;
    e.who.push(clean(c.presence.n));
  }
  return out;
}

export async function join(code, host) {
  const c = String(code ?? '').toUpperCase().replace(/[^A-Z]/g, '');
  if (c.length !== long()) throw new Error(`A squad code is ${net.app ? 'six' : 'four'} letters.`);
  if (!svc) throw new Error('Multiplayer is not available here.');
  if (!host && squads().some((s) => s.code === c && s.n >= SQUAD)) throw new Error('That squad is full.');
  const g = ++gen;
  await quit();
  if (g !== gen) return false;
  const s = svc;
  const name = 'sk-' + c.toLowerCase();
  const ch = await s.join(name, !!host);
  if (g !== gen) {
    // Left, or joined elsewhere, while this room was opening.
    try {
      await ch.leave();
    } catch (e) {
      // The room is gone either way.
    }
    return false;
  }
  sq = ch;
  net.on = true;
  net.code = c;
  net.host = !!host;
  net.phase = 'lobby';
  net.peers = [];
  net.id = null;
  waiting.length = 0;
  seen.clear();
  members.clear();
  stamps.clear();
  delivered = false;
  claimAt = 0;
  lastSend = -Infinity;
  await say(ch, {
    n: net.name, k: net.skin, h: host ? Date.now() : null, ph: 'lobby', a: 1, s: null, f: null, w: null, m: null, e: [],
  });
  if (g !== gen) return false;
  say(s, { sq: c, n: net.name });
  openVoice(s, name + '-v', !!host, g);
  try {
    ch.onPeers((change) => { if (g === gen) onSquad(change); }, () => {
      if (g !== gen) return;
      leave().then(() => fire('dropped'));
    });
  } catch (e) {
    await leave();
    throw e;
  }
  return true;
}

function openVoice(s, name, host, g) {
  let p;
  try {
    p = Promise.resolve(s.join(name, host));
  } catch (e) {
    return;
  }
  p.then((ch) => {
    if (g !== gen) {
      Promise.resolve(ch.leave()).catch(() => {});
      return;
    }
    vc = ch;
    ch.onPeers((change) => {
      if (vc !== ch || !isObj(change)) return;
      heardVoice(change.joined);
      heardVoice(change.updated);
    }, () => { if (vc === ch) vc = null; });
  }).catch(() => {});
}

function heardVoice(cards) {
  if (!Array.isArray(cards)) return;
  const n = Math.min(cards.length, SQUAD * 2);
  for (let i = 0; i < n; i++) {
    const c = cards[i];
    if (!isObj(c) || c.sameTab || typeof c.peer !== 'string' || !isObj(c.presence)) continue;
    const v = c.presence.v;
    if (!Array.isArray(v)) continue;
    fire('voice', c.peer, v.length > VOICE_MAX ? v.slice(v.length - VOICE_MAX) : v);
  }
}

function isCard(c) {
  return isObj(c) && typeof c.peer === 'string' && c.peer.length > 0 && isObj(c.presence);
}

// The squad's cards as kept here: this machine's own, then at most three other pilots in
// order of arrival (later ones wait for a seat), and a few agents. Members no longer listed
// are moved to `departed`.
const departed = [];
function keep(cards) {
  const out = [];
  let agents = 0;
  const n = Array.isArray(cards) ? Math.min(cards.length, LOBBY_MAX) : 0;
  const here = new Set();
  for (let i = 0; i < n; i++) if (isCard(cards[i])) here.add(cards[i].peer);
  departed.length = 0;
  for (const p of members) {
    if (here.has(p)) continue;
    members.delete(p);
    departed.push(p);
  }
  for (let i = 0; i < n; i++) {
    const c = cards[i];
    if (!isCard(c)) continue;
    if (c.sameTab) out.push(c);
    else if (c.kind === 'agent') {
      if (agents < SQUAD) {
        agents++;
        out.push(c);
      }
    } else if (members.has(c.peer) || members.size < SQUAD - 1) {
      members.add(c.peer);
      out.push(c);
    }
  }
  return out;
}

function onSquad(change) {
  if (!isObj(change)) return;
  const cards = keep(change.peers);
  net.peers = cards;
  const kept = new Set();
  const at = Date.now();
  for (let i = 0; i < cards.length; i++) {
    const c = cards[i];
    kept.add(c.peer);
    if (c.sameTab) net.id = c.peer;
    count(c, at);
  }
  for (const p of stamps.keys()) if (!kept.has(p)) stamps.delete(p);
  delivered = true;
  for (const list of [change.joined, change.updated]) {
    if (!Array.isArray(list)) continue;
    const n = Math.min(list.length, LOBBY_MAX);
    for (let i = 0; i < n; i++) {
      const c = list[i];
      if (isCard(c) && !c.sameTab && kept.has(c.peer)) hear(c);
    }
  }
  // Only members this page admitted can leave it; a left card for anybody else means nothing.
  for (let i = 0; i < departed.length; i++) {
    seen.delete(departed[i]);
    fire('left', departed[i]);
  }
  departed.length = 0;
  fire('lobby');
}

// Lead stamps: what a page sees on its first delivery stands as sent; a stamp that appears or
// changes later counts as no earlier than a little before it was seen, so that nobody takes
// the lead by claiming a stamp from the past. An honest claim is about now, so keeps its order.
function count(c, at) {
  const h = c.presence.h;
  if (!isStamp(h)) {
    stamps.delete(c.peer);
    return;
  }
  const was = stamps.get(c.peer);
  if (was && was.h === h) return;
  stamps.set(c.peer, { h, counted: delivered ? Math.max(h, at - STAMP_SLACK) : h });
}

function hear(c) {
  const peer = c.peer;
  const p = c.presence;
  const e = p.e;
  if (Array.isArray(e)) {
    const l = seen.get(peer);
    let m = l === undefined ? -1 : l;
    // Honest members send at most the newest 22; older entries of a longer list are ignored.
    for (let i = Math.max(0, e.length - EVENT_MAX); i < e.length; i++) {
      const x = e[i];
      if (!Array.isArray(x) || typeof x[0] !== 'number' || !Number.isFinite(x[0]) || x[0] <= m) continue;
      if (typeof x[1] !== 'string') continue;
      m = x[0];
      // Stored before the callback runs, so a throw cannot make the event run again.
      seen.set(peer, m);
      if (l !== undefined) fire('event', peer, x[1], x.slice(2));
    }
    seen.set(peer, m);
  }
  fire('state', peer, p);
}

export function leave() {
  gen++;
  return quit();
}

// Leaves the squad without taking a new turn, so that a join can leave the old squad first.
async function quit() {
  const ch = sq;
  const v = vc;
  sq = null;
  vc = null;
  if (v) {
    try {
      Promise.resolve(v.leave()).catch(() => {});
    } catch (e) {
      // Gone already.
    }
  }
  const was = net.on;
  net.on = false;
  net.host = false;
  net.peers = [];
  net.code = '';
  claimAt = 0;
  members.clear();
  stamps.clear();
  if (was && svc) say(svc, { sq: null });
  if (ch) {
    try {
      await ch.leave();
    } catch (e) {
      // Leaving a room that already ended.
    }
  }
  if (was || ch) fire('lobby');
}

export function create() {
  let c = '';
  for (let i = long(); i > 0; i--) c += LETTERS[Math.min(LETTERS.length - 1, Math.floor(random() * LETTERS.length))];
  return join(c, true);
}

export function ev(type, ...args) {
  if (!net.on) return;
  waiting.push([++counter, type, ...args, mono()]);
  // Hidden pages run no tick, so the queue keeps its own bound.
  if (waiting.length > EVENT_MAX) drop(waiting.length - EVENT_MAX);
}

function drop(k) {
  if (k <= 0) return;
  const n = waiting.length;
  for (let i = k; i < n; i++) waiting[i - k] = waiting[i];
  waiting.length = n - k;
}

function isPilot(c) {
  return c.kind !== 'agent' && c.presence.a === 1;
}

export function pilots() {
  return net.peers.filter(isPilot);
}

export function hostPeer() {
  let best = null;
  let bh = 0;
  const ps = net.peers;
  for (let i = 0; i < ps.length; i++) {
    const c = ps[i];
    if (!isPilot(c)) continue;
    const s = stamps.get(c.peer);
    if (!s) continue;
    if (!best || s.counted < bh || (s.counted === bh && c.peer < best.peer)) {
      best = c;
      bh = s.counted;
    }
  }
  return best;
}

// Own place among the active pilots in id order, or -1 when this machine is not one of them.
function rank() {
  const ps = net.peers;
  let me = null;
  for (let i = 0; i < ps.length; i++) if (ps[i].sameTab) me = ps[i];
  if (!me || !isPilot(me)) return -1;
  let r = 0;
  for (let i = 0; i < ps.length; i++) if (ps[i] !== me && isPilot(ps[i]) && ps[i].peer < me.peer) r++;
  return r;
}

function visible() {
  const d = globalThis.document;
  return !hidden && !(d && d.hidden === true);
}

export function tick(st) {
  if (!net.on || !sq) return;
  const t = mono();
  let old = 0;
  while (old < waiting.length && t - waiting[old][waiting[old].length - 1] > EVENT_AGE) old++;
  drop(Math.max(old, waiting.length - EVENT_MAX));
  const hp = hostPeer();
  if (net.host && hp && !hp.sameTab) {
    net.host = false;
    say(sq, { h: null, f: null, w: null });
    fire('role', false);
  }
  if (!net.host && !hp && net.peers.length > 0 && visible()) {
    if (claimAt === 0) claimAt = t;
    const r = rank();
    // The n-th pilot in id order waits n turns, so one that never claims holds nobody up.
    if (r >= 0 && t - claimAt > CLAIM_WAIT * (r + 1)) {
      net.host = true;
      claimAt = 0;
      say(sq, { h: Date.now() });
      fire('role', true);
    }
  } else {
    claimAt = 0;
  }
  if (t - lastSend < PACE) return;
  lastSend = t;
  const o = { n: net.name, k: net.skin, ph: net.phase, a: 1 };
  if (isObj(st)) Object.assign(o, st);
  const e = new Array(waiting.length);
  for (let i = 0; i < waiting.length; i++) e[i] = waiting[i].slice(0, -1);
  o.e = e;
  if (!net.host) {
    o.f = null;
    o.w = null;
    o.g = null;
  }
  let text;
  try {
    text = JSON.stringify(o);
  } catch (err) {
    return;
  }
  if (text.length > PRESENCE_LONG && e.length > EVENT_SHORT) o.e = e.slice(e.length - EVENT_SHORT);
  say(sq, o);
}

export function voice(packets) {
  if (vc) say(vc, { v: packets });
}

export function away(h) {
  hidden = !!h;
  if (!net.on || !sq) return;
  if (hidden) {
    net.host = false;
    say(sq, { a: 0, h: null, f: null, w: null });
  } else {
    say(sq, { a: 1 });
  }
}
