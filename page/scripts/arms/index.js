// The weapon registry. Every weapon is one definition module; adding one means writing
// its module, importing it here and appending it at the END of ARMS: a squad friend
// names a weapon by its place in the list, so entries are never reordered. The
// definitions are checked as the module loads, so nothing fits a faulty weapon; the
// plug-in `arms` carries racks over the squad link.
import { Vector3 } from 'three';
import { plug } from '../core/plug.js';
import { S, TEST, net } from '../core/state.js';
import { hostPeer } from '../net/room.js';
import { clamp, near } from '../core/math.js';
import { auth } from '../sim/plane.js';
import { check, KINDS, TAGS } from './check.js';
import { from, by } from './table.js';
import { Rack, railShow, sigOf } from './rack.js';
import { shiftMunitions } from './sim.js';
import { stun } from './warhead.js';
import { warm } from './kit.js';
import { drawBeams, clearBeams, shiftBeams, clearSparks, shiftSparks, drawSparks } from './look.js';

import cannon from './cannon.js';
import heat from './heat.js';
import flares from './flares.js';
import hammer from './hammer.js';
import hornet from './hornet.js';
import longshot from './longshot.js';
import whiplash from './whiplash.js';
import hail from './hail.js';
import icicle from './icicle.js';
import thunder from './thunder.js';
import keystone from './keystone.js';
import sledge from './sledge.js';
import scatter, { bomblet } from './scatter.js';
import blackout from './blackout.js';
import sunlance from './sunlance.js';
import skewer from './skewer.js';
import lurker from './lurker.js';
import hound from './hound.js';
import whiteout from './whiteout.js';
import chaff, { mixed } from './chaff.js';
import tagalong from './tagalong.js';

export { check, KINDS, TAGS, from, by, drawSparks };

// The wire order: the place is the weapon's index in squad messages.
export const ARMS = [
  cannon, heat, flares, hammer, hornet, longshot, whiplash, hail, icicle, thunder, keystone, sledge, scatter,
  bomblet, blackout, sunlance, skewer, lurker, hound, whiteout, chaff, mixed, tagalong,
];

// Checked once, as the registry loads: a faulty definition keeps its place but is
// marked, so it is never returned by `arm` and never fitted. When the module graph is
// entered through a weapon module, the tables the check reads are still loading at
// this point: then the check runs as soon as the graph has loaded, and in any case
// before the first lookup or fit.
export const faults = [];
let checked = false;
function validate() {
  if (checked) return;
  const found = ARMS.map((a) => check(a, ARMS));
  checked = true;
  found.forEach((m, i) => {
    if (!m) return;
    const a = ARMS[i];
    if (a && typeof a === 'object') a.bad = true;
    faults.push(m);
    console.error(m);
  });
  // With the test flag a faulty definition stops the page.
  if (TEST && faults.length) throw new Error(faults.join('\n'));
}
try {
  validate();
} catch (err) {
  if (!(err instanceof ReferenceError) || checked) throw err;
  queueMicrotask(validate);
}

const own = Object.prototype.hasOwnProperty;
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const index = new Map();
ARMS.forEach((a, i) => { if (isRecord(a) && !index.has(a.id)) index.set(a.id, i); });

// A definition by id or by place. Unknown or faulty: by id the cannon, by number the
// heat seeker; and should either of those be faulty, the first sound one of the list.
export function arm(id) {
  if (!checked) validate();
  const a = typeof id === 'number' ? (Number.isInteger(id) ? ARMS[id] : undefined)
    : typeof id === 'string' && index.has(id) ? ARMS[index.get(id)] : undefined;
  if (a && !a.bad) return a;
  const d = ARMS[typeof id === 'number' ? 1 : 0];
  if (d && !d.bad) return d;
  return ARMS.find((x) => isRecord(x) && !x.bad) || d;
}

export function armIndex(a) { return ARMS.indexOf(a); }

// Station ids of a plane's built model, in the order of its aircraft's station list.
function stationIds(p) {
  const J = p && p.J, st = J && J.stations;
  if (!st || typeof st !== 'object') return [];
  const has = Array.isArray(st) ? (id) => st.some((s) => s && s.id === id) : (id) => own.call(st, id);
  const list = p.craft && Array.isArray(p.craft.stations) ? p.craft.stations : [];
  const out = [];
  for (const s of list) if (s && typeof s.id === 'string' && has(s.id) && !out.includes(s.id)) out.push(s.id);
  return out;
}

// Cannon, flares, and the heat seeker on every other station (an enemy's first two only).
export function usual(p) {
  const L = { gun: 'cannon' };
  let n = 0;
  for (const id of stationIds(p)) {
    if (id === 'gun' || id === 'decoy') continue;
    if (p.foe && n >= 2) break;
    L[id] = 'heat';
    n++;
  }
  L.decoy = 'flares';
  return L;
}

const stationOf = (p, id) => {
  const list = p && p.craft && Array.isArray(p.craft.stations) ? p.craft.stations : [];
  return list.find((s) => s && s.id === id) || null;
};

// The entries of a loadout that may hang on plane p, in the record's order.
export function filter(p, loadout, anyway = false) {
  if (!checked) validate();
  const out = {};
  if (!isRecord(loadout)) return out;
  for (const sid of Object.keys(loadout)) {
    const wid = loadout[sid];
    if (!wid) continue;
    const i = typeof wid === 'string' ? index.get(wid) : undefined;
    const a = i === undefined ? null : ARMS[i];
    if (!a || a.bad || (!anyway && !(Array.isArray(a.tags) && a.tags.length))) {
      if (TEST) console.warn(`fit: no weapon called "${String(wid)}" (station ${sid})`);
      continue;
    }
    const st = stationOf(p, sid);
    if (!anyway && st && Array.isArray(st.fits) && !st.fits.some((t) => a.tags.includes(t))) {
      if (TEST) console.warn(`fit: ${a.id} is [${a.tags.join(',')}] but station ${sid} takes [${st.fits.join(',')}]`);
      continue;
    }
    out[sid] = a.id;
  }
  return out;
}

const hasEntries = (L) => isRecord(L) && Object.keys(L).length > 0;

// Hangs a loadout on plane p as a new rack (the usual one when the record is empty).
export function fit(p, loadout, anyway = false) {
  if (!p) return null;
  if (p.arms && typeof p.arms.dispose === 'function') p.arms.dispose();
  const J = p.J;
  if (J && Array.isArray(J.rails)) {
    for (const r of J.rails) if (r && r.parent) r.parent.remove(r);
    J.rails.length = 0;
  }
  const load = hasEntries(loadout) ? filter(p, loadout, anyway) : filter(p, usual(p), anyway);
  const rack = new Rack(p, load);
  p.arms = rack;
  accessors(p);
  return rack;
}

// Plane accessors over its current rack: stores left in the guided group, gun rounds,
// and the decoys the button would throw. Each can be assigned (up to the group's full
// count); a value that is not a finite number is ignored.
const ACCESS = {
  msl: (r) => r.guided,
  ammo: (r) => r.gun,
  flr: (r) => r.decoy,
};
const getters = {};
for (const k of Object.keys(ACCESS)) {
  getters[k] = {
    get() { const g = this.arms ? ACCESS[k](this.arms) : null; return g ? g.left : 0; },
    set(v) {
      if (!fin(v) || !this.arms) return;
      const g = ACCESS[k](this.arms);
      if (g) g.left = Math.min(v, g.max);
    },
  };
}
function accessors(p) {
  for (const k of Object.keys(getters)) {
    const d = Object.getOwnPropertyDescriptor(p, k);
    if (d && d.get === getters[k].get) continue;
    Object.defineProperty(p, k, { get: getters[k].get, set: getters[k].set, configurable: true, enumerable: true });
  }
}

// The signature a plane of this aircraft and side carries unless told otherwise.
const usualSigs = new Map();
export function usualSig(p) {
  const key = (p.craft && p.craft.id) + (p.foe ? '/foe' : '/us');
  let s = usualSigs.get(key);
  if (s === undefined) {
    const L = p.craft && hasEntries(p.craft.loadout) ? p.craft.loadout : usual(p);
    s = sigOf(filter(p, L));
    usualSigs.set(key, s);
  }
  return s;
}

// Friends' planes whose loadout could not be reproduced here: plane id -> the model tried.
const unmatched = new Map();

const MAX_SIG = 260;
const _a = new Vector3();
const _b = new Vector3();
const MAX_ENTRIES = 20;

function planeById(id) {
  for (const p of S.planes) if (p && p.id === id) return p;
  return null;
}

// The loadout a friend's signature stands for, on plane p's model.
function loadOf(p, sig) {
  const L = Object.create(null);
  const parts = sig.split(',', MAX_ENTRIES);
  const J = p.J, st = J && J.stations;
  for (const e of parts) {
    const c = e.indexOf(':');
    if (c < 1) continue;
    const sid = e.slice(0, c), ix = e.slice(c + 1);
    const known = sid === 'gun' || sid === 'decoy' ||
      (st && (Array.isArray(st) ? st.some((s) => s && s.id === sid) : own.call(st, sid)));
    if (!known) continue;
    L[sid] = ix === '' ? null : arm(/^\d{1,4}$/.test(ix) ? Number(ix) : -1).id;
  }
  return L;
}

// Dresses a friend's plane with its signature and, when given, its whole rack state.
function dress(p, sig, state) {
  if (!p || !p.arms || !p.remote || typeof sig !== 'string' || sig.length > MAX_SIG) return;
  if (p.arms.sig() !== sig && unmatched.get(p.id) !== p.J) {
    fit(p, loadOf(p, sig));
    if (p.arms.sig() !== sig) unmatched.set(p.id, p.J);
  }
  if (state) p.arms.hear(state);
}

// The peer id of the flight lead, the one friend whose AI jets these are; null when
// the link knows none or it is this page. A record so tests can name a lead.
export const link = {
  lead() {
    const c = hostPeer();
    return c && !c.sameTab && typeof c.peer === 'string' ? c.peer : null;
  },
};

const flagOf = (v) => (Number.isInteger(v) && v >= 0 && v <= 2 ? v : 0);

// The squad form of one AI plane this page flies, or undefined when there is nothing to say.
function aiForm(p) {
  const r = p.arms;
  if (!r || typeof r.flag !== 'function') return undefined;
  const flag = r.flag(), sig = r.sig();
  if (sig !== usualSig(p)) return [sig, flag];
  return flag ? flag : undefined;
}

export const armsFeature = plug({
  id: 'arms',

  init() {
    for (const a of ARMS) {
      if (isRecord(a) && a.bad) continue; // reported as the registry loaded
      let m = check(a, ARMS);
      if (!m) {
        try { warm(a); } catch (err) { m = `${a.id}: model(k) failed: ${err && err.message}`; }
      }
      if (!m) continue;
      if (isRecord(a)) a.bad = true;
      console.error(m);
      // A test run fails loudly, while the loop still reaches every definition.
      if (TEST) setTimeout(() => { throw new Error(m); }, 0);
    }
  },

  reset() {
    clearBeams();
    clearSparks();
    unmatched.clear();
    S.beamT = 0;
  },

  step(dt) {
    const me = S.me;
    const r = me && me.arms;
    if (!r || typeof r.rearm !== 'function') return;
    const svc = me.svc;
    if (me.gs === 'serv' && svc && fin(svc.t) && fin(svc.T) && svc.T > 0) r.rearm(clamp(svc.t / svc.T, 0, 1));
    else if (r.snap) r.snap = null; // service over, finished or cut short: the next one starts afresh
  },

  frame(dt) {
    drawBeams(S.mode === 'pause' && !net.on ? 0 : dt);
    const c = S.cam && S.cam.position;
    for (const p of S.planes) {
      if (!p || p.gone || p.away || !p.arms || typeof p.arms.sync !== 'function') continue;
      p.arms.sync(!!c && p.pos && p.pos.distanceToSquared(c) < 4.8e6);
    }
  },

  shift(x, z) {
    shiftBeams(x, z);
    shiftSparks(x, z);
    shiftMunitions(x, z);
    for (const p of S.planes) {
      const r = p && p.arms;
      if (!r || typeof r.all !== 'function') continue;
      for (const g of r.all()) if (g.lit) { g.lit.x -= x; g.lit.z -= z; }
    }
  },

  state() {
    const me = S.me;
    if (!me || !me.arms || typeof me.arms.state !== 'function') return null;
    const out = { m: me.arms.state() };
    if (net.on && auth()) {
      let f = null;
      for (const p of S.planes) {
        if (!p || p.human || p.remote || p.gone || !p.alive) continue;
        const v = aiForm(p);
        if (v === undefined) continue;
        if (!f) f = {};
        f[p.id] = v;
      }
      if (f) out.f = f;
    }
    return out;
  },

  hear(peer, data) {
    if (!isRecord(data)) return;
    if (Array.isArray(data.m)) dress(planeById(peer), data.m[0], data.m);
    // Only the lead speaks for the AI jets it flies.
    if (isRecord(data.f) && peer !== null && peer === link.lead()) {
      const F = data.f;
      for (const p of S.planes) {
        if (!p || !p.remote || p.human) continue;
        const e = p.id !== undefined && own.call(F, p.id) ? F[p.id] : undefined;
        if (Array.isArray(e) && typeof e[0] === 'string') dress(p, e[0], null);
        if (p.arms) p.arms.far = flagOf(Array.isArray(e) ? e[1] : e);
      }
    }
  },

  msg(peer, name, ...args) {
    if (name === 'rail') {
      if (args.length !== 7 || !args.every((v) => fin(v) && Math.abs(v) <= 1e6)) return;
      const a = arm(args[0]);
      if (!isRecord(a.beam)) return;
      const me = S.me && S.me.pos;
      const px = me ? me.x : 0, pz = me ? me.z : 0;
      _a.set(near(args[1], px), clamp(args[2], -500, 20000), near(args[3], pz));
      _b.set(near(args[4], px), clamp(args[5], -500, 20000), near(args[6], pz));
      railShow(a, _a, _b, planeById(peer) || { id: peer }, false);
    } else if (name === 'emp') {
      const t = args[1];
      if (!fin(t) || t <= 0) return;
      const p = planeById(args[0]);
      if (!p || p.remote) return;
      stun(p, Math.min(t, 8), planeById(peer));
    }
  },
});
