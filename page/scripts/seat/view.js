// Last Seat's screen: the overlay drawn over the picture every frame of a match (the
// counts, the round and its twist, the clocks, the news, the map, the marks, nerve,
// the body, what to press), the mode's key list in the pause panel and the result
// panel. The overlay draws only in "play"; without a canvas (Node) it draws nothing
// but keeps its bookkeeping (the flash, the lessons). A frame allocates nothing:
// texts made from numbers are cached by value, the frame's record is reused.
import { Vector3 } from 'three';
import { v3 } from '../core/math.js';
import { S, net } from '../core/state.js';
import { up } from '../sim/plane.js';
import { links } from '../modes/session.js';
import { layout } from '../ui/layout.js';
import { fit, hide, text, opt, box, chip } from '../take/show.js';
import { L, agl, alive, jets, where, fromEye } from './game.js';
import { TWISTS, seated } from './rounds.js';
import { POWERS } from './nerve.js';
import * as lessons from './lessons.js';
import { words } from './words.js';
import { map, drawn as mapDrawn } from './map.js';
import { marks, drawn as marksDrawn } from './marks.js';
import { press, refused } from './press.js';
import { entrance } from './entrance.js';
import { memo, memo2, bar, INK, HOT, GOLD, ICE, GREEN, DARK } from './paint.js';

export { agl, up };
export const scratch = v3();

function el(id) {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}

function put(id, t) {
  const e = el(id);
  if (e) e.textContent = t;
}

// ---- The key list ----

export const KSEAT = Object.freeze([
  ['Arrows', 'Left stick', 'Fly, fall, run, steer'],
  ['V', 'Y', 'Jump out. Grab a jet. Let go'],
  ['Space', 'A', 'Cannon. On a jet: hold to pull him out'],
  ['F', 'B', 'Missile. On a jet: blow it up. On foot: flare'],
  ['X', 'LB', 'Hold for slow motion'],
  ['1', 'D-pad up', 'Ride a missile'],
  ['2', 'D-pad right', 'Swap jets with your target'],
  ['3', 'D-pad down', 'Bring down the mountain'],
  ['4', 'D-pad left', 'Stop time for everyone but you'],
  ['Q', 'LT', 'Brake. In a turn it whips you round'],
  ['Z', 'RB', 'Special move. Helps throw off a rider'],
  ['E', 'X', 'Decoys'],
  ['Shift', 'RT', 'Afterburner'],
  ['Y', 'Tap Y', 'Accept a truce'],
  ['Backspace', '', 'Start over'],
].map((r) => Object.freeze(r)));

export function init() {
  const d = globalThis.document, ul = el('kseat');
  if (!ul || !d || typeof d.createElement !== 'function') return;
  ul.textContent = '';
  for (const [k, p, t] of KSEAT) {
    const li = d.createElement('li');
    const kk = d.createElement('kbd');
    kk.textContent = k;
    if (p) {
      kk.className = 'kk';
      const kp = d.createElement('kbd');
      kp.className = 'kp';
      kp.textContent = p;
      li.append(kk, kp);
    } else li.append(kk);
    const s = d.createElement('span');
    s.textContent = t;
    li.append(s);
    ul.append(li);
  }
}

// ---- The overlay ----

// The frame's record, shared with the overlay's parts.
const F = {
  W: 0, H: 0, u: 1, me: null, jet: false, end: false, h: 0, at: new Vector3(), list: null, clock: 0, ro: null,
};
// What the last frame drew where, in CSS pixels, for the test console.
export const drawn = { on: false, jets: [0, 0, 0, 0], hot: false, nerve: [0, 0, 0, 0], map: mapDrawn, marks: marksDrawn };

const num = memo((n) => String(n));
const jetNum = memo((n) => String(n));
const roundOf = memo((n) => 'Round ' + n + ' of 4');
const both = memo2((a, b) => a + ' + ' + b);
const lastCall = memo((n) => 'Last call in ' + n);
const blows = memo((n) => 'Your jet blows up in ' + n);
const holdSeat = memo((n) => 'Hold this seat: ' + n);
const findSeat = memo((n) => 'Find a seat: ' + n);
const big = memo((n) => String(n));
const roundIn = memo2((n, s) => 'Round ' + n + ' in ' + s);
const finalIn = memo((s) => 'The final in ' + s);
const stopped = memo((n) => String(n));
const switchIn = memo((n) => 'Switch in ' + n);
const POWER_KEYS = Object.freeze(['1', '2', '3', '4']);
const CHIP = { a: 1, hot: false, measure: false };
const DIR = new Vector3();

const twist = (id) => (typeof id === 'string' && Object.hasOwn(TWISTS, id) ? TWISTS[id] : null);
const twistName = (id) => { const t = twist(id); return t ? t.name : ''; };
const pulse = (t) => 1 + 0.12 * Math.max(0, 1 - 4 * (Math.ceil(t) - t));

function heading(me) {
  let f = null;
  if (F.jet) f = me.plane.f;
  else if ((me.ph === 'ride' || me.ph === 'reel') && me.host) f = me.host.f;
  else if (me.ph === 'missile' && S.cam && typeof S.cam.getWorldDirection === 'function') f = S.cam.getWorldDirection(DIR);
  if (f && (f.x !== 0 || f.z !== 0)) return Math.atan2(f.x, -f.z);
  return Number.isFinite(me.yaw) ? me.yaw : 0;
}

// 3. The counts.
function counts(u, jetsN) {
  const n = alive().length;
  const hot = jetsN < n;
  const y = 56 * u;
  let x = 30 * u;
  x += text(num(n), x, y, 46 * u, opt(INK, 1, 600)) + 7 * u;
  x += text(n === 1 ? 'pilot' : 'pilots', x, y, 20 * u, opt(INK, 0.9, 600)) + 22 * u;
  const c = hot ? HOT : INK;
  const w = text(jetNum(jetsN), x, y, 46 * u, opt(c, 1, 600));
  const j = drawn.jets;
  j[0] = x; j[1] = y - 34 * u; j[2] = w; j[3] = 36 * u;
  drawn.hot = hot;
  text(jetsN === 1 ? 'jet' : 'jets', x + w + 7 * u, y, 20 * u, opt(c, 0.9, 600));
}

// 4. The round and the twist.
function round(u, ro) {
  const ph = ro.ph;
  const end = ph === 'intro' || ph === 'final';
  text(end ? 'The final' : roundOf(ro.n), 30 * u, 90 * u, 22 * u, opt(GOLD, 1, 700));
  const tw = Array.isArray(ro.tw) ? ro.tw : null;
  let line = '';
  if (tw && tw.length && (ph === 'scramble' || ph === 'call')) {
    if (F.me.bounty) line = 'The bounty is on you';
    else if (tw.length > 1) line = both(twistName(tw[0]), twistName(tw[1]));
    else { const t = twist(tw[0]); line = t ? t.text : ''; }
  } else if (end) line = 'Lose your jet and you are out';
  else if (ph === 'rest') line = 'Nobody can touch you. Breathe';
  else if (ro.n === 1) line = 'Find a seat before the horn';
  if (line) text(line, 30 * u, 114 * u, 17 * u, opt(INK, 0.92, 600));
}

// 5. The clocks; 6. stopped time and the Switch.
function clocks(u, ro, top) {
  const W = F.W, H = F.H, cx = W / 2, me = F.me, t = ro.t;
  const s = Math.max(0, Math.ceil(t));
  if (ro.ph === 'scramble') text(lastCall(s), 30 * u, 142 * u, 20 * u, opt(INK, 0.95, 600));
  else if (ro.ph === 'call') {
    const safe = seated(me);
    const doomed = F.jet && !!me.plane.doom;
    const k = safe ? 1 : pulse(t);
    const line = doomed ? blows(s) : safe ? holdSeat(s) : findSeat(s);
    text(line, cx, top, 40 * u * k, opt(safe ? GREEN : HOT, 1, 700, 'center'));
    if (s <= 5 && s > 0) text(big(s), cx, H * 0.62, 190 * u, opt(safe ? INK : HOT, 0.32, 700, 'center'));
  } else if (ro.ph === 'rest' && t <= 4.4) {
    const line = ro.n < 4 && alive().length > 4 ? roundIn(ro.n + 1, s) : finalIn(s);
    text(line, cx, top, 34 * u, opt(INK, 1, 700, 'center'));
  } else if (ro.ph === 'intro') entrance(F, ro);
  if (L.still > 0) text(stopped(Math.ceil(L.still)), cx, H * 0.6, 170 * u, opt(ICE, 0.4, 700, 'center'));
  else if (F.jet && Array.isArray(ro.tw) && ro.tw.includes('shuffle') && ro.trade < 3 && ro.trade > 0) {
    text(switchIn(Math.ceil(ro.trade)), cx, top + 92 * u, 30 * u, opt(GOLD, 1, 700, 'center'));
  }
}

// The radio's subtitle box at the top right: the small news start under it while it
// shows, instead of printing over it.
let comms = null;
function under(u) {
  if (!comms) comms = el('comms');
  const c = comms;
  if (!c || typeof c.offsetHeight !== 'number' || !c.firstChild) return 0;
  const r = c.firstChild;
  if (!r.firstChild || !(r.offsetHeight > 0)) return 0;
  return c.offsetTop + r.offsetTop + r.offsetHeight + 4 * u;
}

// 7. The news.
function feed(u, ro, top) {
  const list = L.feed, W = F.W;
  const y0 = Math.max(40 * u, under(u) + 17 * u);
  let n = 0;
  for (let i = list.length - 1; i >= 0 && n < 4; i--) {
    const e = list[i];
    if (e.big) continue;
    const a = Math.max(0, Math.min(1, (6 - e.t) * 1.5));
    if (a > 0) text(e.text, W - 30 * u, y0 + 24 * u * n, 17 * u, opt(e.c || INK, a, 600, 'right'));
    n++;
  }
  const ph = ro ? ro.ph : '';
  if (ph === 'intro' || (ph === 'call' && ro.len - ro.t < 2.5)) return;
  for (let i = list.length - 1; i >= 0; i--) {
    const e = list[i];
    if (!e.big) continue;
    if (e.t < 2.3) {
      const y = top + (ph === 'call' || ph === 'rest' ? 46 * u : 0);
      const size = 38 * u * (1 + 0.25 * Math.exp(-12 * e.t));
      text(e.text, W / 2, y, size, opt(e.c || INK, Math.max(0, Math.min(1, (2.3 - e.t) * 3)), 700, 'center'));
    }
    break;
  }
}

// 9. The storm.
function storm(u, ro) {
  const ph = ro ? ro.ph : '';
  const d = fromEye(F.at), r = L.zone.r;
  if (d > r) {
    if (ph !== 'rest' && ph !== 'intro') {
      text('In the storm. Turn back.', F.W / 2, F.H * 0.44, 28 * u, opt(HOT, 0.75 + 0.25 * Math.sin(9 * F.clock), 700, 'center'));
    }
  } else if (r - d < 700 && r > 1200) text('Storm ahead', F.W / 2, F.H * 0.44, 22 * u, opt(ICE, 1, 600, 'center'));
}

// A power can be used now.
function usable(W, end) {
  if (end) return false;
  const me = F.me;
  switch (W.key) {
    case 'Digit1': return F.jet;
    case 'Digit2': {
      const T = S.target;
      return F.jet && !!T && !!T.pilot && up(T) && T.pos.distanceTo(me.plane.pos) <= 3500;
    }
    case 'Digit4': return !(L.still > 0);
    default: return true;
  }
}

// 13. Nerve, with the powers; 16. a refused power. In a jet the block keeps right of
// the HUD's altitude column and tally; where that leaves less than the full 250 u,
// the powers show as a row of their number caps (their names are in the key list).
function nerve(u, dt) {
  const me = F.me, W = F.W, H = F.H;
  const k = Number.isFinite(me.nerve) ? me.nerve : 0;
  const right = W - 30 * u;
  let x = right - 250 * u;
  if (F.jet) {
    const l = layout(W, H);
    x = Math.min(right - 90 * u, Math.max(x, l.R + 83 * l.k + 12));
  }
  const bw = right - x, full = bw >= 250 * u - 0.5;
  const y = H - (F.jet ? 150 : 40) * u - 10 * u;
  box(x, y, bw, 10 * u, 5 * u, INK, 0.25);
  const c = L.slow ? ICE : k >= 0.995 ? HOT : INK;
  box(x, y, Math.max(9 * u, k * bw), 10 * u, 5 * u, c, 1);
  text('Nerve', x, y - 10 * u, 17 * u, opt(INK, 0.92, 600));
  if (!net.on) {
    CHIP.a = k < 0.06 ? 0.4 : 1; CHIP.hot = false; CHIP.measure = true;
    const w = chip('X', 'slow', 0, 0, 0.8 * u, CHIP);
    CHIP.measure = false;
    chip('X', 'slow', right - w, y - 16 * u, 0.8 * u, CHIP);
  }
  const ro = L.ro, ph = ro ? ro.ph : '';
  const end = ph === 'rest' || ph === 'intro' || ph === 'final';
  const n = Math.min(POWERS.length, 4);
  let cx = x;
  for (let i = 0; i < n; i++) {
    const P = POWERS[i];
    const cost = Number(P.cost);
    if (cost < 1) box(x + cost * bw - u, y, 2 * u, 10 * u, 0, DARK, 1);
    const ok = k >= cost && usable(P, end);
    CHIP.a = ok ? 1 : 0.42; CHIP.hot = ok; CHIP.measure = false;
    const kn = Number.isInteger(P.n) && P.n >= 1 && P.n <= 4 ? POWER_KEYS[P.n - 1] : '';
    if (full) chip(kn, P.name, x, y - 48 * u - 31 * u * (n - 1 - i), 0.9 * u, CHIP);
    else cx += chip(kn, '', cx, y - 44 * u, 0.9 * u, CHIP) + 6 * u;
  }
  refused(F, dt, right, y - 128 * u);
  // From the highest chip to the bar's foot.
  const top = full ? y - 48 * u - 31 * u * Math.max(0, n - 1) - 13 * u : y - 44 * u - 13 * u;
  const r = drawn.nerve;
  r[0] = x; r[1] = top; r[2] = right - x; r[3] = y + 10 * u - top;
}

// 14. The body.
function body(u) {
  const me = F.me;
  if (F.jet || !me.alive) return;
  const cx = F.W / 2;
  if (me.hp < 99) bar('Health', cx, F.H - 150 * u, 220 * u, 8 * u, me.hp / 100, HOT, u);
  if (me.ph === 'foot') bar('Warmth', cx, F.H - 112 * u, 220 * u, 8 * u, me.warm, me.warm < 0.3 ? HOT : ICE, u);
}

export function frame(dt) {
  const step = Number.isFinite(dt) && dt > 0 ? dt : 0;
  const me = L.on ? L.me : null;
  lessons.watch(me);
  // 2. The flash fades whether or not anything is drawn.
  if (L.flash > 0) L.flash = Math.max(0, L.flash - 2.6 * step);
  drawn.on = false;
  if (!me || S.mode !== 'play') { hide(); return; }
  const s = fit();
  if (!s) return;
  F.clock += step;
  const u = s.u, W = s.W, H = s.H, ro = L.ro;
  F.W = W; F.H = H; F.u = u; F.me = me; F.ro = ro;
  F.jet = me.alive && me.ph === 'fly' && !!me.plane;
  const ph = ro ? ro.ph : '';
  F.end = ph === 'intro' || ph === 'final';
  F.at.copy(where(me));
  F.h = heading(me);
  F.list = jets();
  drawn.on = true;
  const top = Math.max(0.27 * H, 170);
  if (L.flash > 0) box(0, 0, W, H, 0, INK, Math.min(1, 0.85 * L.flash));
  counts(u, F.list.length);
  if (ro) { round(u, ro); clocks(u, ro, top); }
  feed(u, ro, top);
  map(F);
  storm(u, ro);
  marks(F);
  nerve(u, step);
  body(u);
  if (ph !== 'intro') press(F);
}

// ---- The result panel ----

const BUTTONS = Object.freeze(['lagain', 'lwatch', 'lfilm', 'lquit']);
let shown = 0;


function whatLines(e, what) {
  if (!e) return;
  const d = globalThis.document;
  if (!d || typeof d.createElement !== 'function' || typeof e.append !== 'function') {
    e.textContent = what.map(([n, w]) => n + ' ' + w).join('\n');
    return;
  }
  e.textContent = '';
  for (const [n, w] of what) {
    const line = d.createElement('span');
    const b = d.createElement('b');
    b.textContent = String(n);
    line.append(b, w);
    e.append(line);
  }
}

// The buttons wait 450 ms (a finger still on a key skips nothing), then the first
// one shown takes the focus, unless newer results came in or the game left "over".
function settle() {
  const mine = ++shown;
  for (const id of BUTTONS) { const b = el(id); if (b) b.disabled = true; }
  const t = setTimeout(() => {
    if (mine !== shown) return;
    let first = null;
    for (const id of BUTTONS) {
      const b = el(id);
      if (!b) continue;
      b.disabled = false;
      if (!first && !b.hidden) first = b;
    }
    if (S.mode === 'over' && first && typeof first.focus === 'function') first.focus();
  }, 450);
  if (t && typeof t.unref === 'function') t.unref();
}

// The player's record P and the stored best (runs and wins with this match, the best
// place before it) into the result panel.
export function results(P, rec) {
  if (!P) return;
  const w = words(P, rec, L.ro);
  put('lround', w.round);
  put('lplace', w.place);
  put('lhow', w.how);
  whatLines(el('lwhat'), w.what);
  put('lbest', w.best);
  settle();
}
