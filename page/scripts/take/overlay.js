// One Take's overlay, drawn each frame over the picture: the wipe between takes, the
// fade after a cut, marks on the jets, the clock, the score, the chain and its
// notices, the nerve, the missiles, the jet's health, the director's notes and the
// key to press next. It reads the run from `K` and allocates nothing once warm.
import { S } from '../core/state.js';
import { up } from '../sim/plane.js';
import { K } from './run.js';
import { list as noteList, done as notesDone } from './notes.js';
import { fit, hide, place, edge, text, box, chip, row, pen, opt, sheet, INK, HOT, GOLD } from './draw.js';
import { known, watch, forget } from './know.js';
import { commas, memo, memo2, clock, hotClock, nextGrade } from './words.js';
import { calm } from './calm.js';

export const ICE = '#9fd8ff';
const BLACK = '#05090d';
const GOLDS = Object.freeze({ gold: true, goldKill: true });

const clamp01 = (v) => (v > 0 ? (v < 1 ? v : 1) : 0);
const clampR = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);
const fin = (v, d = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const dist = (a, b) => {
  const x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return Math.sqrt(x * x + y * y + z * z);
};
const planeOf = (c) => (c && c.p && c.p.pos ? c.p : c && c.pos ? c : null);

// What the overlay keeps between frames: the score shown, and the ages of notices
// it notices starting (a cut, a halving, a note ticked off, a bank).
const V = {
  shown: 0, t: 0, takes: 0, cutT: 99, cutK: 9, halfT: 99, halfK: 9, tick: null, tickT: 99,
  bankK: null, bankV: 0, bankT: 99, loaded: false,
};

// What the last frame drew (for tests and the test console).
export const drawn = { on: false, wipe: false, fade: 0, rings: 0, grab: false, gx: 0, gy: 0, gr: 0, vchip: false,
  brackets: 0, bars: 0, pointers: 0, dots: 0, arrows: 0, gold: null, clock: '', hints: null, notices: 0 };

export function reset() {
  V.shown = 0; V.t = 0; V.takes = K.takes; V.cutT = 99; V.cutK = fin(K.cutT, 9); V.halfT = 99;
  V.halfK = fin(K.halfT, 9); V.tick = K.ticked; V.tickT = 99; V.bankK = null; V.bankV = 0; V.bankT = 99;
  forget();
}

// ---- Small shapes ----

function ring(cx, cy, r, w, c, a = 1) {
  const s = sheet();
  if (!s || !(r > 0) || !(a > 0.004)) return;
  const g = pen(c, a);
  g.strokeStyle = c; g.lineWidth = w;
  g.beginPath();
  g.arc(cx, cy, r, 0, 6.2832);
  g.stroke();
}
function dot(cx, cy, r, c, a = 1) {
  const g = sheet() && pen(c, a);
  if (!g || !(r > 0)) return;
  g.beginPath();
  g.arc(cx, cy, r, 0, 6.2832);
  g.fill();
}
// A small triangle pointing down at (x, y).
function pointer(x, y, s, c) {
  const g = sheet() && pen(c, 1, true, s);
  if (!g) return;
  g.beginPath();
  g.moveTo(x, y);
  g.lineTo(x - 0.7 * s, y - 1.1 * s);
  g.lineTo(x + 0.7 * s, y - 1.1 * s);
  g.closePath();
  g.fill();
}
// Four corner brackets around (x, y), half size h.
function brackets(x, y, h, w, c) {
  const s = sheet();
  if (!s) return;
  const g = pen(c, 1);
  const l = 0.4 * h;
  g.strokeStyle = c; g.lineWidth = w;
  g.beginPath();
  for (let i = 0; i < 4; i++) {
    const sx = i & 1 ? 1 : -1, sy = i & 2 ? 1 : -1;
    const cx = x + sx * h, cy = y + sy * h;
    g.moveTo(cx - sx * l, cy); g.lineTo(cx, cy); g.lineTo(cx, cy - sy * l);
  }
  g.stroke();
}
// A bar: its track and the share filled.
function bar(x, y, w, h, share, c, a = 1) {
  box(x, y, w, h, h / 2, INK, 0.22 * a);
  const f = clamp01(share);
  if (f > 0.001) box(x, y, w * f, h, h / 2, c, a);
}

// ---- Step 2: between takes ----

const TAKE = memo((n) => 'Take ' + n);
const LOST = memo((v) => 'Chain lost: ' + commas(v));
function wiped(W, H, u) {
  const a = clamp01(fin(K.t) / 0.16);
  box(0, 0, W, H, 0, BLACK, a);
  if (a < 1) return;
  text(TAKE(fin(K.takes, 1) + 1), W / 2, H / 2, 84 * u, opt(INK, 1, 800, 'center'));
  const lost = fin(K.lostChain);
  if (lost > 500) text(LOST(Math.round(lost)), W / 2, H / 2 + 56 * u, 26 * u, opt(HOT, 1, 700, 'center'));
}

// ---- Steps 4 and 5: marks ----

const Q = { x: 0, y: 0, w: 0, sx: 0, sy: 0 };
const CH = { a: 1, hot: true, measure: false };
const CM = { a: 1, hot: true, measure: true };

function marks(W, H, u, cam) {
  const me = S.me, ph = K.ph, out = ph !== 'fly';
  const cand = ph === 'leap' ? planeOf(K.cand) : null;
  const lock = ph === 'fly' ? K.lockOn : null;
  const held = out ? K.on_ : null;
  const list = K.pack;
  for (let i = 0; i < list.length; i++) {
    const e = list[i], p = e && e.p;
    if (!p || !p.pos || !up(p) || e.role === 'husk' || e === held || (held && held.p === p)) continue;
    const ghost = e.role === 'ghost';
    if (p === me && !(ph === 'leap' && ghost)) continue;
    const gold = e.role === 'gold';
    if (!place(p.pos, Q)) {
      if (gold) { edge(p.pos, Q, W, H, u, GOLD, 14 * u); drawn.arrows++; drawn.gold = 'arrow'; }
      continue;
    }
    const d = Math.max(1, dist(p.pos, cam));
    const r = clampR((9.5 / d) * H, 15 * u, 90 * u);
    if (p === cand) {
      const R = (r + 12 * u) * (calm() ? 1 : 1 + 0.05 * Math.sin(14 * V.t));
      ring(Q.sx, Q.sy, R, 3.5 * u, gold ? GOLD : HOT);
      drawn.rings++; drawn.grab = true; drawn.gx = Q.sx; drawn.gy = Q.sy; drawn.gr = R;
      const w = chip('V', '', 0, 0, u, CM);
      chip('V', '', Q.sx - w / 2, Q.sy - R - 20 * u, u, CH);
      drawn.vchip = true;
      continue;
    }
    if (p === lock) {
      brackets(Q.sx, Q.sy, r, 2.6 * u, gold ? GOLD : INK);
      drawn.brackets++;
      const full = fin(e.hp, 100) > 0 ? fin(e.hp, 100) : 100, left = clamp01(fin(p.hp) / full);
      if (left < 0.999) { bar(Q.sx - r, Q.sy + r + 8 * u, 2 * r, 5 * u, left, HOT); drawn.bars++; }
      continue;
    }
    if (gold) { pointer(Q.sx, Q.sy - r - 6 * u, 14 * u, GOLD); drawn.pointers++; drawn.gold = 'pointer'; continue; }
    if (dist(p.pos, me ? me.pos : cam) > 90) { dot(Q.sx, Q.sy - 0.6 * r - 8 * u, 3 * u, ghost ? ICE : INK, 0.85); drawn.dots++; }
  }
}

// The first munition aimed at the player within 1400 m, or null.
function incoming() {
  const me = S.me, l = S.msls;
  if (!me || !l) return null;
  for (let i = 0; i < l.length; i++) {
    const m = l[i];
    if (m && m.tgt === me && m.pos && m.alive !== false && m.pos.distanceToSquared(me.pos) < 1960000) return m;
  }
  return null;
}

// ---- Step 6: the clock ----

const PLUS = memo((n) => '+' + n + ' seconds');
function clockAt(W, u, reduced) {
  const y = 58 * u;
  if (!(fin(K.clock) > 0)) {
    drawn.clock = 'Finish the chain';
    text('Finish the chain', W / 2, y, 34 * u, opt(HOT, 1, 700, 'center'));
  } else {
    const t = fin(K.clock), s = clock(t);
    drawn.clock = s;
    if (hotClock(t)) {
      const since = Math.ceil(t) - t;
      const k = !reduced && since < 0.25 ? 1 + 0.25 * (1 - since / 0.25) : 1;
      text(s, W / 2, y, 44 * u * k, opt(HOT, 1, 700, 'center'));
    } else text(s, W / 2, y, 40 * u, opt(INK, 1, 600, 'center'));
  }
  const b = K.bonus;
  if (b && typeof b === 'object') {
    const age = fin(b.t, 99), n = Math.round(fin(b.s, fin(b.v, fin(b.add, fin(b.n)))));
    if (age < 1.6 && n > 0) {
      const rise = reduced ? 0 : 8 * age;
      text(PLUS(n), W / 2, y + 34 * u - rise, 20 * u, opt(n > 5 ? GOLD : INK, clamp01((1.6 - age) / 0.5), 700, 'center'));
    }
  }
}

// ---- Step 7: the score ----

const SCORE = memo(commas);
const BEST = memo((v) => "Today's best " + commas(v));
const NEXT = memo2((name, v) => name + ' at ' + commas(v));
function worth() {
  const c = K.chain;
  return c ? Math.round(fin(c.base) * fin(c.n)) : 0;
}
function scoreAt(dt, u, reduced) {
  const goal = fin(K.score);
  if (reduced) V.shown = goal;
  else {
    V.shown += (goal - V.shown) * Math.min(1, 9 * fin(dt));
    if (Math.abs(goal - V.shown) <= 3) V.shown = goal;
  }
  const x = 36 * u;
  text(SCORE(Math.round(V.shown)), x, 60 * u, 38 * u, opt(INK, 1, 700));
  const b = K.best, day = K.R ? K.R.seed : NaN;
  const best = b && b.d === day ? fin(b.day) : 0;
  if (best > 0) {
    if (goal + worth() <= best) text(BEST(best), x, 86 * u, 16 * u, opt(INK, 0.8, 600));
    else text('Best take yet', x, 86 * u, 16 * u, opt(GOLD, 1, 700));
  } else {
    const n = nextGrade(goal);
    if (n) text(NEXT(n.name, n.v), x, 86 * u, 16 * u, opt(INK, 0.8, 600));
  }
}

// ---- Step 8: the chain and its notices ----

const TIMES = memo((n) => '×' + n);
const BASE = memo(commas);
const BANK = memo((v) => '+' + commas(v));
const POPS = [0, 1, 2, 3, 4].map(() => memo2((name, v) => name + '  +' + commas(v)));
function chainAt(W, H, u, reduced) {
  const c = K.chain, x = W - 36 * u, y = H - 120 * u;
  drawn.notices = 0;
  if (c && fin(c.n) > 0) {
    const n = Math.round(fin(c.n));
    const size = (44 + 3 * Math.min(n, 14)) * u * (reduced ? 1 : 1 + 0.3 * clamp01(fin(c.pop)));
    const w = text(TIMES(n), x, y, size, opt(n >= 10 ? GOLD : HOT, 1, 800, 'right'));
    text(BASE(Math.round(fin(c.base))), x - w - 12 * u, y, 22 * u, opt(INK, 0.9, 700, 'right'));
    const left = fin(c.t), max = fin(c.max) > 0 ? fin(c.max) : 4.6;
    const col = K.ph !== 'fly' ? ICE : left < 1.4 ? HOT : INK;
    bar(x - 200 * u, y + 12 * u, 200 * u, 6 * u, left / max, col);
    // The notices, newest first, above the chain and never above 52 % of the height.
    const l = K.pops;
    if (Array.isArray(l)) {
      let py = y - size - 10 * u;
      for (let i = l.length - 1, k = 0; i >= 0 && k < 5; i--, k++) {
        const p = l[i];
        if (!p) continue;
        const age = fin(p.t);
        const a = clamp01((2.4 - age) / 0.4);
        if (!(a > 0)) continue;
        const big = !!p.big;
        const sz = (big ? 24 : 19) * u * (reduced ? 1 : 1 + 0.35 * clamp01(1 - age / 0.3));
        if (py - sz < 0.52 * H) break;
        text(POPS[k](String(p.name), Math.round(fin(p.v))), x, py, sz, opt(GOLDS[p.id] ? GOLD : INK, a, big ? 800 : 600, 'right'));
        drawn.notices++;
        py -= sz + 8 * u;
      }
    }
  } else if (V.bankT < 1.5 && V.bankV > 0) {
    const big = V.bankV > 10000, a = clamp01((1.5 - V.bankT) / 0.6);
    text(BANK(V.bankV), x, y - (reduced ? 0 : 30 * u * V.bankT), (big ? 52 : 38) * u, opt(big ? GOLD : INK, a, 800, 'right'));
  }
  if (V.halfT < 1.5) text('Shot down: chain halved', x, y + 40 * u, 18 * u, opt(HOT, 1, 700, 'right'));
}

// ---- Step 9: the nerve, the missiles, the jet ----

const XC = { a: 1, hot: false, measure: false };
function nerveAt(W, H, u) {
  const n = clamp01(fin(K.nerve)), x = W - 36 * u, w = 180 * u, y = H - 34 * u;
  const kw = chip('X', '', 0, 0, u, CM);
  const bx = x - kw - 10 * u - w;
  text('Nerve', bx, y - 16 * u, 15 * u, opt(INK, 0.85, 600));
  bar(bx, y - 4 * u, w, 8 * u, n < 0.01 ? 0 : n, K.slow ? ICE : n > 0.97 ? HOT : INK);
  XC.a = n <= 0.1 ? 0.4 : 1;
  chip('X', '', x - kw, y, u, XC);
}
function armsAt(H, u) {
  const x = 36 * u, y = H - 34 * u, n = clampR(Math.floor(fin(K.msl)), 0, 3);
  text('Missiles', x, y - 16 * u, 15 * u, opt(INK, 0.85, 600));
  for (let i = 0; i < 3; i++) {
    const px = x + i * 22 * u;
    if (i < n) box(px, y - 6 * u, 16 * u, 10 * u, 3 * u, INK, 1);
    else {
      box(px, y - 6 * u, 16 * u, 10 * u, 3 * u, INK, 0.2);
      if (i === n) box(px, y - 6 * u, 16 * u * clamp01(fin(K.mslT) / 2.6), 10 * u, 3 * u, INK, 0.6);
    }
  }
  const me = S.me;
  if (K.ph === 'fly' && me && fin(me.hp, 100) < 75) {
    const hp = fin(me.hp, 100);
    text('Jet', x, y - 56 * u, 15 * u, opt(INK, 0.85, 600));
    bar(x, y - 44 * u, 140 * u, 8 * u, hp / 100, hp < 35 ? HOT : INK);
  }
}

// ---- Step 10: the director's notes ----

const TICK = memo((t) => '✓ ' + t);
const HEAD = new Map();
function noteLine(n, on) {
  let l = HEAD.get(n.id);
  if (!l) { l = ['○  ' + n.text, '✓  ' + n.text]; HEAD.set(n.id, l); }
  return l[on ? 1 : 0];
}
const ALL = Object.freeze({ n: 3 });
function notesAt(u) {
  const x = 36 * u;
  let y = 128 * u;
  const k = V.tick;
  if (k && V.tickT < 3.2) {
    const a = clamp01((3.2 - V.tickT) / 0.4);
    text(TICK(String(k.text)), x, y, 20 * u, opt(GOLD, a, 700));
    text(fin(k.n) >= ALL.n ? 'All three notes done' : '+5,000', x, y + 24 * u, 16 * u, opt(INK, a, 600));
    return;
  }
  if (!(fin(K.run) < 6) || !K.R) return;
  const day = K.R.seed, ids = notesDone(day);
  if (ids.length >= 3) return;
  const a = clamp01((6 - fin(K.run)) / 0.5);
  text("Director's notes", x, y, 15 * u, opt(INK, 0.75 * a, 700, 'left', 1));
  const l = noteList(day);
  for (let i = 0; i < l.length; i++) {
    const on = ids.includes(l[i].id);
    y += 22 * u;
    text(noteLine(l[i], on), x, y, 16 * u, opt(on ? GOLD : INK, a, 600));
  }
}

// ---- Step 11: what to press ----

const H = (k, l, hot) => Object.freeze([k, l, !!hot]);
export const HINT = Object.freeze({
  rideFoe: Object.freeze([H('Space', 'Steal it', 1), H('F', 'Blow it up', 1), H('V', 'Jump off', 1)]),
  rideOwn: Object.freeze([H('Space', 'Get back in', 1), H('V', 'Jump off', 1)]),
  grab: Object.freeze([H('V', 'Grab on', 1)]),
  steer: Object.freeze([H('Arrows', 'Steer to a jet')]),
  roll: Object.freeze([H('Z', 'Roll to shake it off', 1)]),
  start: Object.freeze([H('Arrows', 'Steer'), H('Space', 'Shoot'), H('F', 'Missile')]),
  jump: Object.freeze([H('V', 'Jump out of your jet', 1)]),
  slow: Object.freeze([H('X', 'Hold for slow motion')]),
  burn: Object.freeze([H('Shift', 'Faster')]),
});
const RP = { a: 1, hot: false, measure: false };

function near(me, m) {
  const l = K.pack;
  for (let i = 0; i < l.length; i++) {
    const e = l[i], p = e && e.p;
    if (p && p !== me && p.foe && up(p) && p.pos.distanceToSquared(me.pos) < m * m) return true;
  }
  return false;
}
function goldOut() {
  const l = K.pack;
  for (let i = 0; i < l.length; i++) if (l[i] && l[i].role === 'gold' && up(l[i].p)) return true;
  return false;
}

// Which hint row applies now (null: none).
export function hint() {
  const ph = K.ph, me = S.me, run = fin(K.run);
  if (ph === 'ride') return K.on_ && K.on_.p === me ? HINT.rideOwn : HINT.rideFoe;
  if (ph === 'leap') return planeOf(K.cand) ? HINT.grab : HINT.steer;
  if (ph !== 'fly' || !me) return null;
  if (incoming() && known('roll') < 5) return HINT.roll;
  const jump = known('jump');
  if (run < 5.5 && jump < 3) return HINT.start;
  if (run > 6 && jump < 3 && near(me, 300)) return HINT.jump;
  if (run > 12 && fin(K.nerve) > 0.55 && known('slow') < 2) return HINT.slow;
  if (run > 20 && jump > 0 && goldOut() && known('burn') < 3) return HINT.burn;
  return null;
}

function pressAt(W, H, u, reduced) {
  const h = hint();
  drawn.hints = h;
  if (!h) return;
  const y = H - 78 * u;
  RP.a = h === HINT.jump && !reduced ? 0.7 + 0.3 * Math.sin(6 * V.t) : 1;
  row(h, W / 2, y, u, RP);
  if (h === HINT.rideFoe || h === HINT.rideOwn) {
    const share = Number.isFinite(K.grip) ? K.grip / 4.5 : 1 - fin(K.t) / 4.5;
    bar(W / 2 - 120 * u, y + 22 * u, 240 * u, 5 * u, share, share < 0.3 ? HOT : INK);
  }
}

// ---- The frame ----

// The notices whose start the overlay sees for itself: a counter reset or a new record.
function notice(dt) {
  const d = fin(dt);
  V.t += d;
  V.cutT += d; V.halfT += d; V.tickT += d; V.bankT += d;
  if (K.takes !== V.takes) { V.takes = K.takes; V.cutT = 0; }
  const c = fin(K.cutT, 9);
  if (c < V.cutK) V.cutT = c;
  V.cutK = c;
  const h = fin(K.halfT, 9);
  if (h < V.halfK) V.halfT = h;
  V.halfK = h;
  if (K.ticked !== V.tick) { V.tick = K.ticked; V.tickT = K.ticked ? 0 : 99; }
  const bk = K.bankT;
  if (bk !== V.bankK && K.banked !== undefined) { V.bankK = bk; V.bankV = Math.round(fin(K.banked)); V.bankT = 0; }
}

export function frame(dt) {
  drawn.on = false;
  if (!K.on || (S.mode !== 'play' && S.mode !== 'pause')) { hide(); return; }
  if (S.mode === 'play') watch(dt);
  const s = fit();
  if (!s) return;
  drawn.on = true;
  if (S.mode === 'pause') return;
  notice(dt);
  const W = s.W, Hh = s.H, u = s.u, reduced = calm();
  drawn.rings = 0; drawn.grab = false; drawn.vchip = false; drawn.brackets = 0; drawn.bars = 0;
  drawn.pointers = 0; drawn.dots = 0; drawn.arrows = 0; drawn.gold = null; drawn.hints = null;
  drawn.wipe = K.ph === 'wipe';
  if (drawn.wipe) { wiped(W, Hh, u); return; }
  drawn.fade = V.cutT < 0.25 ? 1 - V.cutT / 0.25 : 0;
  if (drawn.fade > 0) box(0, 0, W, Hh, 0, BLACK, drawn.fade);
  const cam = S.cam && S.cam.position ? S.cam.position : S.me ? S.me.pos : null;
  if (cam) marks(W, Hh, u, cam);
  if (K.ph === 'fly') {
    const m = incoming();
    if (m && !place(m.pos, Q)) { edge(m.pos, Q, W, Hh, u, HOT, 14 * u); drawn.arrows++; }
  }
  clockAt(W, u, reduced);
  scoreAt(dt, u, reduced);
  chainAt(W, Hh, u, reduced);
  nerveAt(W, Hh, u);
  armsAt(Hh, u);
  notesAt(u);
  pressAt(W, Hh, u, reduced);
}
