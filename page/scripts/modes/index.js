// Mission registry, in menu order, and the `mission` plug-in: the mission in play gets
// a plug-in's hooks, and the flight lead's shootable things and mission state reach
// the rest of the squad.
import { S, net } from '../core/state.js';
import { plug } from '../core/plug.js';
import { clamp } from '../core/math.js';
import { auth } from '../sim/plane.js';
import { hostPeer } from '../net/room.js';
import { links } from './session.js';
import last from './last.js';
import take from './take.js';
import waves from './waves.js';
import canyon from './canyon.js';
import escort from './escort.js';
import defend from './defend.js';
import carrier from './carrier.js';
import versus, { GOAL } from './versus.js';

export { GOAL };

export const modes = Object.freeze([last, take, waves, canyon, escort, defend, carrier, versus]);

// The record with exactly that id, else the waves (a peer's id is any text at all).
// With `squad` given, the record that can be played there: a solo one in a squad and
// a squad-only one alone play the waves.
export function byMode(id, squad) {
  let m = waves;
  for (let i = 0; i < modes.length; i++) if (modes[i].id === id) { m = modes[i]; break; }
  if (squad === true && m.solo) return waves;
  if (squad === false && m.squadOnly) return waves;
  return m;
}

links.byMode = byMode;

// The peer whose page decides the shared world; a record so tests can name one.
export const link = {
  lead() {
    const c = hostPeer();
    return c && !c.sameTab && typeof c.peer === 'string' ? c.peer : null;
  },
};

const own = Object.prototype.hasOwnProperty;
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const MAX_ID = 32;

function fn(name) {
  const g = S.game;
  return g && typeof g[name] === 'function' ? g : null;
}

// The mission's own answer to squad data; a fault there is its own, not the plug-in's,
// so a peer can never switch the plug-in off.
function safely(g, name, a, b) {
  try {
    return g[name](a, b);
  } catch (err) {
    console.error(`mission "${g.id}" failed in ${name}:`, err);
    return undefined;
  }
}

function propOf(id) {
  const list = S.props;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p && p.id === id && p.sync && p.alive) return p;
  }
  return null;
}

// One [id, health] entry from the lead: a living shared prop's health, held to 0..max.
function heal(e) {
  if (!Array.isArray(e) || e.length < 2) return;
  const id = e[0], v = e[1];
  if (typeof id !== 'string' || id.length > MAX_ID) return;
  if (typeof v !== 'number' || !Number.isFinite(v)) return;
  const p = propOf(id);
  if (!p) return;
  const max = typeof p.max === 'number' && Number.isFinite(p.max) && p.max > 0 ? p.max : Math.max(0, p.hp);
  p.hp = clamp(v, 0, max);
  if (p.hp > 0) return;
  try {
    if (typeof p.die === 'function') p.die(null, 'net');
    else { p.alive = false; p.hp = 0; }
  } catch (err) {
    console.error(`prop "${id}" failed as it died:`, err);
  }
}

export const mission = plug({
  id: 'mission',

  reset() {
    for (const m of modes) {
      if (typeof m.reset !== 'function') continue;
      try { m.reset(); } catch (err) { console.error(`mission "${m.id}" failed in reset:`, err); }
    }
    S.game = null;
    S.done = null;
  },

  step(dt, playing) { const g = fn('step'); if (g) g.step(dt, playing); },
  hud(h) { const g = fn('hud'); if (g) g.hud(h); },
  lights(trc) { const g = fn('lights'); if (g) g.lights(trc); },
  shift(x, z) { const g = fn('shift'); if (g) g.shift(x, z); },
  frame(dt) { const g = fn('frame'); if (g) g.frame(dt); },

  ask: {
    target(p) { const g = fn('target'); return g ? g.target(p) : undefined; },
  },

  state() {
    if (!net.on || !auth()) return undefined;
    const p = [];
    for (const pr of S.props) {
      if (pr && pr.sync && typeof pr.id === 'string') p.push([pr.id, Math.max(0, Math.round(Number(pr.hp) || 0))]);
    }
    const g = fn('state');
    const m = g ? safely(g, 'state') : null;
    return { p, m: m === undefined ? null : m };
  },

  hear(peer, data) {
    if (!net.on || auth() || typeof peer !== 'string' || peer !== link.lead() || !isObj(data)) return;
    const p = own.call(data, 'p') ? data.p : undefined;
    if (Array.isArray(p)) {
      const n = Math.min(p.length, S.props.length);
      for (let i = 0; i < n; i++) heal(p[i]);
    }
    const m = own.call(data, 'm') ? data.m : undefined;
    const g = fn('hear');
    if (g && m !== undefined && m !== null) safely(g, 'hear', m);
  },

  msg(peer, ...args) {
    const g = fn('msg');
    if (!g || typeof peer !== 'string') return;
    try {
      g.msg(peer, ...args);
    } catch (err) {
      console.error(`mission "${g.id}" failed in msg:`, err);
    }
  },
});
