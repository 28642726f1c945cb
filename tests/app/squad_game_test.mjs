// The squad game in the built app, on the game's own page, several apps meeting through a
// relay on loopback:
//
//   node squad_game_test.mjs <skarvel-squad-game-fixture> <skarvel-relay>
//
// Three pilots: one creates a squad and two join by its code; everybody sees the others
// in the lobby, the lead picks the endless waves and presses Play, and the guests go with
// it. In the air each page sees the others' jets where their pilots fly them, a missile one
// fires flies on the others, the lead's kill and a guest's hits on a foe the lead runs end
// that foe on every page. One pilot then sends hostile presences and events through its
// own room and the other two fly on. Last, two of them play one Last Seat match and agree
// on who sits in which jet, before and after a steal (one more match when the first gives
// the guest no jet to steal).
//
// Every stage is bounded and fails by its name; the pages are stepped by the test's
// driver through the game's console. Screenshots of all windows are kept in
// tests/artifacts/ (app-squad-game-*.png), and one is taken on a failure.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startXvfb, waitFor, x11 } from './harness.mjs';
import { Pilot, startRelay } from './squad.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const artifacts = path.resolve(here, '../artifacts');

// Windows at the page's smallest size, side by side on one screen, so a screenshot shows
// what each pilot sees and no window covers another.
const WIN = { w: 900, h: 560 };
const SCREEN = { w: WIN.w * 2, h: WIN.h * 2 };
const TILE = 40960;
// How far a friend's jet or missile may be from where it flies, besides the way it made
// while its report was on the way; and the longest such delay a look is judged at.
const NEAR_M = 50;
const MISSILE_NEAR_M = 80;
const TRANSIT_MS = 400;
// The longest a flying page may work out a frame after the moment it stands for.
const LAG_MS = 400;
// What every app says on a display without sound or accessibility bus.
const NOISE = /^(ALSA lib|AL lib|dbus-daemon)|atspi/;
// A looking page kept up when every frame of its last 0.4 s moved a friend's jet by a
// report heard at most this long before: well short of the 0.6 s a jet is carried on past
// its report, after which it falls behind.
const FRESH_MS = 400;
const NAMES = { A: 'Alder', B: 'Birch', C: 'Cedar' };
// What the shell says when the web engine's page process died.
const CRASHED = /the page's process ended \((crashed|out of memory)\)/;

// ---- Stages ------------------------------------------------------------------------------

const timings = [];
async function stage(name, ms, fn) {
  const t0 = Date.now();
  let timer;
  try {
    const late = new Promise((_, no) => { timer = setTimeout(() => no(new Error(`not done within ${ms / 1000} s`)), ms); });
    const r = await Promise.race([fn(), late]);
    const s = (Date.now() - t0) / 1000;
    timings.push(`${name} ${s.toFixed(1)} s`);
    console.log(`stage "${name}": ok in ${s.toFixed(1)} s`);
    return r;
  } catch (e) {
    e.message = `stage "${name}": ${e.message}`;
    throw e;
  } finally {
    clearTimeout(timer);
  }
}

// A page of the game: the fixture app's pilot, with the page's console reached by `eval`.
class Page extends Pilot {
  async eval(fn, arg, ms = 30000) {
    const r = await this.ask({ do: 'eval', fn: fn.toString(), arg }, ms);
    if (r.error !== undefined) throw new Error(`${this.label}: ${r.error}`);
    return r.ok;
  }

  view() {
    return this.eval(() => window.__sq.view());
  }

  // The newest view, once `test` passes on it.
  async see(what, test, ms = 30000) {
    let v = null;
    try {
      return await waitFor(`${this.label}: ${what}`, async () => {
        v = await this.view();
        return test(v) ? v : null;
      }, ms);
    } catch (e) {
      e.message += `\n${this.label} last saw: ${brief(v)}`;
      throw e;
    }
  }
}

function brief(v) {
  if (!v) return 'nothing';
  const planes = v.planes.map((p) => `${p.id}${p.remote ? '~' : ''}${p.human ? 'h' : ''}${p.foe ? 'f' : ''}${p.alive ? '' : '†'}`);
  return JSON.stringify({ mode: v.mode, phase: v.phase, on: v.on, host: v.host, id: v.id, game: v.game, kills: v.kills,
    wave: v.wave, frames: v.frames, busy: v.busy, ms: v.ms, errors: v.errors, logged: v.logged, planes: planes.join(' '), rem: v.rem.length, msls: v.msls.length });
}

// ---- Page side (sent as source; each runs in the page with its console G) -----------------

// What the test reads of a page, and a record of where its own jet flew, stamped with
// the wall clock that every app on this machine shares.
async function install(G) {
  // Computer foes' fire does not land on own jet: the pilots here fly straight and level,
  // and a jet shot down flies nowhere to be looked at. Anything else hurts it as ever (a
  // hit a member forges among them), and the Last Seat match turns this off.
  const { plug } = await import('/scripts/core/plug.js');
  plug({ id: 'squad-shield', ask: { canHurt: (p, from) => (window.__sq.shield && p === G.me && from && from.foe ? false : undefined) } });
  const hist = [];
  const mhist = [];
  window.__drive.hooks.push(() => {
    const me = G.me;
    const now = window.__drive.at;
    if (me && me.pos) {
      // The moment the frame stands for, and (last) the moment it was worked out.
      hist.push([now, me.pos.x, me.pos.y, me.pos.z, me.hp, Date.now()]);
      if (hist.length > 1200) hist.shift();
    }
    // How old each remote jet's latest report was as each frame moved it (ms).
    const age = window.__sq.age;
    const t = performance.now();
    for (const p of G.planes) {
      if (!p.remote || !p.net || typeof p.id !== 'string') continue;
      const a = age[p.id] || (age[p.id] = []);
      a.push([now, Math.round(t - p.net.t), p.net.p.x, p.net.p.y, p.net.p.z, Math.round(p.net.t + Date.now() - t)]);
      if (a.length > 40) a.shift();
    }
    // The report each friend's munition was last moved by, and its age then: a report
    // that comes in between frames has moved nothing yet.
    const mu = window.__sq.mused;
    for (const r of G.rem.values()) if (r && r.np) mu.set(r.id, [r.np.x, r.np.y, r.np.z, r.age, r.sp]);
    if (mu.size > 60) for (const id of mu.keys()) if (!G.rem.has(id)) mu.delete(id);
    // The munition being followed, while it flies.
    const m = window.__sq.track;
    if (m && G.msls.includes(m) && mhist.length < 2000) mhist.push([now, m.pos.x, m.pos.y, m.pos.z]);
  });
  // What each member's presences brought here, taken as the room hands them to the game
  // (every delivery sets the member list anew): the longest callsign and munition list,
  // and the rows a test tags.
  const most = {};
  const tags = {};
  const seen = (cards) => {
    if (!Array.isArray(cards)) return;
    for (const c of cards) {
      if (!c || c.sameTab || !c.presence || typeof c.presence !== 'object') continue;
      const m = most[c.peer] || (most[c.peer] = { n: 0, m: 0 });
      const pr = c.presence;
      const n = typeof pr.n === 'string' ? pr.n.length : 0;
      const k = Array.isArray(pr.m) ? pr.m.length : 0;
      if (n > m.n) m.n = n;
      if (k > m.m) m.m = k;
      if (Number.isInteger(pr.tag)) (tags[c.peer] || (tags[c.peer] = {}))[pr.tag] = { n, m: k };
    }
  };
  let cards = G.net.peers;
  seen(cards);
  Object.defineProperty(G.net, 'peers', {
    configurable: true, enumerable: true, get: () => cards, set: (v) => { cards = v; seen(v); },
  });
  const P = (v) => (v ? [v.x, v.y, v.z].map((n) => (Number.isFinite(n) ? Math.round(n * 10) / 10 : String(n))) : null);
  const $ = (id) => document.getElementById(id);
  window.__sq = {
    hist,
    mhist,
    shield: true,
    mused: new Map(),
    track: null,
    most,
    tags,
    age: {},
    view() {
      const net = G.net;
      const planes = G.planes;
      return {
        t: window.__drive.at, span: window.__drive.span, mode: G.mode, phase: net.phase, on: net.on, host: net.host, id: net.id, code: net.code,
        game: G.S.gameId, kills: G.kills, wave: G.wave, frames: window.__drive.frames, errors: window.__drive.errors.slice(),
        logged: window.__drive.logged.slice(), busy: Math.round(window.__drive.busy),
        ms: ((l) => [l[l.length >> 1], l[l.length - 1]])(window.__drive.recent.filter((n) => n >= 0).sort((a, b) => a - b).map(Math.round)),
        pilots: G.room.pilots().map((c) => c.peer).sort(), lead: (G.room.hostPeer() || {}).peer || null,
        play: $('play') ? { text: $('play').textContent, disabled: $('play').disabled } : null,
        sqerr: $('sqerr') ? $('sqerr').textContent : '',
        me: G.me ? { id: G.me.id, pos: P(G.me.pos), alive: !!G.me.alive } : null,
        count: planes.length,
        planes: planes.slice(0, 40).map((p) => ({
          id: typeof p.id === 'string' || typeof p.id === 'number' ? p.id : String(p.id),
          remote: !!p.remote, human: !!p.human, foe: !!p.foe, alive: !!p.alive, gone: !!p.gone,
          hp: Number.isFinite(p.hp) ? Math.round(p.hp) : String(p.hp), pos: P(p.pos),
          sp: p.vel && Number.isFinite(p.vel.length()) ? Math.round(p.vel.length()) : String(p.vel && p.vel.length()),
        })),
        msls: G.msls.slice(0, 40).map((m) => ({ id: m.id, pos: P(m.pos) })),
        rem: [...G.rem.values()].slice(0, 40).map((r) => {
          const u = window.__sq.mused.get(r.id);
          return {
            id: r.id, owner: r.owner, pos: P(r.pos), np: u ? P({ x: u[0], y: u[1], z: u[2] }) : null,
            age: u && Number.isFinite(u[3]) ? u[3] : null, sp: u && Number.isFinite(u[4]) ? u[4] : null,
          };
        }),
        remCount: G.rem.size,
        // The oldest report each remote jet was moved by in the frames of the last 0.4 s.
        stale: Object.fromEntries(Object.entries(window.__sq.age).map(([id, a]) => {
          const recent = a.filter(([t]) => t >= window.__drive.at - 400);
          return [id, recent.length >= 3 ? Math.max(...recent.map(([, v]) => v)) : Infinity];
        })),
        // Where the report the last frame moved each remote jet by put it.
        used: Object.fromEntries(Object.entries(window.__sq.age).map(([id, a]) => [id, a.length ? a[a.length - 1].slice(2, 5) : null])),
        // When that report was heard (wall clock, ms).
        heard: Object.fromEntries(Object.entries(window.__sq.age).map(([id, a]) => [id, a.length ? a[a.length - 1][5] : null])),
      };
    },
  };
  return true;
}

// Start-up done, then stepped with the clock at the smallest picture.
async function startStepping(G) {
  const ok = await G.ready;
  if (!ok) return { ok: false, text: document.getElementById('lt').textContent };
  const frame = await import('/scripts/render/frame.js');
  G.S.quality = 'auto';
  G.S.scale = 0.1;
  frame.size();
  window.__drive.run = true;
  return { ok: true };
}

function click(G, sel) {
  const b = document.querySelector(sel);
  if (!b) throw new Error('no ' + sel);
  if (b.disabled) throw new Error(sel + ' is disabled: ' + b.textContent);
  b.click();
  return true;
}

function callsign(G, name) {
  document.querySelector('[data-tab="squad"]').click();
  document.getElementById('cs').value = name;
  return true;
}

function joinByCode(G, code) {
  document.querySelector('[data-tab="squad"]').click();
  document.getElementById('jc').value = code;
  document.querySelector('[data-a="join"]').click();
  return true;
}

// A heat seeker from own jet at that foe (or at nothing, straight ahead); the munition is
// followed from here on.
async function fireAt(G, id) {
  const W = await import('/scripts/sim/weapons.js');
  const foe = id === null ? null : G.planes.find((p) => p.id === id);
  const m = foe !== undefined && W.fireMissile(G.me, foe, 'heat');
  if (!m) return null;
  window.__sq.mhist.length = 0;
  window.__sq.track = m;
  return { id: m.id };
}

// Hits from own jet, through the plane's own damage path (a shell or a missile does the same).
function hurtFoe(G, { id, n, d, how }) {
  const foe = G.planes.find((p) => p.id === id);
  if (!foe || !foe.alive) return false;
  for (let i = 0; i < n; i++) foe.hurt(d, G.me, how);
  return true;
}

// Hostile presences and events through this page's own room, one row at a time as the
// test asks: the page's stepping stops first, so that each row goes out as sent and stands
// until the others have heard it (a presence is newest-wins all the way: a row replaced
// before a busy page read it was never there for that page). Each row carries its number
// in `tag`. Values JSON cannot carry (NaN) arrive as null.
function hostileBegin(G, { lead, leadName, friend, foe }) {
  const me = G.net.id;
  const big = 'Z'.repeat(60000);
  const p = [G.me.pos.x, G.me.pos.y, G.me.pos.z];
  const jet = (id, at, q = [0, 0, 0, 1]) => [id, at[0], at[1], at[2], ...q, 245, 0, 0, 1, 0, 100, 1];
  // Small rows first, with every event; the long ones once those events have aged out
  // of the presence (1.5 s), each alone under the room's 65,472-character limit.
  const rows = [
    { s: 'jet', m: 'missiles', x: 7, t: [], z: 'z', c: {}, tm: [] },
    { s: [me, NaN, null, null, null, null, null, null, null, null, null, null, null, null, null], m: [Array(11).fill(NaN)], z: NaN, tm: null },
    { s: [me, 'NaN', '3', '3', '0', '0', '0', '1', '3', '3', '3', '1', '1', '100', '1'], n: 3, k: 3, ph: 3, a: '1', c: 3 },
    { s: jet(me, [1e308, -1e308, 1e308], [1e308, 1e308, 1e308, 1e308]).map((v, i) => (i > 7 ? 1e308 : v)), m: [['m1', ...Array(10).fill(1e308)]], tm: 1e308, z: 1e308 },
    { s: [[[[[]]]]], m: [[[[[]]]]], x: { a: { b: { c: { d: [[[]]] } } } }, n: { n: {} }, k: ['grey'] },
    { s: jet(me, p, [0, 0, 0, 0]) },
    { s: jet(lead, [p[0] + 5000, p[1], p[2]]), m: [[String(lead).slice(0, 5) + '1', p[0], p[1], p[2], 0, 0, -1, 300, 0, lead, 0]], t: lead, h: 1, n: leadName },
    { q: { j: '@@not base64@@', b: '***', id: 1 }, u: '%%%', v: '!!' },
    'drain',
    { n: big, s: null, m: null, x: null, c: null },
    { c: big },
    { c: null, m: [[big, p[0], p[1], p[2], 0, 0, -1, 300, 0, 0, 0]] },
    { m: null, x: { [big.slice(0, 64)]: big.slice(0, 59000) } },
    { x: null, m: Array.from({ length: 10000 }, () => [1]) },
    { m: null, s: Array(10000).fill(1) },
  ];
  const events = [
    ['h', 'nobody', 1e308, 'gun'], ['h', foe, 'lots', 'gun'], ['h', null, null, null], ['h', lead, 500, 'gun'],
    ['d', friend, 90, 'gun', 0], ['d', me, 1e308], ['k', friend, me, 'gun'], ['k', foe, me, 'gun'],
    ['fl', {}], ['fl', 1e308], ['a', 1e308, null, 'x'], ['a', 'x', 'y', 1], ['c', 99, {}], ['c', -5, lead],
    ['x', 'nope', big.slice(0, 2000)], ['x', big.slice(0, 5000)], ['L', 'garbage', 1e308], ['zz', [[[]]]], ['k'], ['d'],
    ['h', foe, -1e308, 'emp'], ['d', friend, NaN, 'gun', lead], ['k', lead, friend, 'crash'], ['fl', 'flares'],
  ];
  window.__drive.run = false;
  window.__hostile = { rows, events };
  return rows.map((r) => (r === 'drain' ? 'drain' : 'row'));
}

// Row i out (with the next events): answers the length of own presence after it.
async function hostileRow(G, i) {
  const { rows, events } = window.__hostile;
  const pace = () => new Promise((r) => setTimeout(r, 150));
  const own = () => {
    const c = G.net.peers.find((q) => q.sameTab);
    return c ? JSON.stringify(c.presence).length : -1;
  };
  const row = rows[i];
  if (row === 'drain') {
    while (events.length) {
      for (let k = 0; k < 4 && events.length; k++) G.room.ev(...events.shift());
      await pace();
      G.room.tick({ tag: i });
    }
    await new Promise((r) => setTimeout(r, 1700));
    G.room.tick({ tag: i });
    return own();
  }
  for (let k = 0; k < 3 && events.length; k++) G.room.ev(...events.shift());
  await pace();
  G.room.tick({ ...row, tag: i });
  return own();
}

// The keys the game never sends are cleared, and the page flies on.
async function hostileEnd(G) {
  await new Promise((r) => setTimeout(r, 150));
  try {
    G.room.tick({ s: null, q: null, u: null, v: null, h: null, tag: null });
  } finally {
    window.__drive.run = true;
  }
  return true;
}

// The match as this page has it: the clock, each pilot's jet (or -1), phase and steals.
async function seats(G) {
  const { L } = await import('/scripts/seat/game.js');
  const { link } = await import('/scripts/seat/link.js');
  return {
    t: window.__drive.at, on: L.on, link: link.on, host: link.host, match: link.id, clock: L.t, mode: G.mode, game: G.S.gameId,
    me: L.me ? L.me.i : -1, ph: L.me ? L.me.ph : '', errors: window.__drive.errors.slice(), logged: window.__drive.logged.slice(),
    people: link.people.map((p) => (Array.isArray(p) ? p[0] : null)),
    P: L.P.map((P) => [P.alive ? 1 : 0, P.alive && P.plane && P.plane.alive ? P.plane.no : -1, P.peer || (P.me ? G.net.id : ''), P.steals | 0]),
  };
}

// Own pilot hooks a jet a rival flies as it comes in reach (V), and pries it open (Space
// held), as a player steals one. Answers the jet, its pilot and own seat after.
async function steal(G, ms) {
  const { L } = await import('/scripts/seat/game.js');
  const end = Date.now() + ms;
  const tick = () => new Promise((r) => setTimeout(r, 15));
  const me = L.me;
  const say = (what) => ({ error: what, ph: me.ph, cand: !!me.cand, alive: me.alive, clock: L.t, tries, brought });
  const loose = () => me.ph === 'fall' || me.ph === 'foot';
  const rival = (p) => !!(p && p.alive && !p.gone && p.pilot && p.pilot !== me && p.pilot.alive && !p.pilot.ally);
  // Whether a rival's jet passes in reach is the luck of the match, not the link: after a
  // while of none, the pilot is put a little ahead of the nearest one's nose.
  const helpAt = Date.now() + Math.min(15000, ms / 3);
  let tries = 0;
  let brought = 0;
  const bring = () => {
    let best = null;
    let bd = Infinity;
    for (const p of G.S.planes) {
      if (!rival(p) || p.rider || p.wired > 0) continue;
      const d = p.pos.distanceTo(me.pos);
      if (d < bd) { bd = d; best = p; }
    }
    if (!best) return;
    me.pos.copy(best.pos).addScaledVector(best.vel, 0.3);
    me.pos.y += 12;
    brought++;
  };
  while (Date.now() < end) {
    while (!(me.alive && loose() && rival(me.cand))) {
      if (Date.now() > end) return say('no jet a rival flies came in reach');
      if (!me.alive) return say('the pilot died before it could steal a jet');
      if (me.ph === 'fly') return say('the pilot got into a jet no rival flew');
      if (loose() && Date.now() > helpAt) bring();
      await tick();
    }
    tries++;
    const p = me.cand;
    const from = p.pilot.i;
    G.hit.KeyV = true;
    // The cable goes out on the next frame; one that never caught, or came off, is tried again.
    const shot = Date.now();
    let reeling = false;
    while (me.ph !== 'ride' && me.ph !== 'fly') {
      if (Date.now() > end || !me.alive) return say(`hooked jet ${p.no}, never rode it`);
      if (me.ph === 'reel') reeling = true;
      else if (loose() && (reeling || Date.now() - shot > 3000)) break;
      await tick();
    }
    if (loose()) continue;
    // The jet the cable caught: another may have come nearer between the look and the key.
    const hooked = (me.ph === 'ride' && me.host) || (me.ph === 'fly' && me.plane) || p;
    const owner = hooked.pilot && hooked.pilot !== me ? hooked.pilot.i : from;
    G.key.Space = true;
    try {
      while (me.ph !== 'fly' && !loose()) {
        if (Date.now() > end || !me.alive) return say(`rode jet ${hooked.no}, never got in`);
        await tick();
      }
    } finally {
      delete G.key.Space;
    }
    if (me.ph !== 'fly') continue; // thrown off: another try
    return { no: hooked.no, from: owner, looked: p.no, me: me.i, seat: me.plane ? me.plane.no : -1, steals: me.steals, tries, brought };
  }
  return say('no steal in the time given');
}

// ---- Node side ---------------------------------------------------------------------------

// Distance on the world's wrapping tile.
function apart(a, b) {
  const w = (d) => d - TILE * Math.round(d / TILE);
  return Math.hypot(w(a[0] - b[0]), a[1] - b[1], w(a[2] - b[2]));
}

// A plane alive in that page's list (one removed counts as down).
const alive = (v, id) => v.planes.some((q) => q.id === id && q.alive && !q.gone);

// Where a jet was at wall-clock t, from its own page's record.
function at(hist, t) {
  for (let i = hist.length - 1; i > 0; i--) {
    const [t1, ...p1] = hist[i];
    const [t0, ...p0] = hist[i - 1];
    if (t0 <= t && t <= t1) {
      const k = t1 > t0 ? (t - t0) / (t1 - t0) : 0;
      return p0.slice(0, 3).map((v, j) => v + (p1[j] - v) * k);
    }
  }
  return null;
}

// When (wall clock) the flight `hist` passed the point p, to within `tol` metres on the
// line between two of its frames, or null.
function when(hist, p, tol) {
  if (!p) return null;
  let best = null;
  for (let i = 1; i < hist.length; i++) {
    const [t0, ...a] = hist[i - 1];
    const [t1, ...b] = hist[i];
    const d = [0, 1, 2].map((j) => b[j] - a[j]);
    const q = [0, 1, 2].map((j) => p[j] - a[j]);
    const w = (v) => v - TILE * Math.round(v / TILE);
    d[0] = w(d[0]); d[2] = w(d[2]); q[0] = w(q[0]); q[2] = w(q[2]);
    const l = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const k = l > 0 ? Math.min(1, Math.max(0, (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / l)) : 0;
    const off = Math.hypot(q[0] - d[0] * k, q[1] - d[1] * k, q[2] - d[2] * k);
    if (!best || off < best.off) best = { off, t: t0 + (t1 - t0) * k };
  }
  return best && best.off < tol ? best.t : null;
}

// How fast the flight `hist` went at t (m/s), 0 outside it.
function speed(hist, t) {
  for (let i = 1; i < hist.length; i++) {
    const [t0, ...a] = hist[i - 1];
    const [t1, ...b] = hist[i];
    if (t0 <= t && t <= t1 && t1 > t0) return apart(a, b) / ((t1 - t0) / 1000);
  }
  return 0;
}

// A page whose frames kept coming in the `span` ms before t, none more than `gap` apart,
// and one after: its presence went out in time. A page the machine starves for longer
// than a report is followed (0.6 s) leaves its friends guessing where it went.
// A page starved for a while catches up in steps of 50 ms worked out all at once, each
// standing for its own moment: those were worked out (and sent) later than they stand for.
function steady(hist, t, span = 600, gap = 400) {
  let prev = null;
  for (const h of hist) {
    const s = h[0];
    if (s < t - span) continue;
    if (s > t) return prev !== null;
    if (prev !== null && s - prev > gap) return false;
    if (prev === null && s > t - span + gap) return false;
    if (h.length > 5 && h[h.length - 1] - s > LAG_MS) return false;
    prev = s;
  }
  return false;
}

// Looks from every page at every other jet, each against where that jet's own page had it
// at the moment of the look. A page moves a friend's jet on from its latest report by the
// reported velocity for as long as it has had that report, so the jet can be no nearer than
// it flew while the report was on its way (from the moment the flier was at the reported
// point to the moment it was heard here, measured on the one wall clock): a busy machine
// makes that longer. A look is judged against NEAR_M plus the jet's speed times that
// delay, and only at moments both pages kept up: the flier's frames came on time, the
// looker moved the jet by fresh reports, and the report took at most TRANSIT_MS (beyond
// that a turning jet could be anywhere). Until each pair has had three judged looks.
// Answers the worst distance, the longest delay judged and why the other looks were left out.
async function jetsWhereFlown(pages, ids, ms = 75000) {
  const looks = [];
  const end = Date.now() + ms;
  const need = new Map();
  for (const a of pages) for (const b of pages) if (a !== b) need.set(a.label + b.label, 3);
  let worst = 0;
  let slowest = 0;
  let tight = 0;
  const out = { down: 0, flier: 0, stale: 0, unmatched: 0, slow: 0 };
  while ([...need.values()].some((n) => n > 0)) {
    if (Date.now() > end) throw new Error(`too few looks at moments both pages kept up (left out: ${JSON.stringify(out)}): ${JSON.stringify(Object.fromEntries(need))}`);
    const views = await Promise.all(pages.map((p) => p.view()));
    for (const [i, v] of views.entries()) looks.push({ by: pages[i], v });
    await new Promise((r) => setTimeout(r, 150));
    const got = await Promise.all(pages.map((p) => p.eval(() => window.__sq.hist.slice(-300))));
    const hists = new Map(pages.map((p, i) => [p.label, got[i]]));
    for (const { by, v } of looks.splice(0)) {
      for (const o of pages) {
        if (o === by) continue;
        const id = ids[pages.indexOf(o)];
        const seen = v.planes.find((q) => q.id === id);
        assert.ok(seen, `${by.label} at ${v.t}: no jet ${id}`);
        assert.ok(seen.remote && seen.human, `${by.label}: jet ${id} is a remote human jet`);
        const flown = hists.get(o.label);
        const truth = at(flown, v.t);
        // A jet a foe shot down falls as a wreck; only living jets are looked at.
        if (!seen.alive) { out.down++; continue; }
        if (!truth || !steady(flown, v.t)) { out.flier++; continue; }
        if (!(v.stale[id] <= FRESH_MS)) { out.stale++; continue; }
        // The report the last frame moved the jet by is a point the flier passed.
        const s = when(flown, v.used[id], 5);
        if (s === null || !Number.isFinite(v.heard[id])) { out.unmatched++; continue; }
        const transit = Math.max(0, v.heard[id] - s);
        if (transit > TRANSIT_MS) { out.slow++; continue; }
        const d = apart(seen.pos, truth);
        const bound = NEAR_M + seen.sp * transit / 1000;
        worst = Math.max(worst, d);
        slowest = Math.max(slowest, transit);
        tight = Math.max(tight, d / bound);
        assert.ok(d < bound, `${by.label} sees ${o.label}'s jet ${d.toFixed(1)} m from where it flies, more than ${bound.toFixed(0)} m ` +
          `(${seen.pos} at ${seen.sp} m/s against ${truth.map((n) => n.toFixed(1))}); its report took ${transit.toFixed(0)} ms to come`);
        need.set(by.label + o.label, need.get(by.label + o.label) - 1);
      }
    }
  }
  return { worst, slowest, tight, out };
}

function place(x, p, i) {
  x11(x.display, 'xdotool', ['windowsize', '--sync', p.win, String(WIN.w), String(WIN.h)]);
  x11(x.display, 'xdotool', ['windowmove', '--sync', p.win, String((i % 2) * WIN.w), String(Math.floor(i / 2) * WIN.h)]);
}

// Every page draws its picture again, then the screen is kept.
async function shot(x, pages, name) {
  try {
    await Promise.all(pages.map((p) => p.eval(() => { window.__drive.draw = 2; return true; }, null, 10000)));
    await Promise.all(pages.map((p) => waitFor(`${p.label}: its picture drawn`, () =>
      p.eval(() => window.__drive.draw === 0, null, 10000), 30000)));
  } catch (e) {
    console.error('screenshot of pictures not drawn again:', e.message);
  }
  try {
    mkdirSync(artifacts, { recursive: true });
    const file = path.join(artifacts, `app-squad-game-${name}.png`);
    x11(x.display, 'import', ['-window', 'root', file]);
    console.log('screenshot', file);
  } catch (e) {
    console.error('no screenshot:', e.message);
  }
}

async function main(exe, relayExe) {
  const x = await startXvfb(SCREEN);
  const relay = await startRelay(relayExe);
  const pages = [];
  try {
    await stage('three apps start on the game page', 240000, async () => {
      // Software drawing in three apps at once: each draws on two threads, not on every core.
      for (const l of 'ABC') pages.push(new Page(l, exe, x.display, [relay.name], { LP_NUM_THREADS: '2' }));
      await Promise.all(pages.map((p) => p.ready(200000)));
      for (const [i, p] of pages.entries()) {
        p.win = await p.window();
        place(x, p, i);
      }
      const got = await Promise.all(pages.map((p) => p.eval(startStepping, null, 200000)));
      for (const [i, g] of got.entries()) assert.ok(g.ok, `${pages[i].label}: the game did not start: ${g.text}`);
      for (const p of pages) await p.eval(install);
      for (const p of pages) await p.eval(callsign, NAMES[p.label]);
    });
    const [A, B, C] = pages;

    const code = await stage('the lead creates a squad', 60000, async () => {
      await A.eval(click, '[data-tab="squad"]');
      await A.eval(click, '[data-a="create"]');
      const v = await A.see('its squad code', (v) => v.on && /^[A-Z]{6}$/.test(v.code) && v.host, 45000);
      return v.code;
    });

    const ids = await stage('two friends join by the code', 90000, async () => {
      for (const p of [B, C]) await p.eval(joinByCode, code);
      const ids = [];
      for (const p of pages) ids.push((await p.see('its id in the squad', (v) => v.on && v.id, 60000)).id);
      const all = [...ids].sort();
      for (const p of pages) {
        await p.see('all three pilots and the first as lead', (v) => JSON.stringify(v.pilots) === JSON.stringify(all) && v.lead === ids[0], 60000);
      }
      return ids;
    });

    await stage('the lobby: the lead picks the waves, the guests wait for it', 30000, async () => {
      await A.eval(click, '[data-tab="menu"]');
      await A.eval(click, '#modes button[value="waves"]');
      await A.see('the Play button for the waves', (v) => v.game === 'waves' && v.play && !v.play.disabled && v.play.text === 'Play');
      for (const p of [B, C]) {
        await p.eval(click, '[data-tab="menu"]');
        await p.see('a Play button that waits for the lead', (v) => v.play && v.play.disabled && v.play.text === 'Waiting');
      }
    });
    await shot(x, pages, 'lobby');

    await stage('Play on the lead starts the match on all three', 60000, async () => {
      await A.eval(click, '#play');
      for (const p of pages) await p.see('the match running', (v) => v.mode === 'play' && v.phase === 'play' && v.me && v.me.alive, 45000);
      for (const p of pages) {
        const v = await p.view();
        assert.equal(v.game, 'waves', `${p.label} plays the lead's game`);
        assert.equal(v.me.id, v.id, `${p.label}'s own jet carries its squad id`);
      }
    });

    await stage('each page sees the other two jets where they fly', 115000, async () => {
      for (const p of pages) {
        await p.see('the other pilots as remote human jets', (v) => ids.filter((id) => id !== v.id).every((id) =>
          v.planes.some((q) => q.id === id && q.remote && q.human && q.alive)), 30000);
      }
      await new Promise((r) => setTimeout(r, 1500));
      const { worst, slowest, tight, out } = await jetsWhereFlown(pages, ids);
      console.log(`jets: the worst look is ${worst.toFixed(1)} m from where the jet flew, at most ${(100 * tight).toFixed(0)} % of its bound, ` +
        `reports up to ${slowest.toFixed(0)} ms on the way (left out: ${JSON.stringify(out)})`);
    });
    await shot(x, pages, 'flying');

    // The lead's kill, a guest's and the hostile rows each take a foe alive at the time: one
    // may crash or meet a shell of the fight meanwhile, and the next wave comes after it.
    const liveFoe = async (what) => {
      const v = await A.see(`a foe of its own ${what}`, (v) => v.planes.some((q) => q.foe && q.alive && !q.remote), 60000);
      const id = v.planes.find((q) => q.foe && q.alive && !q.remote).id;
      for (const p of [B, C]) await p.see(`the lead's foe ${id}`, (w) => alive(w, id), 20000);
      return id;
    };
    await stage("the lead's foes fly on every page", 60000, async () => {
      const v = await A.see('two foes of its own', (v) => v.planes.filter((q) => q.foe && q.alive && !q.remote).length >= 2, 45000);
      const foes = v.planes.filter((q) => q.foe && q.alive && !q.remote).map((q) => q.id);
      for (const p of [B, C]) {
        // As the lead's computer foes, not its own: all of them, bar one gone meanwhile.
        await p.see(`the lead's foes ${foes}`, (w) => {
          const seen = w.planes.filter((q) => foes.includes(q.id) && q.alive);
          return seen.length >= foes.length - 1 && seen.length > 0 && seen.every((q) => q.remote && q.foe && !q.human);
        }, 20000);
      }
    });

    await stage('a missile the lead fires flies on the other two', 150000, async () => {
      // Looks while it flies on the lead's page (it may hit within seconds), each judged as
      // a look at a jet is: against where it flew, besides the way it made while its report
      // was on the way, at moments the lead kept up and the looker had a fresh report. Each
      // is fired straight ahead, so that it takes none of the foes the stages after need;
      // a page the machine starved all the while sees one more (twice at most).
      let worst = 0;
      let slowest = 0;
      let widest = 0;
      let tight = 0;
      let seen = 0;
      const out = { ended: 0, lead: 0, stale: 0, unmatched: 0, slow: 0 };
      const judged = new Map([[B, 0], [C, 0]]);
      const fired = [];
      for (let shot = 0; shot < 3 && [...judged.values()].some((n) => n === 0); shot++) {
        const m = await A.eval(fireAt, null);
        assert.ok(m, 'the lead could fire no missile');
        fired.push(m.id);
        const key = String(m.id).slice(0, 14);
        for (const p of [B, C]) await p.see(`the lead's missile ${m.id}`, (w) => w.rem.some((r) => r.id === key), 10000);
        const looks = [];
        const end = Date.now() + 12000;
        while (Date.now() < end) {
          const views = await Promise.all([B, C].map((p) => p.view()));
          for (const [i, w] of views.entries()) {
            const r = w.rem.find((q) => q.id === key);
            if (r) looks.push({ by: [B, C][i], t: w.t, span: w.span, r });
          }
          if (!(await A.eval((G) => G.msls.includes(window.__sq.track)))) break;
          await new Promise((r) => setTimeout(r, 100));
        }
        seen += looks.length;
        const [flown, lead] = await A.eval(() => [window.__sq.mhist, window.__sq.hist.slice(-300)]);
        for (const { by, t, span, r } of looks) {
          assert.equal(r.owner, ids[0], `${by.label}: the missile is the lead's`);
          assert.ok(r.pos.every(Number.isFinite), `${by.label}: the missile at ${r.pos}`);
          const truth = at(flown, t);
          if (!truth) { out.ended++; continue; } // it hit or ended by then
          if (!steady(lead, t)) { out.lead++; continue; }
          if (!(r.age * 1000 <= FRESH_MS)) { out.stale++; continue; }
          const s = when(flown, r.np, 10);
          if (s === null) { out.unmatched++; continue; }
          // A page carries a munition on from its report at the reported speed for the age it
          // counts (whole frames since the one the report came in, so that may start before
          // the report did): off by that speed times how far the age falls short of the time
          // since the missile was there, and by what it gained on its motor meanwhile.
          const transit = t - r.age * 1000 - s;
          if (Math.abs(transit) > TRANSIT_MS) { out.slow++; continue; }
          const d = apart(r.pos, truth);
          const now = speed(flown, t);
          const bound = MISSILE_NEAR_M + Math.max(r.sp, now) * Math.abs(transit) / 1000 + Math.abs(now - r.sp) * (t - s) / 1000;
          worst = Math.max(worst, d);
          slowest = Math.max(slowest, Math.abs(transit));
          widest = Math.max(widest, span);
          tight = Math.max(tight, d / bound);
          assert.ok(d < bound, `${by.label} sees the missile ${d.toFixed(1)} m from where it flies, more than ${bound.toFixed(0)} m ` +
            `(reported at ${r.sp.toFixed(0)} m/s, flying at ${now.toFixed(0)}, its report ${transit.toFixed(0)} ms on the way, ${(t - s).toFixed(0)} ms old, a frame of ${span.toFixed(0)} ms)`);
          judged.set(by, judged.get(by) + 1);
        }
        // The first flies on the others, not merely appears there.
        if (shot > 0) continue;
        for (const p of [B, C]) {
          const mine = looks.filter((l) => l.by === p && at(flown, l.t));
          assert.ok(mine.length >= 2, `${p.label}: the missile was seen flying ${mine.length} times`);
          const far = apart(mine[0].r.pos, mine[mine.length - 1].r.pos);
          assert.ok(far > 100, `the missile moved ${far.toFixed(0)} m on ${p.label}`);
        }
      }
      for (const p of [B, C]) {
        assert.ok(judged.get(p) >= 1, `${p.label}: no look at the missiles ${fired} at a moment both pages kept up (left out: ${JSON.stringify(out)})`);
      }
      console.log(`missiles ${fired}: seen ${seen} times, ${judged.get(B) + judged.get(C)} judged, the worst ${worst.toFixed(1)} m from where one flew ` +
        `with reports up to ${slowest.toFixed(0)} ms on the way and frames up to ${widest.toFixed(0)} ms, at most ${(100 * tight).toFixed(0)} % of its bound (left out: ${JSON.stringify(out)})`);
    });

    await stage("the lead's kill shows on every page", 90000, async () => {
      const foe1 = await liveFoe('to kill');
      const before = (await A.view()).kills;
      assert.equal(await A.eval(hurtFoe, { id: foe1, n: 1, d: 1000, how: 'missile' }), true, 'the lead could not hit its foe');
      await A.see(`its foe ${foe1} down and counted`, (v) => !alive(v, foe1) && v.kills === before + 1, 10000);
      for (const p of [B, C]) await p.see(`the lead's foe ${foe1} down`, (v) => !alive(v, foe1), 15000);
    });

    await stage("a guest's hits kill a foe the lead runs", 105000, async () => {
      const foe2 = await liveFoe(`for ${B.label} to kill`);
      const before = await Promise.all(pages.map((p) => p.view()));
      assert.equal(await B.eval(hurtFoe, { id: foe2, n: 6, d: 50, how: 'gun' }), true, `${B.label} could not hit the lead's foe`);
      await A.see(`its foe ${foe2} killed by ${B.label}'s hits`, (v) => !alive(v, foe2), 15000);
      await B.see(`the foe ${foe2} down and counted as its own kill`, (v) => !alive(v, foe2) && v.kills === before[1].kills + 1, 15000);
      await C.see(`the foe ${foe2} down`, (v) => !alive(v, foe2), 15000);
      assert.equal((await A.view()).kills, before[0].kills, "the guest's kill is not the lead's");
    });
    await shot(x, pages, 'kills');

    await stage('hostile rows through one guest\'s room: the other two fly on', 240000, async () => {
      const foe = { id: await liveFoe('to forge hits and kills on') };
      const v0 = await Promise.all([A.view(), B.view()]);
      const t0 = Date.now();
      const kinds = await C.eval(hostileBegin, { lead: ids[0], leadName: NAMES.A, friend: ids[1], foe: foe.id });
      const sizes = [];
      let slowRow = 0;
      try {
        for (const [i, kind] of kinds.entries()) {
          sizes.push(await C.eval(hostileRow, i, 20000));
          const sent = Date.now();
          // Each row stands until both others have it from their room; one that never comes
          // is an honest member gone quiet.
          await Promise.all([A, B].map((p) => waitFor(`${p.label} to hear ${C.label}'s ${kind} ${i}`,
            () => p.eval((G, [id, i]) => !!(window.__sq.tags[id] || {})[i], [ids[2], i]), 20000)));
          slowRow = Math.max(slowRow, Date.now() - sent);
        }
      } finally {
        await C.eval(hostileEnd);
      }
      // Each page heard the longest rows whole through the room.
      for (const p of [A, B]) {
        const most = await p.eval((G, id) => window.__sq.most[id] || null, ids[2]);
        assert.ok(most && most.n === 60000 && most.m === 10000, `${p.label} heard the 60,000-character callsign and the 10,000 munitions: ${JSON.stringify(most)}; the sender's presence after each row: ${sizes}`);
      }
      // Flying on: frames keep coming, nothing thrown or logged, every position finite,
      // the lists bounded, the forged damage and kills from a guest changed nothing.
      await new Promise((r) => setTimeout(r, 1500));
      const v1 = await Promise.all([A.view(), B.view()]);
      for (const [i, p] of [A, B].entries()) {
        const [a, b] = [v0[i], v1[i]];
        assert.ok(b.frames > a.frames + 20, `${p.label} kept stepping: ${a.frames} -> ${b.frames} frames`);
        assert.equal(b.mode, 'play', `${p.label} still flies`);
        assert.ok(b.on, `${p.label} is still in the squad`);
        assert.deepEqual(b.errors, [], `${p.label}: nothing thrown`);
        assert.deepEqual(b.logged, [], `${p.label}: nothing caught and logged`);
        for (const q of b.planes) assert.ok(q.pos.every(Number.isFinite) && Number.isFinite(q.hp), `${p.label}: plane ${q.id} at ${q.pos}, hp ${q.hp}`);
        for (const r of b.rem) assert.ok(r.pos.every(Number.isFinite), `${p.label}: munition ${String(r.id).slice(0, 20)} at ${r.pos}`);
        assert.ok(b.count <= 20, `${p.label}: ${b.count} planes`);
        assert.ok(b.remCount <= 30, `${p.label}: ${b.remCount} remote munitions`);
        assert.equal(b.lead, ids[0], `${p.label}: the lead is still the lead`);
        assert.ok(alive(b, foe.id), `${p.label}: the foe ${foe.id} lives on after a guest's forged kill`);
      }
      // A foe's shell may land meanwhile; the 90 at once a guest forged may not.
      const hps = (await B.eval(() => window.__sq.hist.slice(-1200))).filter((h) => h[0] >= t0 - 500).map((h) => h[4]);
      let drop = 0;
      for (let i = 1; i < hps.length; i++) drop = Math.max(drop, hps[i - 1] - hps[i]);
      assert.ok(drop < 85, `${B.label}'s jet took a forged 90 from a guest: its hit points fell by ${drop} in one frame`);
      const { worst } = await jetsWhereFlown([A, B], ids);
      console.log(`hostile: ${sizes.length} rows sent (presences of ${Math.min(...sizes)} to ${Math.max(...sizes)} characters), each heard by both within ${slowRow} ms; the lead and the other guest still see each other within ${worst.toFixed(1)} m`);
      // The sender flies on too, seen where it flies once its honest presence is back.
      await new Promise((r) => setTimeout(r, 1500));
      const again = await jetsWhereFlown(pages, ids);
      console.log(`hostile: afterwards all three within ${again.worst.toFixed(1)} m`);
    });
    await shot(x, pages, 'hostile');

    // Last Seat for two: the third leaves the squad, and the lead starts a match from the lobby.
    await stage('the third pilot leaves; the lead and one guest go back to the lobby', 60000, async () => {
      await C.eval((G) => { G.room.leave(); return true; });
      await C.see('out of the squad', (v) => !v.on, 20000);
      await C.stop();
      pages.splice(2, 1);
      for (const p of [A, B]) await p.eval((G) => { window.__sq.shield = false; G.toMenu(); return true; });
      for (const p of [A, B]) await p.see('two pilots in the squad screen', (v) => v.pilots.length === 2 && v.mode === 'squad', 30000);
    });

    // Play on the lead's Last Seat: both pages in one match with the same people.
    const startLast = async () => {
      await A.eval(click, '[data-tab="menu"]');
      await A.eval(click, '#modes button[value="last"]');
      await A.see('the Play button for Last Seat', (v) => v.game === 'last' && v.play && !v.play.disabled, 10000);
      await A.eval(click, '#play');
      const got = [];
      for (const p of [A, B]) {
        got.push(await waitFor(`${p.label}: in the Last Seat match`, async () => {
          const s = await p.eval(seats);
          return s.on && s.link && s.mode === 'play' && s.game === 'last' && s.P.length === 30 ? s : null;
        }, 60000));
      }
      assert.equal(got[0].host, true, 'the lead runs the match');
      assert.equal(got[1].host, false, 'the guest does not');
      assert.equal(got[0].match, got[1].match, 'one match id');
      assert.deepEqual(got[1].people, got[0].people, 'the same people');
      for (const id of ids.slice(0, 2)) {
        for (const [k, g] of got.entries()) assert.ok(g.P.some((P) => P[2] === id), `${'AB'[k]} has a pilot for ${id}`);
      }
    };
    await stage('Last Seat: Play on the lead starts one match on both', 90000, startLast);
    await shot(x, pages, 'last-drop');

    // Both pages name the same jet for every pilot, at one moment they both stand at.
    const agree = (what, ms) => waitFor(what, async () => {
      const [a, b] = await Promise.all([A.eval(seats), B.eval(seats)]);
      const key = (s) => JSON.stringify(s.P.map((P) => [P[0], P[1], P[2]]));
      return key(a) === key(b) ? [a, b] : null;
    }, ms);

    await stage('Last Seat: both agree who sits in which jet', 60000, async () => {
      const [a, b] = await agree('both pages to name the same jet for every pilot', 45000);
      const seated = a.P.filter((P) => P[1] >= 0).length;
      // One match clock: each page's clock at the moment its world stood at.
      const off = (b.clock - b.t / 1000) - (a.clock - a.t / 1000);
      assert.ok(Math.abs(off) < 1, `the guest's match clock is ${off.toFixed(2)} s off the lead's (${b.clock.toFixed(2)} against ${a.clock.toFixed(2)})`);
      console.log(`last seat: at ${a.clock.toFixed(1)} s into the match both have ${seated} of 30 pilots in jets, the same ones; clocks ${off.toFixed(2)} s apart`);
      return a;
    });

    await stage('Last Seat: the guest steals a jet, and both agree on it', 240000, async () => {
      // A steal needs a rival's jet to pass in reach while the guest's pilot lives: the luck
      // of the match, not the link, so the pilot is brought to one after a while. A match
      // whose pilot dies first is played again, once.
      let got = await B.eval(steal, 60000, 70000);
      if (got.error !== undefined) {
        console.log(`last seat: ${B.label} stole nothing in that match (${JSON.stringify(got)}); one more`);
        for (const p of [A, B]) await p.eval((G) => { G.toMenu(); return true; });
        for (const p of [A, B]) await p.see('two pilots in the squad screen', (v) => v.pilots.length === 2 && v.mode === 'squad', 30000);
        await startLast();
        got = await B.eval(steal, 60000, 70000);
      }
      assert.equal(got.error, undefined, `${B.label}: ${JSON.stringify(got)}`);
      assert.equal(got.seat, got.no, `${B.label} sits in the jet it pried open`);
      const [a, b] = await agree(`both pages to have ${B.label} in jet ${got.no}`, 30000).catch(async (e) => {
        e.message += ` (${B.label} took jet ${got.no} from pilot ${got.from})`;
        throw e;
      });
      const mine = (s) => s.P.find((P) => P[2] === ids[1]);
      assert.equal(mine(a)[1], got.no, `the lead has ${B.label} in jet ${got.no}`);
      assert.notEqual(a.P[got.from][1], got.no, `the lead has pilot ${got.from} out of jet ${got.no}`);
      assert.ok(mine(a)[3] >= 1 && mine(b)[3] >= 1, `the steal counted on both: ${mine(a)[3]}, ${mine(b)[3]}`);
      for (const [k, s] of [a, b].entries()) {
        assert.deepEqual(s.errors, [], `${'AB'[k]}: nothing thrown`);
        assert.deepEqual(s.logged, [], `${'AB'[k]}: nothing caught and logged`);
      }
      console.log(`last seat: ${B.label} stole jet ${got.no} from pilot ${got.from} at ${b.clock.toFixed(1)} s (cable shot ${got.tries} times, brought to a jet ${got.brought} times); both agree (match ${b.match})`);
    });
    await shot(x, pages, 'last-steal');
  } catch (e) {
    await shot(x, pages, 'failed');
    for (const p of pages) {
      let v = null;
      try {
        v = await p.view();
      } catch {}
      const said = p.run.stderr.split('\n').filter((l) => l && !NOISE.test(l)).slice(-30).join('\n');
      console.error(`${p.label}: ${brief(v)}\n${said}`);
      if (CRASHED.test(p.run.stderr)) e.webCrash = p.label;
    }
    throw e;
  } finally {
    const stops = await Promise.allSettled(pages.map((p) => p.stop()));
    await relay.stop();
    x.proc.kill();
    for (const s of stops) if (s.status === 'rejected') throw s.reason;
  }
}

const [exe, relayExe] = process.argv.slice(2);
const t0 = Date.now();
try {
  if (!exe || !relayExe) throw new Error('usage: squad_game_test.mjs <skarvel-squad-game-fixture> <skarvel-relay>');
  try {
    await main(exe, relayExe);
  } catch (e) {
    // The web engine's own page process can die under this load (the shell then loads the
    // page again, and that pilot's squad is gone): the whole game is played once more.
    if (!e.webCrash) throw e;
    console.log(`${e.webCrash}'s page process crashed (${String(e.message).split('\n')[0]}); the whole game once more`);
    timings.length = 0;
    await main(exe, relayExe);
  }
  console.log(`stages: ${timings.join(', ')}; ${((Date.now() - t0) / 1000).toFixed(0)} s in all`);
  console.log('1 passed, 0 failed');
  process.exit(0);
} catch (e) {
  console.error(e.stack || e);
  console.log('0 passed, 1 failed');
  process.exit(1);
}
