// The film's words on a canvas of their own above the game: the main title with its
// place, the credits, the radio call on screen and the help line. Being a canvas of
// their own, a saved video and a poster take them with the picture. Every text is
// drawn with fillText: titles and credits hold peers' names, never markup.
// A frame allocates nothing once warm: widths are measured once per face and text,
// fonts, spacings and the texts made from values are cached by value.
import { lookOf } from './looks.js';
import { memo, memo2 } from '../core/memo.js';

const FALLBACKS = ', Futura, "Century Gothic", sans-serif';
const PLACE = '400 1em Jost';
const HEAD = '400 1em Jost';
const VALUE = '500 1em Jost';
const CALL = '500 1em Jost';
const HELP = '400 1em Jost';
const INK = '#ffffff';
const SHADOW = 'rgba(0, 0, 0, 0.6)';
// Fainter than this is not drawn at all.
const FAINT = 0.004;
// The most characters of one line that are drawn: beyond them a line only shrinks
// to nothing, and a stored film could hold anything.
const LONG = 240;
// Type smaller than this cannot be read (and a 10 kB title would shrink to it).
const TINY = 0.5;
// Caches are emptied past this many entries, so a stream of odd texts cannot grow them.
const MOST = 512;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const clamp01 = (v) => (v > 0 ? (v < 1 ? v : 1) : 0);
const ss = (a, b, x) => { const k = clamp01((x - a) / (b - a)); return k * k * (3 - 2 * k); };
const pos = (v, d) => (fin(v) && v > 0 ? v : d);
const str = (v) => (typeof v === 'string' ? v : '');
const cut = (s, n) => (s.length > n ? s.slice(0, n) : s);

// The layer, its context and what the context is set to (set only when it changes:
// each setting crosses into the browser).
const T = {
  cv: null, g: null, W: 1, H: 1, r: 1, stale: true, listening: false, drew: false, fonts: '',
  font: '', alpha: -1, blur: -1, ls: -1,
};
// What the last frame drew, for the test console.
export const drawn = { n: 0, shown: false };

// ---- Texts made from values ----

const upper = memo((t) => cut(str(t), LONG).toUpperCase());
const placeOf = memo((t) => cut(str(t), LONG));
// The names in the credits, joined; a long list is cut without joining all of it.
const namesOf = memo((list) => {
  if (!Array.isArray(list)) return '';
  let s = '';
  for (let i = 0; i < list.length && s.length < LONG; i++) {
    const n = typeof list[i] === 'string' ? list[i] : '';
    if (!n) continue;
    s = s ? s + ', ' + n : n;
  }
  return cut(s, LONG);
});
const victories = memo((n) => (n === 1 ? 'Victory' : 'Victories'));
const countOf = memo((n) => String(n));
const dateOf = memo((ms) => {
  const d = new Date(ms);
  if (!Number.isFinite(d.getTime())) return '';
  try { return d.toLocaleDateString(undefined, { day: 'numeric', month: 'long', year: 'numeric' }); } catch { return ''; }
});
// A radio call reads as one line: the recorded phrases' marks are blanks.
const callOf = memo2((who, text) => {
  const t = cut(str(text), LONG).replaceAll('|', ' ');
  const w = cut(str(who), LONG);
  return cut(w ? w + ': ' + t : t, LONG);
});
const helpOf = memo((t) => cut(str(t), LONG));
// The shot that carries the credits (the last one marked), or null.
const creditShot = memo((shots) => {
  if (!Array.isArray(shots)) return null;
  for (let i = shots.length - 1; i >= 0; i--) {
    const s = shots[i];
    if (s && typeof s === 'object' && s.credits) return s;
  }
  return null;
});

// ---- The layer ----

// The titles canvas, made once and placed after the HUD; null without a document.
export function layer() {
  if (T.cv) return T.cv;
  const d = globalThis.document;
  if (!d || typeof d.createElement !== 'function') return null;
  const cv = d.createElement('canvas');
  if (!cv || typeof cv.getContext !== 'function') return null;
  cv.id = 'film';
  if (typeof cv.setAttribute === 'function') cv.setAttribute('aria-hidden', 'true');
  cv.hidden = true;
  const st = cv.style;
  if (st) {
    st.position = 'fixed'; st.left = '0'; st.top = '0';
    st.width = '100vw'; st.height = '100vh'; st.pointerEvents = 'none';
  }
  const hud = typeof d.getElementById === 'function' ? d.getElementById('hud') : null;
  if (hud && hud.parentNode && typeof hud.parentNode.insertBefore === 'function') hud.parentNode.insertBefore(cv, hud.nextSibling);
  else if (d.body && typeof d.body.appendChild === 'function') d.body.appendChild(cv);
  let g = null;
  try { g = cv.getContext('2d'); } catch { g = null; }
  T.cv = cv;
  T.g = g || null;
  T.stale = true;
  // Sized again only when the window changes (a zoom changes the pixel ratio and
  // also tells). Reading the window's size each frame could force a layout.
  const w = globalThis;
  if (typeof w.addEventListener === 'function') {
    w.addEventListener('resize', () => { T.stale = true; });
    T.listening = true;
  }
  return cv;
}

// The context readied for drawing, or null: sized when the window changed, its
// state set again after a resize (which resets it).
function ready() {
  if (!layer() || !T.g) return null;
  const cv = T.cv, g = T.g;
  if (T.stale) {
    const w = globalThis;
    const W = pos(w.innerWidth, 1), H = pos(w.innerHeight, 1);
    // A missing ratio counts as 1: min(2, undefined) would size the layer to nothing.
    const r = Math.min(2, pos(Number(w.devicePixelRatio), 1));
    const pw = Math.max(1, Math.round(W * r)), ph = Math.max(1, Math.round(H * r));
    if (cv.width !== pw || cv.height !== ph || r !== T.r || T.font === '') {
      if (cv.width !== pw) cv.width = pw;
      if (cv.height !== ph) cv.height = ph;
      g.setTransform(r, 0, 0, r, 0, 0);
      g.fillStyle = INK;
      g.shadowColor = SHADOW;
      g.shadowOffsetX = 0;
      g.shadowOffsetY = 0;
      g.textAlign = 'left';
      g.textBaseline = 'alphabetic';
      T.font = '-'; T.alpha = -1; T.blur = -1; T.ls = -1;
      T.drew = true;
    }
    T.W = W; T.H = H; T.r = r;
    // Without a resize event to tell, the window is looked at every frame.
    T.stale = !T.listening;
  }
  // Text measured before the page's fonts arrived is measured again.
  const d = globalThis.document;
  const f = d && d.fonts ? String(d.fonts.status) : '';
  if (f !== T.fonts) { T.fonts = f; WIDTHS.clear(); }
  return g;
}

export function hide() {
  drawn.shown = false;
  if (!T.cv) return;
  if (T.drew && T.g) { T.g.clearRect(0, 0, T.W + 1, T.H + 1); T.drew = false; }
  T.cv.hidden = true;
}

// ---- Lines of text ----

// Font strings by face and size (in eighths of a pixel).
const FONTS = new Map();
function fontOf(face, q) {
  let m = FONTS.get(face);
  if (!m) { m = new Map(); FONTS.set(face, m); }
  let f = m.get(q);
  if (f === undefined) {
    if (m.size > MOST) m.clear();
    f = face.replace('1em', q / 8 + 'px') + FALLBACKS;
    m.set(q, f);
  }
  return f;
}
function setFont(f) { if (T.font !== f) { T.g.font = f; T.font = f; } }

// Letter spacings in sixteenths of a pixel; returns the spacing set, in pixels.
const SPACINGS = new Map();
function setSpacing(px) {
  const q = Math.round(px * 16);
  if (q === T.ls) return q / 16;
  let s = SPACINGS.get(q);
  if (s === undefined) {
    if (SPACINGS.size > MOST) SPACINGS.clear();
    s = q / 16 + 'px';
    SPACINGS.set(q, s);
  }
  T.g.letterSpacing = s;
  T.ls = q;
  return q / 16;
}

// A text's width at 100 px in a face, without spacing.
const WIDTHS = new Map();
function width100(face, t) {
  let m = WIDTHS.get(face);
  if (!m) { m = new Map(); WIDTHS.set(face, m); }
  let v = m.get(t);
  if (v === undefined) {
    if (m.size > MOST) m.clear();
    setFont(fontOf(face, 800));
    setSpacing(0);
    let x = NaN;
    try { x = Number(T.g.measureText(t).width); } catch { x = NaN; }
    v = fin(x) && x >= 0 ? x : 55 * t.length;
    m.set(t, v);
  }
  return v;
}

// The size (px, whole eighths) at which text t in `face` at `size` px, its letters
// spaced by `em` × size, fits `fit` px: shrunk with its spacing when wider. 0 when
// that is too small to read.
function fitted(t, face, size, em, fit) {
  if (!t || !(size > 0)) return 0;
  const per = width100(face, t) / 100 + (t.length > 1 ? (t.length - 1) * em : 0);
  const s = fit > 0 && size * per > fit ? fit / per : size;
  // Rounded down, so that a shrunk line still fits.
  const q = Math.floor(s * 8);
  return q < TINY * 8 ? 0 : q / 8;
}

// Draws text t with its baseline at y, centred on x (or starting at x when `left`),
// in `face` at `size` px (see `fitted`), at opacity a, with a shadow of half its
// size. Returns the size drawn at (0 when nothing was drawn).
function line(t, x, y, face, size, em, a, left, fit) {
  if (!t || !(a >= FAINT)) return 0;
  const s = fitted(t, face, size, em, fit);
  if (!s) return 0;
  const g = T.g;
  setFont(fontOf(face, Math.round(s * 8)));
  const ls = setSpacing(em * s);
  const k = a < 1 ? a : 1;
  if (k !== T.alpha) { g.globalAlpha = k; T.alpha = k; }
  const b = Math.round(0.5 * s * T.r * 4) / 4;
  if (b !== T.blur) { g.shadowBlur = b; T.blur = b; }
  // Spacing follows every letter, the last too: the ink ends one spacing short.
  const w = (s * width100(face, t)) / 100 + (t.length > 1 ? (t.length - 1) * ls : 0);
  g.fillText(t, left ? x : x - w / 2, y);
  T.drew = true;
  return s;
}

// ---- One frame ----

// One frame of titles for a film (the playing film, or its plain data) at screen
// time t; o: `help` the help line, `helpA` its strength, `call` the radio call on
// screen ({ who, text, a }).
export function draw(film, t, o) {
  drawn.n++;
  const g = ready();
  if (!g) return;
  if (T.cv.hidden) T.cv.hidden = false;
  drawn.shown = true;
  const W = T.W, H = T.H;
  if (T.drew) { g.clearRect(0, 0, W + 1, H + 1); T.drew = false; }
  const data = film && typeof film === 'object' && film.film && typeof film.film === 'object' ? film.film : film;
  if (!data || typeof data !== 'object') return;
  const L = film.L && typeof film.L === 'object' && fin(film.L.bar) ? film.L : lookOf(data.look);
  const time = fin(t) ? t : 0;
  const u = Math.min(W / 16, H / 9);
  const bar = Math.max(0, (H - W / pos(L.bar, 2)) / 2);
  const opts = o && typeof o === 'object' ? o : null;

  // The main title comes up out of the first shot, its letters drifting apart.
  const shots = Array.isArray(data.shots) ? data.shots : null;
  const first = shots && shots.length && shots[0] && typeof shots[0] === 'object' ? shots[0].d : NaN;
  const len = fin(first) && first > 0 ? first : 8;
  const A = ss(1.1, 2.4, time) * (1 - ss(len - 1.2, len - 0.2, time));
  if (A >= FAINT) {
    const face = typeof L.face === 'string' && L.face ? L.face : VALUE;
    const title = upper(data.title), em = 0.16 + 0.012 * time;
    const size = fitted(title, face, 0.92 * u, em, 0.82 * W);
    // Capitals stand about 0.7 of the size: the baseline so far below the middle.
    const y = H / 2 + 0.35 * size;
    line(title, W / 2, y, face, size, em, A, false, 0);
    line(placeOf(data.place), W / 2, y + 1.15 * size, PLACE, 0.24 * u, 0.125, 0.85 * A * ss(1.9, 2.9, time), false, 0.82 * W);
  }

  // The credits over the shot that carries them.
  const c = shots ? creditShot(shots) : null;
  if (c && fin(c.at) && fin(c.d)) {
    const gs = time - c.at;
    const out = 1 - ss(c.d - 0.9, c.d, gs);
    if (gs >= 0 && out >= FAINT) {
      const x0 = 0.08 * W, xv = x0 + 1.45 * u;
      const room = W - x0 - xv;
      let i = 0;
      const names = namesOf(data.names);
      if (names) { row(i, 'Flown by', names, x0, xv, room, u, bar, gs, out); i++; }
      const n = fin(data.count) ? Math.floor(data.count) : 0;
      if (n > 0) { row(i, victories(n), countOf(n), x0, xv, room, u, bar, gs, out); i++; }
      const date = fin(data.date) && data.date > 0 ? dateOf(data.date) : '';
      if (date) row(i, '', date, x0, x0, W - 2 * x0, u, bar, gs, out);
    }
  }

  // The radio call on screen, just above the letterbox.
  const call = opts && opts.call && typeof opts.call === 'object' ? opts.call : null;
  if (call && fin(call.a) && call.a >= FAINT) {
    line(callOf(call.who, call.text), W / 2, H - bar - 0.45 * u, CALL, Math.max(14, 0.27 * u), 0, call.a, false, 0.86 * W);
  }

  // The help line, above the bottom.
  const helpA = opts && fin(opts.helpA) ? 0.8 * opts.helpA : 0;
  if (helpA >= FAINT) {
    line(helpOf(opts.help), W / 2, H - Math.max(16, 0.45 * bar), HELP, Math.max(13, 0.17 * u), 0, helpA, false, 0.94 * W);
  }
}

// Credits row i: its heading and its value (the value alone at the left when the
// heading is empty), fading in one after another and out with the shot.
function row(i, head, value, x0, xv, room, u, bar, gs, out) {
  const a = ss(0.7 + 0.5 * i, 1.6 + 0.5 * i, gs) * out;
  if (!(a >= FAINT)) return;
  const y = T.H - bar - (1.9 - 0.44 * i) * u;
  if (head) line(head, x0, y, HEAD, 0.2 * u, 0, 0.75 * a, true, xv - x0 - 0.1 * u);
  line(value, xv, y, VALUE, 0.25 * u, 0, a, true, room);
}
