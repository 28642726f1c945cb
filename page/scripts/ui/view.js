// Screen helpers shared by the HUD and the menus: projecting world points, a radio
// speaker's signal quality and the minutes-and-seconds text.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp } from '../core/math.js';
import { HB, nearest } from '../world/base.js';
import { blocked } from '../world/sight.js';
import { groundH } from '../render/world.js';
import {
  LAY, layout, note, noteText, clearRects, textW, column, room, label, nameRoom, ADV, BLOCK_UP, BLOCK_DOWN, ALT_DOWN,
} from './layout.js';

const _p = new Vector3();

// A world point as [x, y, in front] in CSS pixels of the window. A point that is
// not finite lands off screen behind the camera, so nothing draws it.
export function proj(p, out = [0, 0, false]) {
  const cam = S.cam;
  if (!cam || !p || !Number.isFinite(p.x) || !Number.isFinite(p.y) || !Number.isFinite(p.z)) {
    out[0] = -1e4; out[1] = -1e4; out[2] = false;
    return out;
  }
  _p.copy(p).applyMatrix4(cam.matrixWorldInverse);
  const front = _p.z < -1;
  _p.applyMatrix4(cam.projectionMatrix);
  const x = (_p.x * 0.5 + 0.5) * (S.W || 0), y = (0.5 - _p.y * 0.5) * (S.H || 0);
  // Points near the camera plane project to huge or non-finite values.
  out[0] = Number.isFinite(x) ? clamp(x, -1e5, 1e5) : -1e4;
  out[1] = Number.isFinite(y) ? clamp(y, -1e5, 1e5) : -1e4;
  out[2] = front && Number.isFinite(x) && Number.isFinite(y);
  return out;
}

// How well a speaker comes through, 0.3..1: distance and ridges for a wingman, the
// nearest tower's distance, the controller's radar shadow low down, and a damaged
// HUD system's crackle.
export function sigQ(who) {
  const me = S.me;
  if (!me || !me.pos) return 1;
  let q = 1;
  const list = S.planes;
  let p = null;
  if (typeof who === 'string' && who) {
    for (let i = 0; i < list.length; i++) if (list[i] !== me && list[i].name === who) { p = list[i]; break; }
  }
  if (p && p.pos) {
    const d = p.pos.distanceTo(me.pos);
    q = 1.02 - clamp(d / 16000, 0, 0.4);
    if (p.alive && !p.gs && !p.away && blocked(me.pos, p.pos) === 'RIDGE') q -= 0.3;
  } else if (who === 'Tower') {
    const b = nearest(me.pos);
    // The copy of the base nearest the jet across the world tile.
    const dx = me.pos.x - b.x, dz = me.pos.z - b.z, T = 40960;
    const d = Math.hypot(dx - Math.round(dx / T) * T, me.pos.y - HB, dz - Math.round(dz / T) * T);
    q = 1.02 - clamp(d / 26000, 0, 0.45);
  } else if (who === 'Overlord') {
    q = me.pos.y - groundH(me.pos.x, me.pos.z) < 250 ? 0.7 : 0.93;
  }
  if (me.sys && me.sys.HUD < 1) q -= 0.28;
  q = clamp(q, 0.3, 1);
  return Number.isFinite(q) ? q : 0.3;
}

// Seconds rounded up, never below 0, as m:ss. Callers that draw it every frame keep
// the text until the whole second changes.
export function mmss(s) {
  const t = Math.max(0, Math.ceil(Number.isFinite(s) ? s : 0));
  const m = Math.floor(t / 60), r = t % 60;
  return m + ':' + (r < 10 ? '0' : '') + r;
}

// A distance on the glass in nautical miles with one decimal ("1.0 nm").
export function nm(d) {
  const k = Number.isFinite(d) ? Math.max(0, Math.round(d / 185.2)) : 0;
  return (k / 10).toFixed(1) + ' nm';
}

// ---- The HUD canvas ----------------------------------------------------------
//
// Everything is drawn in CSS pixels on a canvas of up to twice that resolution. Colour
// strings are fixed; opacity goes through globalAlpha, held to 0..1, and nothing is
// drawn at 0 (a canvas ignores a bad globalAlpha and keeps the last one).

const TAU = Math.PI * 2;
const DISPLAY = 'rgba(132,255,140,1)';
const WHITE = 'rgba(255,255,255,1)';
export const RED = 'rgba(255,92,70,.96)';
export const AMB = 'rgba(255,190,70,.96)';
export const GOLD = 'rgba(255,214,64,.98)';
export const BLU = 'rgba(120,205,255,.95)';
const SHADOW = 'rgba(0,18,6,.95)';
// Every text gets a dark outline under it: the display's green reads on white cloud and snow.
const OUTLINE = 'rgba(0,14,5,.9)';
// Behind the speed and altitude boxes, so their figures read over a target passing under.
const PLATE = 'rgba(0,16,6,.38)';
const COLOURS = { red: RED, blue: BLU, gold: GOLD, amb: AMB };
const colourOf = (c) => (typeof c === 'string' && COLOURS[c]) || AMB;
// The display's colour at a given opacity, for reticles that want it in the string.
const GREENS = [], WHITES = [];
for (let i = 0; i <= 100; i++) {
  GREENS.push('rgba(132,255,140,' + i / 100 + ')');
  WHITES.push('rgba(255,255,255,' + i / 100 + ')');
}
const FONTS = [];
const font = (n) => FONTS[n] || (FONTS[n] = n + 'px "B612 Mono", monospace');
const LABEL = 24;

let canvas = null, x = null, W = 640, H = 360, ratio = 1;
let white = false, outline = false;

export function initHud(el) {
  canvas = el || null;
  x = canvas && typeof canvas.getContext === 'function' ? canvas.getContext('2d') : null;
  outline = !!x && typeof x.strokeText === 'function';
}

// The canvas at width and height times min(device pixel ratio, 2), drawn at that scale.
export function sizeHud(w, h) {
  W = Number.isFinite(w) && w > 0 ? w : 1;
  H = Number.isFinite(h) && h > 0 ? h : 1;
  const r = Number(globalThis.devicePixelRatio);
  ratio = Number.isFinite(r) && r > 0 ? Math.min(r, 2) : 1;
  if (!canvas) return;
  canvas.width = Math.max(1, Math.round(W * ratio));
  canvas.height = Math.max(1, Math.round(H * ratio));
  if (canvas.style) { canvas.style.width = W + 'px'; canvas.style.height = H + 'px'; }
}

// The HUD's size in CSS pixels and its pixel ratio (one record, kept up to date).
const SIZE = { W, H, ratio };
export const hudSize = () => { SIZE.W = W; SIZE.H = H; SIZE.ratio = ratio; return SIZE; };

// Opacity for what follows; false when there is nothing to draw.
function alpha(a) {
  const k = a > 0 ? (a < 1 ? a : 1) : 0;
  x.globalAlpha = k;
  return k > 0;
}

function col(c) { x.strokeStyle = c; x.fillStyle = c; }
const green = (a) => {
  const i = a > 0 ? (a < 1 ? Math.round(a * 100) : 100) : 0;
  return white ? WHITES[i] : GREENS[i];
};
const disp = () => (white ? WHITE : DISPLAY);

function seg(x0, y0, x1, y1) { x.moveTo(x0, y0); x.lineTo(x1, y1); }

// A poly-line through x, y pairs (up to eight points).
function ln(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) {
  x.beginPath();
  x.moveTo(a, b);
  x.lineTo(c, d);
  if (e !== undefined) x.lineTo(e, f);
  if (g !== undefined) x.lineTo(g, h);
  if (i !== undefined) x.lineTo(i, j);
  if (k !== undefined) x.lineTo(k, l);
  if (m !== undefined) x.lineTo(m, n);
  if (o !== undefined) x.lineTo(o, p);
  x.stroke();
}

function cir(cx, cy, r, from = 0, to = TAU) {
  if (!(r > 0)) return;
  x.beginPath();
  x.arc(cx, cy, r, from, to);
  x.stroke();
}

// Text over its dark outline; the outline carries the shadow, the face stays sharp. A
// given width squeezes the text into it.
function txt(s, tx, ty, align = 'left', size = 14, width = 0) {
  if (s === '' || s === undefined || s === null) return;
  x.textAlign = align;
  x.font = font(size);
  if (!outline) { if (width > 0) x.fillText(s, tx, ty, width); else x.fillText(s, tx, ty); return; }
  x.save();
  x.strokeStyle = OUTLINE;
  x.lineWidth = 3;
  if (width > 0) x.strokeText(s, tx, ty, width); else x.strokeText(s, tx, ty);
  x.shadowBlur = 0;
  if (width > 0) x.fillText(s, tx, ty, width); else x.fillText(s, tx, ty);
  x.restore();
}

// Peer or plug-in text on the canvas is cut to 24 characters.
const cut = (s) => (typeof s !== 'string' ? '' : s.length > LABEL ? s.slice(0, LABEL) : s);
const CAPS = new Map();
// Names in capitals, cut, kept per name so a frame makes no new text.
function caps(s) {
  if (typeof s !== 'string' || !s) return '';
  let c = CAPS.get(s);
  if (c === undefined) {
    if (CAPS.size > 256) CAPS.clear();
    c = cut(s).toUpperCase();
    CAPS.set(s, c);
  }
  return c;
}

// The tools each weapon reticle draws with.
export const tools = {
  x: null, ln, cir, txt, W: 0, H: 0, U: 0, RED, AMB, BLU, GOLD, green, bore: null,
};

const inView = (s) => !!s && s[2] && s[0] >= -20 && s[0] <= W + 20 && s[1] >= -20 && s[1] <= H + 20;

// An arrow towards a point off screen (away from it when it is behind), its tip on an
// ellipse of radii rx, ry round the centre, its label back towards the centre.
function edge(s, rx, ry, label, c) {
  const cx = W / 2, cy = H / 2;
  let dx = s[0] - cx, dy = s[1] - cy;
  if (!s[2]) { dx = -dx; dy = -dy; }
  if (!(dx * dx + dy * dy > 1e-6)) { dx = 0; dy = 1; }
  const a = Math.atan2(dy, dx), c0 = Math.cos(a), s0 = Math.sin(a);
  const tx = cx + rx * c0, ty = cy + ry * s0;
  col(c);
  x.beginPath();
  x.moveTo(tx, ty);
  x.lineTo(tx - 12 * c0 - 6 * s0, ty - 12 * s0 + 6 * c0);
  x.lineTo(tx - 12 * c0 + 6 * s0, ty - 12 * s0 - 6 * c0);
  x.closePath();
  x.fill();
  txt(label, tx - 30 * c0, ty - 27 * s0, 'center', 12);
}

function clear() {
  if (!x) return;
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  x.clearRect(0, 0, canvas && canvas.width ? canvas.width : W * ratio, canvas && canvas.height ? canvas.height : H * ratio);
  x.setTransform(ratio, 0, 0, ratio, 0, 0);
}

function begin() {
  x.lineWidth = 1.8;
  x.lineCap = 'round';
  x.lineJoin = 'round';
  x.shadowColor = SHADOW;
  x.shadowBlur = 5;
  x.textBaseline = 'middle';
  x.setLineDash(NODASH);
  tools.x = x; tools.W = W; tools.H = H; tools.U = Math.min(W, H) / 700;
}

const NODASH = [];
const DASH76 = [7, 6];
const DASH47 = [4, 7];

// ---- Flight symbology ----

function boresight(b) {
  x.beginPath();
  seg(b[0] - 16, b[1], b[0] - 5, b[1]);
  seg(b[0] + 5, b[1], b[0] + 16, b[1]);
  seg(b[0], b[1] - 5, b[0], b[1] - 14);
  x.stroke();
}

const RUNGS = [];
for (let i = 0; i <= 18; i++) RUNGS.push(String(i * 10));

function ladder(h) {
  const b = h.bore, ppd = h.ppd;
  if (!(ppd > 0)) return;
  x.save();
  x.beginPath();
  // Kept below the heading tape (on a short window the ladder would run over it) and
  // inside the middle, clear of the side blocks, narrower above the zone by the subtitle.
  const top = Math.max(b[1] - 190, 62 * LAY.k), lw = LAY.ladder, mw = LAY.mid;
  const z = Math.min(Math.max(LAY.keep.y, top), b[1] + 190);
  x.rect(b[0] - mw, top, 2 * mw, z - top);
  x.rect(b[0] - lw, z, 2 * lw, Math.max(0, b[1] + 190 - z));
  x.clip();
  x.translate(b[0], b[1]);
  x.rotate(-h.bank);
  const p = h.pitch * 57.29578, cb = Math.cos(h.bank);
  const lo = Math.ceil((p - 24) / 10) * 10, hi = Math.floor((p + 24) / 10) * 10;
  for (let r = lo; r <= hi; r += 10) {
    if (r < -90 || r > 90) continue;
    const y = (p - r) * ppd;
    // A rung whose middle sits at the clip's top edge would show only a cut label.
    if (b[1] + y * cb < top + 10) continue;
    if (r === 0) {
      alpha(1);
      x.beginPath();
      seg(-190, y, -48, y);
      seg(48, y, 190, y);
      x.stroke();
      continue;
    }
    const tick = r > 0 ? 9 : -9;
    alpha(1);
    if (r < 0) x.setLineDash(DASH76);
    x.beginPath();
    x.moveTo(-46, y + tick); x.lineTo(-46, y); x.lineTo(-104, y);
    x.moveTo(46, y + tick); x.lineTo(46, y); x.lineTo(104, y);
    x.stroke();
    if (r < 0) x.setLineDash(NODASH);
    alpha(0.55);
    const s = RUNGS[Math.abs(r) / 10];
    txt(s, -110, y, 'right', 12);
    txt(s, 110, y, 'left', 12);
  }
  x.restore();
  alpha(1);
}

function pathMarker(f) {
  x.beginPath();
  x.arc(f[0], f[1], 7, 0, TAU);
  seg(f[0] - 19, f[1], f[0] - 7, f[1]);
  seg(f[0] + 7, f[1], f[0] + 19, f[1]);
  seg(f[0], f[1] - 7, f[0], f[1] - 14);
  x.stroke();
}

// Number texts are made again only when the number they show changes.
function numText() {
  return { v: NaN, s: '' };
}
const T_KTS = numText(), T_MACH = numText(), T_G = numText(), T_ALT = numText(), T_AGL = numText();
const T_WAVE = numText(), T_KILLS = numText(), T_HP = numText();
function text(slot, v, make) {
  if (v !== slot.v) { slot.v = v; slot.s = make(v); }
  return slot.s;
}
const fKts = (v) => String(v);
const fMach = (v) => 'M ' + (v / 100).toFixed(2);
const fG = (v) => 'G ' + (v / 10).toFixed(1);
const fAlt = (v) => String(v);
const fAgl = (v) => 'GND ' + v;
const fWave = (v) => 'WAVE ' + v;
const fKills = (v) => 'KILLS ' + v;
const fHp = (v) => 'AIRFRAME ' + v + '%';
const fin0 = (v) => (Number.isFinite(v) ? v : 0);

// The engine line: on the ground a jet is not cruising; standing still it says nothing.
const engineLine = (h) => (h.burn ? 'BURNER' : h.brake ? 'BRAKE' : !h.gnd ? 'CRUISE' : fin0(h.kts) >= 3 ? 'TAXI' : '');

// The speed block left of L centred on ys, the altitude block right of R on ya, at
// the layout's scale.
function boxes(h, L, R, ys, ya) {
  const k = LAY.k;
  alpha(1);
  x.fillStyle = PLATE;
  x.fillRect(L - 74 * k, ys - 14 * k, 74 * k, 28 * k);
  x.fillRect(R, ya - 14 * k, 82 * k, 28 * k);
  col(disp());
  x.strokeRect(L - 74 * k, ys - 14 * k, 74 * k, 28 * k);
  const sx = L - 74 * k, sc = L - 37 * k;
  txt(text(T_KTS, Math.round(fin0(h.kts)), fKts), sc, ys, 'center', 15 * k);
  txt('KNOTS', sc, ys - 24 * k, 'center', 11 * k);
  txt(text(T_MACH, Math.round(fin0(h.mach) * 100), fMach), sx, ys + 34 * k, 'left', 13 * k);
  txt(text(T_G, Math.round(fin0(h.g) * 10), fG), sx, ys + 54 * k, 'left', 13 * k);
  txt(engineLine(h), sx, ys + 74 * k, 'left', 13 * k);
  note('speed', sx - 1, ys - BLOCK_UP * k, L + 1, ys + BLOCK_DOWN * k);
  x.strokeRect(R, ya - 14 * k, 82 * k, 28 * k);
  const ac = R + 41 * k;
  txt(text(T_ALT, Math.round(fin0(h.alt) / 10) * 10, fAlt), ac, ya, 'center', 15 * k);
  txt('FEET', ac, ya - 24 * k, 'center', 11 * k);
  txt(text(T_AGL, Math.round(fin0(h.agl) / 10) * 10, fAgl), R, ya + 34 * k, 'left', 13 * k);
  if (h.gear) txt('GEAR DOWN', R, ya + 54 * k, 'left', 13 * k);
  note('alt', R - 1, ya - BLOCK_UP * k, R + 83 * k, ya + ALT_DOWN * k);
}

const HDG = ['N', '03', '06', 'E', '12', '15', 'S', '21', '24', 'W', '30', '33'];
function tape(h) {
  const k = LAY.k, cx = W / 2, base = 46 * k, tw = LAY.tape, px5 = 5 * k;
  const hdg = fin0(h.hdg);
  note('tape', cx - tw, base - 27 * k, cx + tw, base + 12 * k);
  x.save();
  x.beginPath();
  x.rect(cx - tw, 0, 2 * tw, base + 44 * k);
  x.clip();
  x.beginPath();
  const deg = tw / px5;
  const first = Math.floor((hdg - deg - 2) / 5) * 5;
  for (let d = first; d <= hdg + deg + 2; d += 5) {
    const px = cx + (d - hdg) * px5;
    const n = ((d % 360) + 360) % 360;
    seg(px, base, px, base - (n % 10 === 0 ? 9 : 5) * k);
  }
  x.stroke();
  // Labels whole or not at all: one cut by the tape's edge reads as another number.
  const reach = deg - 8 / 5;
  for (let d = Math.ceil((hdg - reach) / 30) * 30; d <= hdg + reach; d += 30) {
    const n = ((d % 360) + 360) % 360;
    txt(HDG[n / 30], cx + (d - hdg) * px5, base - 20 * k, 'center', 12 * k);
  }
  x.beginPath();
  x.moveTo(cx, base + 3 * k);
  x.lineTo(cx - 5 * k, base + 11 * k);
  x.lineTo(cx + 5 * k, base + 11 * k);
  x.closePath();
  x.fill();
  x.restore();
}

function gates(h) {
  col(BLU);
  for (let i = 0; i < h.gates.length; i++) {
    const g = h.gates[i], p = g.p;
    if (!p[0][2] || !p[1][2] || !p[2][2] || !p[3][2]) continue;
    if (!alpha(g.a)) continue;
    ln(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1], p[3][0], p[3][1], p[0][0], p[0][1]);
  }
  alpha(1);
}

const T_BASE = numText();
const fBase = (k) => 'BASE ' + (k / 10).toFixed(1) + ' nm';
function base(h) {
  const b = h.base;
  // Parked or rolling on the base itself, its marker would only say how far the tower is.
  if (!b || !b.s || b.here) return;
  const label = text(T_BASE, Math.max(0, Math.round(fin0(b.d) / 185.2)), fBase);
  col(BLU);
  alpha(1);
  if (inView(b.s)) {
    const s = b.s;
    x.beginPath();
    x.moveTo(s[0], s[1] - 9); x.lineTo(s[0] - 8, s[1] + 6); x.lineTo(s[0] + 8, s[1] + 6);
    x.closePath();
    x.stroke();
    txt(label, s[0], s[1] + 20, 'center', 12);
  } else if (b.need) edge(b.s, Math.min(0.36 * W, 285), Math.min(0.38 * H, 250), label, BLU);
}

// Wingmen flying close together would print their names over each other: a label
// that meets one already placed moves up above it, with a line down to its circle.
function friends(h) {
  col(BLU);
  alpha(1);
  let n = 0;
  for (let i = 0; i < h.friends.length; i++) {
    const f = h.friends[i];
    if (!inView(f.s)) continue;
    cir(f.s[0], f.s[1], 9);
    const name = cut(f.n);
    const ly = label(n++, f.s[0], f.s[1] - 18, textW(name, 12));
    if (ly < f.s[1] - 18) { x.lineWidth = 1; ln(f.s[0], f.s[1] - 10, f.s[0], ly + 6); x.lineWidth = 1.8; }
    txt(name, f.s[0], ly, 'center', 12);
  }
}

const fVc = (v) => (v > 0 ? '+' : '') + v + ' kt';
// A nameless target's distance: nm at 1852 m or more, else rounded to 10 m.
const shortOf = (k) => (k >= 185.2 ? nm(k * 10) : k * 10 + ' m');
// Each entry keeps its own texts, made again only when the tenth, the knot or the
// second they show changes.
function distText(e) {
  const k = Math.max(0, Math.round(fin0(e.d) / 185.2));
  if (e._nk !== k) { e._nk = k; e._ns = (k / 10).toFixed(1) + ' nm'; }
  return e._ns;
}
function shortText(e) {
  const k = Math.max(0, Math.round(fin0(e.d) / 10));
  if (e._sk !== k) { e._sk = k; e._ss = shortOf(k); }
  return e._ss;
}
function vcText(e) {
  const k = Math.round(fin0(e.vc) * 1.944);
  if (e._vk !== k) { e._vk = k; e._vs = fVc(k); }
  return e._vs;
}
function claimText(e, c) {
  const t = Math.max(0, Math.ceil(fin0(c.t)));
  const who = c.mine ? 'MINE' : caps(c.n);
  if (e._ck !== t || e._cw !== who) { e._ck = t; e._cw = who; e._cs = who + ' ' + mmss(t); }
  return e._cs;
}

function brackets(sx, sy, k) {
  x.lineWidth = 2.6;
  x.beginPath();
  const e = 6;
  x.moveTo(sx - k, sy - k + e); x.lineTo(sx - k, sy - k); x.lineTo(sx - k + e, sy - k);
  x.moveTo(sx + k - e, sy - k); x.lineTo(sx + k, sy - k); x.lineTo(sx + k, sy - k + e);
  x.moveTo(sx + k, sy + k - e); x.lineTo(sx + k, sy + k); x.lineTo(sx + k - e, sy + k);
  x.moveTo(sx - k + e, sy + k); x.lineTo(sx - k, sy + k); x.lineTo(sx - k, sy + k - e);
  x.stroke();
  x.lineWidth = 1.8;
}

function targets(h) {
  // The chosen target's name first, so a crowd never hides it.
  let named = 0;
  for (let i = 0; i < h.targets.length; i++) {
    const t = h.targets[i];
    if (t.sel && t.name && inView(t.s)) nameRoom(named++, t.s[0], t.s[1] - 29, textW(caps(t.name), 12));
  }
  for (let i = 0; i < h.targets.length; i++) {
    const t = h.targets[i], s = t.s;
    if (!inView(s)) {
      if (t.sel) { alpha(1); edge(s, Math.min(0.3 * W, 235), Math.min(0.32 * H, 205), shortText(t), disp()); }
      continue;
    }
    const k = t.sel ? 19 : 11;
    const other = t.claim && !t.claim.mine;
    col(disp());
    alpha((t.sel ? 0.95 : 0.5) * (other ? 0.45 : 1));
    x.strokeRect(s[0] - k, s[1] - k, 2 * k, 2 * k);
    if (t.sel && h.lock === 2) {
      col(RED);
      alpha(1);
      const r = k + 7;
      ln(s[0], s[1] - r, s[0] + r, s[1], s[0], s[1] + r, s[0] - r, s[1], s[0], s[1] - r);
    }
    let top = s[1] - k - 10;
    if (t.claim) {
      col(t.claim.mine ? GOLD : BLU);
      alpha(1);
      brackets(s[0], s[1], k + 6);
      txt(claimText(t, t.claim), s[0], s[1] - k - 18, 'center', 12);
      top = s[1] - k - 32;
    }
    col(disp());
    if (t.sel) {
      alpha(1);
      txt(distText(t), s[0], s[1] + k + 12, 'center', 12);
      if (h.noLock) { col(AMB); txt(cut(h.noLock), s[0], s[1] + k + 27, 'center', 12); col(disp()); }
      else txt(vcText(t), s[0], s[1] + k + 27, 'center', 12);
      if (t.name) txt(caps(t.name), s[0], top, 'center', 12);
    } else if (!t.part) {
      alpha(0.7);
      if (t.name) { if (nameRoom(named, s[0], top, textW(caps(t.name), 11))) { named++; txt(caps(t.name), s[0], top, 'center', 11); } }
      else if (t.d < 9000) txt(shortText(t), s[0], s[1] + k + 11, 'center', 11);
    }
  }
  alpha(1);
}

function reticles(h) {
  const A = h.arms;
  if (!A || !A.ret) return;
  tools.bore = h.bore;
  for (let i = 0; i < A.ret.length; i++) {
    const r = A.ret[i];
    if (!r || typeof r.draw !== 'function') continue;
    x.save();
    col(disp());
    alpha(1);
    try { r.draw(tools, r.v, h); } catch (e) { /* a faulty reticle never stops the HUD */ }
    x.restore();
  }
}

function lockRing(h, U) {
  const A = h.arms, style = A ? A.style : '';
  const own = !A || !A.ret || A.ret.length === 0 || style === 'lock' || style === 'zone' || !style;
  if (!(h.lock > 0) || !own) return;
  const b = h.bore, r = 78 * U, k = clamp(fin0(h.lockP), 0, 1);
  col(h.lock === 2 ? RED : disp());
  alpha(1);
  if (h.lock !== 2) x.setLineDash(DASH47);
  cir(b[0], b[1], r, -Math.PI / 2, -Math.PI / 2 + TAU * (h.lock === 2 ? 1 : k));
  x.setLineDash(NODASH);
  if (h.lock === 2) txt('SHOOT', b[0], b[1] + r + 16, 'center', 15);
}

function gunLead(h) {
  const l = h.lead;
  if (!l || !l[2]) return;
  col(h.hot ? RED : disp());
  alpha(1);
  cir(l[0], l[1], 24);
  x.beginPath();
  x.arc(l[0], l[1], 1.6, 0, TAU);
  x.fill();
  const k = clamp(fin0(h.rng), 0, 1);
  if (k > 0) {
    x.lineWidth = 4;
    cir(l[0], l[1], 20, -Math.PI / 2, -Math.PI / 2 + TAU * k);
    x.lineWidth = 1.8;
  }
}

function rowOf(r, rx, ry, many) {
  const k = LAY.k;
  const sel = r.sel && many;
  if (r.out) { col(sel ? AMB : disp()); if (!alpha(sel ? 1 : 0.45)) return; } else {
    col(disp());
    alpha(!sel && r.full ? 0.6 : 0.9);
  }
  txt(r.txt, rx, ry, 'left', 13 * k);
  if (sel) {
    x.beginPath();
    x.moveTo(rx - 5 * k, ry); x.lineTo(rx - 11 * k, ry - 4 * k); x.lineTo(rx - 11 * k, ry + 4 * k);
    x.closePath();
    x.fill();
  }
  if (r.k !== null && r.k !== undefined && Number.isFinite(r.k)) {
    x.fillRect(rx, ry + 8 * k, 74 * k * clamp(r.k, 0, 1), 2 * k);
  }
}

// Rows bottom-up from the foot line in steps of st: the gun, the stores, the decoys.
// Returns the next line's y above them.
function rows(h, L, foot, st) {
  const A = h.arms, k = LAY.k;
  let y = foot;
  const rx = L - 74 * k;
  if (!A) return y;
  let w = 74 * k;
  if (A.gun) { rowOf(A.gun, rx, y, false); w = Math.max(w, textW(A.gun.txt, 13 * k)); y -= st; }
  const many = A.list.length > 1;
  for (let i = 0; i < A.list.length; i++) { rowOf(A.list[i], rx, y, many); w = Math.max(w, textW(A.list[i].txt, 13 * k)); y -= st; }
  const dm = A.decoy.length > 1;
  for (let i = 0; i < A.decoy.length; i++) { rowOf(A.decoy[i], rx, y, dm); w = Math.max(w, textW(A.decoy[i].txt, 13 * k)); y -= st; }
  if (y < foot) note('arms', rx - 12 * k, y + st - 7.8 * k, rx + w, foot + 11 * k);
  alpha(1);
  return y;
}

// Bottom right, right-aligned: the wave, the kills, the airframe.
function tally(h, R, foot, st) {
  const k = LAY.k, size = 13 * k;
  col(disp());
  alpha(1);
  const rx = R + 82 * k;
  if (h.wave > 0) txt(text(T_WAVE, h.wave, fWave), rx, foot - 2 * st, 'right', size);
  txt(text(T_KILLS, fin0(h.kills), fKills), rx, foot - st, 'right', size);
  const hp = Math.max(0, Math.round(fin0(h.hp)));
  if (hp < 60) col(RED);
  const s = text(T_HP, hp, fHp);
  txt(s, rx, foot, 'right', size);
  note('tally', rx - Math.max(textW(s, size), textW(T_KILLS.s, size), h.wave > 0 ? textW(T_WAVE.s, size) : 0),
    foot - (h.wave > 0 ? 2 : 1) * st - 8 * k, rx, foot + 8 * k);
}

// ---- Always drawn ----

function marks(list) {
  if (!list) return;
  const rx = Math.min(0.33 * W, 260), ry = Math.min(0.35 * H, 228);
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (!m || !m.s) continue;
    const c = colourOf(m.c);
    col(c);
    alpha(1);
    if (inView(m.s)) {
      const s = m.s;
      ln(s[0] - 8, s[1] - 6, s[0], s[1] + 2, s[0] + 8, s[1] - 6);
      txt(cut(m.n), s[0], s[1] - 16, 'center', 12);
    } else if (m.arrow) edge(m.s, rx, ry, firstWord(m.n), c);
  }
}

const WORDS = new Map();
function firstWord(s) {
  if (typeof s !== 'string') return '';
  let w = WORDS.get(s);
  if (w === undefined) {
    if (WORDS.size > 256) WORDS.clear();
    const i = s.indexOf(' ');
    w = cut(i < 0 ? s : s.slice(0, i));
    WORDS.set(s, w);
  }
  return w;
}

// Lines centred under the heading tape, each fitted into the middle: a smaller font
// first, then squeezed.
function lines(list) {
  if (!list) return;
  alpha(1);
  const k = LAY.k, room = 2 * LAY.mid - 8, cx = W / 2;
  for (let i = 0; i < list.length; i++) {
    const l = list[i];
    if (!l || typeof l[0] !== 'string' || !l[0]) continue;
    col(colourOf(l[1]));
    const y = LAY.top + LAY.step * i, n = l[0].length;
    const size = Math.max(10, Math.min(14 * k, Math.floor(room / (n * ADV))));
    const full = textW(l[0], size), w = Math.min(room, full);
    txt(l[0], cx, y, 'center', size, w < full ? w : 0);
    note('timers', cx - w / 2, y - 0.65 * size, cx + w / 2, y + 0.65 * size);
  }
}

function warning(h, U) {
  if (!h.warn) return;
  const cx = W / 2, cy = H / 2, k = LAY.k;
  // Full and dimmed in turn, five times a second.
  const dim = Math.floor(fin0(h.t) * 10) % 2 === 1;
  col(RED);
  alpha(dim ? 0.55 : 1);
  const y = cy + 128 * U + 20;
  txt(h.warn, cx, y, 'center', 26 * k);
  noteText('warn', h.warn, cx, y, 'center', 26 * k);
  if (h.warnSub) {
    txt(h.warnSub, cx, y + 26 * k, 'center', 14 * k);
    noteText('warn', h.warnSub, cx, y + 26 * k, 'center', 14 * k);
  }
  if (h.mslDir !== null && Number.isFinite(h.mslDir)) {
    const a = h.mslDir, r = 128 * U, s = Math.sin(a), c = Math.cos(a);
    const px = cx + s * r, py = cy - c * r;
    x.beginPath();
    x.moveTo(px, py);
    x.lineTo(px - 14 * s - 8 * c, py + 14 * c - 8 * s);
    x.lineTo(px - 14 * s + 8 * c, py + 14 * c + 8 * s);
    x.closePath();
    x.fill();
  }
  alpha(1);
}

function hitMarker(h) {
  if (!(h.hitT > 0)) return;
  const at = h.lead && h.lead[2] ? h.lead : h.bore;
  if (!at || !at[2]) return;
  col(WHITE);
  if (!alpha(Math.min(1, 5 * h.hitT))) return;
  const k = 0.7071;
  x.beginPath();
  for (let i = 0; i < 4; i++) {
    const sx = i & 1 ? 1 : -1, sy = i & 2 ? 1 : -1;
    seg(at[0] + sx * 8 * k, at[1] + sy * 8 * k, at[0] + sx * 17 * k, at[1] + sy * 17 * k);
  }
  x.stroke();
  alpha(1);
}

// Flight symbology flickers out on a damaged HUD.
export const flickers = (t) => Math.sin(7.3 * t) + Math.sin(17.1 * t) + Math.sin(2.1 * t) > -0.35;

// A line of a side column, squeezed into its room, noted as the block `name`.
function side(name, s, tx, ty, align, size, room) {
  const full = textW(s, size), w = Math.min(full, room);
  txt(s, tx, ty, align, size, w < full ? w : 0);
  const x0 = align === 'right' ? tx - w : tx;
  note(name, x0, ty - 0.6 * size, x0 + w, ty + 0.6 * size);
}

const MORE = [];
for (let i = 0; i <= 20; i++) MORE.push('+' + i + ' MORE');

// Draws one frame: the record's whole display, or without one only the bare record's
// markers and lines. Each block notes the rectangle it drew into.
export function drawHud(h, bare) {
  if (!x) return;
  clear();
  clearRects();
  begin();
  const l = layout(W, H);
  if (!h) {
    white = false;
    if (bare) { marks(bare.marks); lines(bare.lines); }
    return;
  }
  white = h.mode === 'THERMAL' || h.mode === 'NIGHT VISION';
  const cx = l.cx, cy = l.cy, U = Math.min(W, H) / 700, k = l.k;
  const L = l.L, R = l.R, foot = l.foot;
  const A = h.arms;
  const nRows = A ? (A.gun ? 1 : 0) + A.list.length + A.decoy.length : 0;
  // What the left stack cannot hold: the weapon's name goes first, then the last
  // cautions, counted on the last line that shows.
  const fit = room(BLOCK_DOWN);
  let nc = h.caution.length;
  const named = !!(A && A.name) && nRows + nc < fit;
  if (nRows + nc > fit) nc = Math.max(0, fit - nRows);
  column(nRows + nc + (named ? 1 : 0), BLOCK_DOWN);
  const ys = l.y, sl = l.st;
  column(3 + (h.mode ? 1 : 0) + (h.hidden ? 1 : 0), ALT_DOWN);
  const sr = l.st;
  // The speed and altitude boxes stay level with each other, lifted as far as either must be.
  const yk = Math.min(ys, l.y);
  let top = foot - sl * nRows;
  col(disp());
  alpha(1);
  if (!(h.hudBad && flickers(fin0(h.t)))) {
    const b = h.bore;
    if (b && b[2]) boresight(b);
    if (b && b[2] && !h.pad) ladder(h);
    col(disp());
    if (h.fpm && h.fpm[2] && !h.pad) pathMarker(h.fpm);
    if (h.gates.length) gates(h);
    base(h);
    friends(h);
    targets(h);
    if (b && b[2]) reticles(h);
    if (b && b[2]) lockRing(h, U);
    gunLead(h);
    // The blocks over what moves under them.
    boxes(h, L, R, yk, yk);
    tape(h);
    top = rows(h, L, foot, sl);
    tally(h, R, foot, sr);
  }
  marks(h.marks);
  lines(h.timers);
  col(AMB);
  alpha(1);
  const lx = L - 74 * k, size = 13 * k;
  // Side lines stop short of the middle: a long one is squeezed.
  const lroom = l.keep.x - l.gap - lx;
  for (let i = 0; i < nc; i++) {
    const s = nc < h.caution.length && i === nc - 1 ? MORE[Math.min(MORE.length - 1, h.caution.length - i)] : h.caution[i];
    side('caution', s, lx, top - sl * i, 'left', size, lroom);
  }
  if (named) { col(disp()); side('name', A.name, lx, top - sl * nc, 'left', 14 * k, lroom); }
  const rx = R + 82 * k, rroom = rx - l.keep.x - l.keep.w - l.gap;
  let up = foot - 3 * sr - 3 * k;
  if (h.mode) { col(disp()); side('vision', h.mode, rx, up, 'right', size, rroom); up -= sr; }
  if (h.hidden) { col(BLU); side('hidden', h.hiddenText, rx, up, 'right', 14 * k, rroom); }
  warning(h, U);
  hitMarker(h);
}
