// The overlay canvas `show` and its drawing operations, shared by One Take's screen
// and Last Seat's. They draw in CSS pixels on the canvas sized by `fit`; without a
// canvas (Node, or before the page has one) they draw nothing and answer 0. They
// allocate nothing once warm: fonts, widths and option records are cached or reused.
import { Matrix4 } from 'three';
import { S } from '../core/state.js';
import { pad } from '../ui/pad.js';

const links = { el: null };
// Where page elements come from (the document's unless set).
export function setEl(fn) { links.el = typeof fn === 'function' ? fn : null; }
function el(id) {
  if (links.el) return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}
export { el };

// ---- The overlay canvas and its drawing operations ----

export const INK = '#ffffff';
export const HOT = '#ff6a3d';
export const GOLD = '#ffc83d';
const FACE = 'Jost, "Helvetica Neue", Arial, sans-serif';
const SHADOW = 'rgba(4,12,22,.65)';
const CLEAR = 'rgba(0,0,0,0)';
const CAP_INK = '#0c1a27';

// The canvas, its context, its size in CSS pixels, the pixel ratio and the unit u.
const SH = { cv: null, g: null, W: 0, H: 0, ratio: 1, u: 1, font: '', fonts: '', fill: '', alpha: -1, blur: -1, soft: false, gen: 0 };
const pos = (v, d) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : d);

// The overlay canvas and its 2D context, or null where there is none (Node).
export function sheet() {
  if (SH.g) return SH;
  const cv = el('show');
  if (!cv || typeof cv.getContext !== 'function') return null;
  let g = null;
  try { g = cv.getContext('2d'); } catch { g = null; }
  if (!g) return null;
  SH.cv = cv;
  SH.g = g;
  return SH;
}

// Readies the overlay for a frame: shown, sized to the window at min(2, pixel ratio)
// (resized only when that changed), cleared, the unit u and the camera taken.
export function fit() {
  const s = sheet();
  if (!s) return null;
  const w = globalThis;
  const W = pos(w.innerWidth, 1), H = pos(w.innerHeight, 1);
  // A missing ratio counts as 1: min(2, undefined) would size the canvas to nothing.
  const r = Math.min(2, pos(Number(w.devicePixelRatio), 1));
  const cv = s.cv, pw = Math.max(1, Math.round(W * r)), ph = Math.max(1, Math.round(H * r));
  if (cv.width !== pw || cv.height !== ph) {
    cv.width = pw;
    cv.height = ph;
  }
  s.W = W; s.H = H; s.ratio = r;
  s.u = Math.max(0.62, Math.min(1.5, Math.min(W / 1280, H / 720)));
  // Text measured before the page's fonts arrived is measured again.
  const f = w.document && w.document.fonts ? w.document.fonts.status : '';
  if (f !== s.fonts) { s.fonts = f; WIDTHS.clear(); }
  const g = s.g;
  dirty();
  g.setTransform(r, 0, 0, r, 0, 0);
  g.globalAlpha = 1;
  g.clearRect(0, 0, W, H);
  if (cv.hidden) cv.hidden = false;
  look();
  return s;
}

export function hide() {
  if (SH.cv && !SH.cv.hidden) SH.cv.hidden = true;
}

// ---- Where things are on screen ----

const VP = new Matrix4();
const INV = new Matrix4();
let seeing = false;
function look() {
  const c = S.cam;
  seeing = !!(c && c.matrixWorld && c.projectionMatrix);
  if (seeing) VP.multiplyMatrices(c.projectionMatrix, INV.copy(c.matrixWorld).invert());
}

// A world point in clip space (out.x, out.y, out.w) and, in front of the camera
// (w > 0), on the screen in CSS pixels (out.sx, out.sy). True when it is in front
// and inside the picture, m pixels in from its edges. A point behind the camera is
// never on screen: dividing by a negative w would mirror it onto the picture.
export function place(p, out, m = 0) {
  const e = VP.elements, x = p.x, y = p.y, z = p.z;
  out.x = e[0] * x + e[4] * y + e[8] * z + e[12];
  out.y = e[1] * x + e[5] * y + e[9] * z + e[13];
  out.w = e[3] * x + e[7] * y + e[11] * z + e[15];
  if (!seeing || !(out.w > 1e-6)) { out.sx = NaN; out.sy = NaN; return false; }
  out.sx = (out.x / out.w + 1) * 0.5 * SH.W;
  out.sy = (1 - out.y / out.w) * 0.5 * SH.H;
  return out.sx >= m && out.sx <= SH.W - m && out.sy >= m && out.sy <= SH.H - m;
}

// ---- Text ----

// The options record the operations read (one, reused: fill it for the very next call).
const OPT = { c: INK, a: 1, w: 600, al: 'left', ls: 0, hot: false, measure: false };
export function opt(c = INK, a = 1, w = 600, al = 'left', ls = 0) {
  OPT.c = c; OPT.a = a; OPT.w = w; OPT.al = al; OPT.ls = ls; OPT.hot = false; OPT.measure = false;
  return OPT;
}

const FONTS = new Map();
function font(size, w) {
  const q = Math.round(size * 8);
  const k = q * 1000 + w;
  let f = FONTS.get(k);
  if (f === undefined) {
    f = w + ' ' + q / 8 + 'px ' + FACE;
    FONTS.set(k, f);
  }
  return f;
}
function setFont(f) {
  if (SH.font !== f) { SH.g.font = f; SH.font = f; }
}

// Widths at 100 px by weight and text, scaled to the size asked: a pulsing size
// needs no new measure.
const WIDTHS = new Map();
function measure(t, size, w) {
  let m = WIDTHS.get(w);
  if (!m) { m = new Map(); WIDTHS.set(w, m); }
  let v = m.get(t);
  if (v === undefined) {
    if (!SH.g) return 0.55 * t.length * size;
    if (m.size > 2000) m.clear();
    setFont(font(100, w));
    v = Number(SH.g.measureText(t).width);
    if (!Number.isFinite(v)) v = 55 * t.length;
    m.set(t, v);
  }
  return (v * size) / 100;
}

// The context's state is set only when it changes: each setting crosses into the
// browser, and a colour is parsed every time it is set.
// Forget what the context was set to: after a restore, a resize, or drawing by hand.
export function dirty() {
  SH.font = ''; SH.fill = ''; SH.alpha = -1; SH.blur = -1; SH.soft = null; SH.gen++;
}

function shadow(g, on, size) {
  if (on) {
    const b = Math.round(0.22 * size * SH.ratio * 4) / 4;
    if (SH.soft !== true) { g.shadowColor = SHADOW; g.shadowOffsetY = SH.ratio; SH.soft = true; }
    if (b !== SH.blur) { g.shadowBlur = b; SH.blur = b; }
  } else if (SH.soft !== false) {
    g.shadowColor = CLEAR;
    g.shadowBlur = 0;
    g.shadowOffsetY = 0;
    SH.soft = false;
    SH.blur = 0;
  }
}

// Fill colour, opacity and the soft shadow (or none) for what is drawn next.
export function pen(c, a = 1, soft = false, size = 0) {
  const g = SH.g;
  if (!g) return null;
  if (c !== SH.fill) { g.fillStyle = c; SH.fill = c; }
  const k = a < 1 ? (a > 0 ? a : 0) : 1;
  if (k !== SH.alpha) { g.globalAlpha = k; SH.alpha = k; }
  shadow(g, soft, size);
  return g;
}

function draw(t, x, y, size, c, a, w, al, ls, soft) {
  const width = measure(t, size, w) + (ls ? ls * t.length : 0);
  const g = SH.g;
  if (!g || !(a > 0.004)) return width;
  setFont(font(size, w));
  pen(c, a, soft, size);
  if (ls) g.letterSpacing = LS(ls);
  g.fillText(t, al === 'center' ? x - width / 2 : al === 'right' ? x - width : x, y);
  if (ls) g.letterSpacing = '0px';
  return width;
}
const SPACINGS = new Map();
function LS(v) {
  let s = SPACINGS.get(v);
  if (s === undefined) { s = v + 'px'; if (SPACINGS.size < 64) SPACINGS.set(v, s); }
  return s;
}

// Text at (x, y), y its baseline; options c colour, a opacity, w weight, al alignment
// ("left", "center", "right"), ls letter spacing. Returns its width.
export function text(t, x, y, size, o) {
  if (typeof t !== 'string' || !t || !(size > 0)) return 0;
  return draw(t, x, y, size, o ? o.c : INK, o ? o.a : 1, o ? o.w : 600, o ? o.al : 'left', o ? o.ls : 0, true);
}

// A filled rounded box.
export function box(x, y, w, h, r, c, a = 1) {
  const g = SH.g;
  if (!g || !(w > 0) || !(h > 0) || !(a > 0.004)) return;
  pen(c, a);
  const k = Math.max(0, Math.min(r || 0, w / 2, h / 2));
  g.beginPath();
  if (k > 0) {
    g.moveTo(x + k, y);
    g.arcTo(x + w, y, x + w, y + h, k);
    g.arcTo(x + w, y + h, x, y + h, k);
    g.arcTo(x, y + h, x, y, k);
    g.arcTo(x, y, x + w, y, k);
    g.closePath();
  } else g.rect(x, y, w, h);
  g.fill();
}

// ---- Key caps ----

// Key names as chips show them while a gamepad is in use.
const PAD_NAMES = Object.freeze({
  V: 'Y', Space: 'A', F: 'B', X: 'LB', Z: 'RB', Shift: 'RT', Arrows: 'Stick', Backspace: 'View',
  1: 'D↑', 2: 'D→', 3: 'D↓', 4: 'D←',
});
export const keyName = (k) => (pad.on && Object.hasOwn(PAD_NAMES, k) ? PAD_NAMES[k] : k);

// A key cap and its label, the cap's left edge at x and its middle at y; options a
// opacity, hot (an orange cap), measure (draw nothing). Returns the width.
export function chip(k, label, x, y, u, o) {
  const a = o && o.a !== undefined ? o.a : 1, hot = !!(o && o.hot), only = !!(o && o.measure);
  const name = keyName(typeof k === 'string' ? k : '');
  const ks = 15 * u, ls = 17 * u, h = 26 * u, gap = 8 * u;
  const kw = Math.max(h, measure(name, ks, 700) + 18 * u);
  const hasLabel = typeof label === 'string' && label.length > 0;
  const width = kw + (hasLabel ? gap + measure(label, ls, 600) : 0);
  if (only || !SH.g || !(a > 0.004)) return width;
  box(x, y - h / 2, kw, h, 5 * u, hot ? HOT : INK, (hot ? 0.96 : 0.9) * a);
  draw(name, x + kw / 2, y + 0.36 * ks, ks, hot ? INK : CAP_INK, a, 700, 'center', 0, false);
  if (hasLabel) draw(label, x + kw + gap, y + 0.36 * ls, ls, INK, a, 600, 'left', 0, true);
  return width;
}

// Chips centred on cx as one row, 26 u apart; each entry [key, label] or [key, label,
// hot]. Options as for a chip. Returns the row's width.
const RO = { a: 1, hot: false, measure: false };
export function row(list, cx, y, u, o) {
  if (!list || !list.length) return 0;
  const a = o && o.a !== undefined ? o.a : 1, hot = !!(o && o.hot);
  let total = 0, n = 0;
  RO.a = a; RO.measure = true;
  for (let i = 0; i < list.length; i++) {
    const e = list[i];
    if (!e) continue;
    RO.hot = e.length > 2 ? !!e[2] : hot;
    total += chip(e[0], e[1], 0, 0, u, RO);
    n++;
  }
  if (n > 1) total += 26 * u * (n - 1);
  if (!SH.g) return total;
  RO.measure = false;
  let x = cx - total / 2;
  for (let i = 0; i < list.length; i++) {
    const e = list[i];
    if (!e) continue;
    RO.hot = e.length > 2 ? !!e[2] : hot;
    x += chip(e[0], e[1], x, y, u, RO) + 26 * u;
  }
  return total;
}

// An arrow at the picture's rim pointing toward something off screen: p the world
// point, q its clip coordinates from `place` (or null to place p now). The direction
// is read before the perspective divide, so a point behind the camera points the
// way one would turn to it instead of being mirrored.
const EQ = { x: 0, y: 0, w: 0, sx: 0, sy: 0 };
export function edge(p, q, W, H, u, c, size) {
  const g = SH.g;
  if (!g) return;
  let s = q;
  if (!s) {
    if (!p) return;
    place(p, EQ);
    s = EQ;
  }
  let dx = s.x * W, dy = -s.y * H;
  const d = Math.sqrt(dx * dx + dy * dy);
  if (!(d > 1e-9)) { dx = 0; dy = 1; } else { dx /= d; dy /= d; }
  const m = 30 * u + size;
  const hx = Math.max(1, W / 2 - m), hy = Math.max(1, H / 2 - m);
  const t = Math.min(hx / Math.max(1e-9, Math.abs(dx)), hy / Math.max(1e-9, Math.abs(dy)));
  const x = W / 2 + dx * t, y = H / 2 + dy * t;
  pen(c, 1, true, size);
  g.beginPath();
  g.moveTo(x + dx * size, y + dy * size);
  g.lineTo(x - dx * 0.6 * size - dy * 0.8 * size, y - dy * 0.6 * size + dx * 0.8 * size);
  g.lineTo(x - dx * 0.2 * size, y - dy * 0.2 * size);
  g.lineTo(x - dx * 0.6 * size + dy * 0.8 * size, y - dy * 0.6 * size - dx * 0.8 * size);
  g.closePath();
  g.fill();
}
