// Small pieces the set-piece missions share: the kill a prop gives the player, the
// order in which a page places its own jets, the HUD's lines and marks from reused
// records, and a checked number from a peer.
import { S, net, store } from '../core/state.js';
import { pilots } from '../net/room.js';

export const PRI = Object.freeze({ pri: 1 });

export const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// A shot-down prop counts as the player's kill when the player did it (props make no
// credit call of their own: the mission says what fell).
export function scored(from) {
  if (!from || from !== S.me) return false;
  S.kills++;
  if (S.kills > S.best) { S.best = S.kills; store.set('best', S.best); }
  return true;
}

// This page's own jets with their places in the flight: the humans first, in peer id
// order (every page counts alike), then this page's AI wingmen by id.
export function ownJets() {
  const out = [];
  const me = S.me;
  let humans = 1, mine = 0;
  if (net.on) {
    const ids = pilots().map((c) => c.peer).filter((p) => typeof p === 'string').sort();
    humans = Math.max(1, ids.length);
    mine = Math.max(0, ids.indexOf(net.id));
  }
  if (me) out.push([me, mine]);
  const wing = S.planes.filter((p) => p && p.aiAlly && !p.remote && p.alive).sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  for (let i = 0; i < wing.length; i++) out.push([wing[i], humans + i]);
  return out;
}

// A HUD line made again only when its inputs change, so a frame makes no text.
export class Line {
  constructor(make) {
    this.make = make;
    this.a = NaN;
    this.b = NaN;
    this.s = '';
    this.pair = ['', ''];
  }

  // The [text, colour] pair for inputs a and b.
  of(a, b, colour) {
    if (a !== this.a || b !== this.b) { this.a = a; this.b = b; this.s = this.make(a, b); }
    this.pair[0] = this.s;
    this.pair[1] = colour;
    return this.pair;
  }
}

// Puts the mission's lines at the top of the HUD's timers, in the order given.
export function topLine(h, at, pair) {
  const t = h && h.timers;
  if (!Array.isArray(t)) return;
  const i0 = at < t.length ? at : t.length;
  t.push(pair);
  for (let i = t.length - 1; i > i0; i--) t[i] = t[i - 1];
  t[i0] = pair;
}

// A reused HUD mark over a point.
export function mark() {
  return { p: null, n: '', c: 'red', arrow: false, d: 0, s: null };
}
