// Plug-in registry. Every optional behaviour is one Feature record; the rest of the
// game runs its hooks with `each`, announces with `emit` and asks with `ask`.
// The fixed order below is the order of every hook, handler and answer.
import { ev } from '../net/room.js';

// Registration order. A feature takes its place here whatever order the module graph
// happens to evaluate in, so a new import somewhere cannot reorder the answers.
export const ORDER = Object.freeze([
  'avalanche', 'lights', 'moves', 'afterfire', 'air', 'sky', 'take', 'last', 'versus',
  'mission', 'journal', 'film', 'range', 'arms', 'claim', 'orders', 'chatter', 'rival',
  'rescue', 'wingmen', 'turntable',
]);

export const HOOKS = Object.freeze(['init', 'reset', 'step', 'pilot', 'frame', 'lights', 'hud',
  'shift', 'state', 'hear', 'msg']);

// A squad message longer than this is not one of ours; never spread it into a call.
export const MAX_ARGS = 32;

export const features = [];

const rankOf = new Map(ORDER.map((id, i) => [id, i]));
const byId = new Map();             // id -> first feature with that id
const hooks = Object.create(null);  // hook -> guarded functions, in order
const events = Object.create(null); // event -> handlers, plain ones first
const asks = Object.create(null);   // question -> guarded answers, in order
const hookRanks = Object.create(null);
const eventRanks = Object.create(null);
const askRanks = Object.create(null);
let seq = 0;
const placeOf = new WeakMap(); // feature -> its place: rank, then call order

function rank(f) {
  const r = rankOf.get(f.id);
  return r === undefined ? ORDER.length : r;
}

// Inserts fn into list after every entry of the same or lower rank (stable).
function place(table, ranks, name, r, fn) {
  const list = table[name] || (table[name] = []);
  const rs = ranks[name] || (ranks[name] = []);
  let i = rs.length;
  while (i > 0 && rs[i - 1] > r) i--;
  list.splice(i, 0, fn);
  rs.splice(i, 0, r);
}

function fail(f, name, err) {
  f.errors = (f.errors || 0) + 1;
  if (f.errors < 4) console.error(`feature "${f.id}" failed in ${name}:`, err);
  if (f.errors > 20) f.off = true;
}

function guard(f, name, fn) {
  return function guarded() {
    if (f.off) return undefined;
    try {
      return fn.apply(f, arguments);
    } catch (err) {
      fail(f, name, err);
      return undefined;
    }
  };
}

export function plug(f) {
  if (features.includes(f)) return f;
  const r = rank(f);
  const at = r + (seq++) / 1e9;  // keeps features of one rank in call order
  let i = features.length;
  while (i > 0 && placeOf.get(features[i - 1]) > at) i--;
  placeOf.set(f, at);
  features.splice(i, 0, f);
  if (!byId.has(f.id) || placeOf.get(byId.get(f.id)) > at) byId.set(f.id, f);
  if (f.on) for (const name of Object.keys(f.on)) {
    if (typeof f.on[name] === 'function') place(events, eventRanks, name, at, guard(f, 'on.' + name, f.on[name]));
  }
  if (f.ask) for (const name of Object.keys(f.ask)) {
    if (typeof f.ask[name] === 'function') place(asks, askRanks, name, at, guard(f, 'ask.' + name, f.ask[name]));
  }
  f.run = {};
  for (const h of HOOKS) {
    if (typeof f[h] !== 'function') continue;
    f.run[h] = guard(f, h, f[h]);
    place(hooks, hookRanks, h, at, f.run[h]);
  }
  return f;
}

// Plain subscriptions are unguarded and run before the plug-ins' handlers of the same
// event, in subscription order (the lights' flash before the air's shock wave, the
// bays opening before the rival hears of a launch).
let plainSeq = 0;
export function on(name, fn) {
  place(events, eventRanks, name, -1 + (plainSeq++) / 1e9, fn);
}

// Calls without building argument lists, so the hot paths allocate nothing. Hooks,
// events and questions take at most five arguments; more go through a copied list.
function call(g, n, a, b, c, d, e) {
  switch (n) {
    case 0: return g();
    case 1: return g(a);
    case 2: return g(a, b);
    case 3: return g(a, b, c);
    case 4: return g(a, b, c, d);
    default: return g(a, b, c, d, e);
  }
}

// Runs every function of a list; `rest` holds the arguments when there are more than five.
function all(list, n, rest, a, b, c, d, e) {
  if (list === undefined) return;
  if (rest !== null) {
    for (let i = 0; i < list.length; i++) list[i].apply(null, rest);
    return;
  }
  for (let i = 0; i < list.length; i++) call(list[i], n, a, b, c, d, e);
}

export function each(hook, a, b, c, d, e) {
  const n = arguments.length - 1;
  all(hooks[hook], n, n > 5 ? Array.prototype.slice.call(arguments, 1) : null, a, b, c, d, e);
}

export function emit(name, a, b, c, d, e) {
  const n = arguments.length - 1;
  all(events[name], n, n > 5 ? Array.prototype.slice.call(arguments, 1) : null, a, b, c, d, e);
}

export function ask(name, a, b, c, d, e) {
  const list = asks[name];
  if (list === undefined) return undefined;
  const n = arguments.length - 1;
  const rest = n > 5 ? Array.prototype.slice.call(arguments, 1) : null;
  for (let i = 0; i < list.length; i++) {
    const r = rest === null ? call(list[i], n, a, b, c, d, e) : list[i].apply(null, rest);
    if (r !== undefined) return r;
  }
  return undefined;
}

export function tell(id, ...args) {
  ev('x', id, ...args);
}

export function packAll() {
  const out = {};
  for (const f of features) {
    if (!f.run.state) continue;
    const v = f.run.state();
    if (v !== undefined && v !== null) out[f.id] = v;
  }
  return out;
}

const own = Object.prototype.hasOwnProperty;

export function hearAll(peer, o) {
  if (o === null || typeof o !== 'object' || Array.isArray(o)) return;
  for (const f of features) {
    if (!f.run.hear) continue;
    f.run.hear(peer, own.call(o, f.id) ? o[f.id] : undefined);
  }
}

export function deliver(peer, id, args) {
  if (typeof id !== 'string') return;
  const f = byId.get(id);
  if (f === undefined || !f.run.msg) return;
  // A malformed envelope is dropped here, so it never counts against the plug-in.
  if (!Array.isArray(args) || args.length > MAX_ARGS) return;
  f.run.msg(peer, ...args);
}
