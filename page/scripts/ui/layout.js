// Where the HUD's blocks go on a window of any shape: one layout for the blocks drawn
// on the HUD canvas and for the page's lines over it (the radio subtitle with the talk
// line, the prompt panel, the key strip), and the rectangles the last frame drew into.
//
// The middle of the screen belongs to the flight: the jet in the chase view, the
// boresight, the warnings, the base marker. `keep` is that zone: from a third of the
// height down to below the jet, as wide as the jet (which scales with the height) and
// never narrower than the middle third of the width. No block laid out here enters it:
//   top middle    heading tape, the timers under it (both above the zone)
//   top left      the prompt panel           top right     subtitle and talk line
//   left          speed block                right         altitude block
//   bottom left   name, cautions, weapons    bottom right  hidden, vision, tally
//   bottom edge   the key strip, under the jet and the columns
// Pure arithmetic: no page, no canvas.

// B612 Mono's advance is 0.65 of the font size (measured in chromium): text widths
// without measuring.
export const ADV = 0.65;
export const textW = (s, size) => (typeof s === 'string' ? s.length * ADV * size : 0);

export const LAY = {
  W: 0, H: 0, cx: 0, cy: 0, m: 12, gap: 8,
  // the blocks' scale: 1 up to a 760 px high window, growing with the height to 1.8
  k: 1,
  // the zone kept clear
  keep: { x: 0, y: 0, w: 0, h: 0 },
  // the speed and altitude columns: L is the speed box's right edge, R the altitude box's left
  sp: 0, L: 0, R: 0,
  // the bottom line of the weapon rows and the tally
  foot: 0,
  // half widths of the middle above the zone, of the heading tape and the pitch ladder
  mid: 150, tape: 150, ladder: 210,
  // the first timer line and the step between lines
  top: 72, step: 22,
  // the page's boxes: side columns (x, width, top, height) and the key strip
  left: { x: 0, y: 0, w: 0, h: 0 }, right: { x: 0, y: 0, w: 0, h: 0 }, keys: { x: 0, y: 0, w: 0, h: 0 },
  // a side column's fit this frame: its block's centre line and its stack's step
  y: 0, st: 21,
};

// The speed and altitude blocks at scale 1: from their label above the box to their
// last line below it.
export const BLOCK_UP = 31, BLOCK_DOWN = 81, ALT_DOWN = 61;
// How far (of the height) a tall stack of lines under a block may lift it.
export const LIFT = 0.15;
// A line of the key strip at scale 1: its 10 px keys in their caps.
const KEY_LINE = 17;
// How far the widest tally line ("AIRFRAME 100%" at 13 px, right-aligned at the
// altitude box's right edge) reaches left of the box.
const TALLY_OVER = 13 * ADV * 13 - 82;

function box(r, x, y, w, h) { r.x = x; r.y = y; r.w = Math.max(0, w); r.h = Math.max(0, h); }

// Lays the window out; only recomputes when the size changes.
export function layout(W, H) {
  const l = LAY;
  if (l.W === W && l.H === H) return l;
  l.W = W; l.H = H;
  const cx = W / 2, cy = H / 2;
  l.cx = cx; l.cy = cy;
  const k = Math.max(1, Math.min(1.8, H / 760));
  l.k = k;
  const m = Math.round(Math.max(10, Math.min(24, 0.022 * H)));
  const gap = 8;
  l.m = m; l.gap = gap;
  // The jet in the chase view is up to 0.72 of the height wide, centred, its nozzles
  // at 0.89 of the height (measured at every size): a third of a 16:9 window or a
  // little more, more of a 4:3 one.
  const kw = Math.max(W / 6, 0.38 * H);
  const ky0 = H / 3, ky1 = 0.9 * H;
  box(l.keep, cx - kw, ky0, 2 * kw, ky1 - ky0);
  // The key strip along the bottom edge, two lines at most, under everything else.
  const kh = 2 * KEY_LINE * k;
  box(l.keys, m, H - m - kh, W - 2 * m, kh);
  // The columns stand clear of the zone, at the old spread where there is room, their
  // stacks' foot above the key strip.
  const sp = Math.max(Math.min(330, 0.27 * W), kw + gap + TALLY_OVER * k);
  l.sp = sp; l.L = cx - sp; l.R = cx + sp;
  l.foot = Math.min(H - 50 * k, l.keys.y - gap - 11 * k);
  // Above the zone the middle narrows to the tape and the timers under it, a third of
  // the width, leaving the top corners wider on a 4:3 window.
  const tc = Math.min(kw, Math.max(W / 6, 150 * k));
  l.mid = tc;
  l.tape = Math.max(60, Math.min(150 * k, tc - 4));
  l.ladder = Math.max(80, Math.min(210, kw - 4));
  l.top = 72 * k; l.step = 22 * k;
  // The page's boxes in the top corners, down to the speed and altitude labels at the
  // highest a tall stack under them may lift them, and never into the zone.
  const sideH = Math.min(cy - LIFT * H - BLOCK_UP * k, ky0) - gap - m;
  const rx = cx + tc + gap;
  box(l.left, m, m, cx - tc - gap - m, sideH);
  box(l.right, rx, m, W - m - rx, sideH);
  return l;
}

// ---- Fitting this frame's lines ---------------------------------------------------

// A side column: its block centred on the middle line, and a stack of n lines rising
// from the foot in steps of 21 (at the layout's scale). A stack too tall lifts the
// block, at most LIFT of the height, then closes the steps up to 16, a line's height.
// Writes LAY.y and LAY.st.
const STEP = 21, TIGHT = 16;
function bottomOf(down) { return LAY.foot - 8 * LAY.k - LAY.gap - down * LAY.k; }
export function column(n, down) {
  const l = LAY, k = l.k, lo = l.cy - LIFT * l.H, bottom = bottomOf(down);
  let y = Math.min(l.cy, bottom - STEP * k * Math.max(0, n - 1));
  let st = STEP * k;
  if (y < lo) { y = lo; st = n > 1 ? Math.max(TIGHT * k, (bottom - y) / (n - 1)) : st; }
  l.y = y; l.st = st;
}
// How many lines a column's stack holds under a block reaching `down` below its centre.
export function room(down) {
  const l = LAY;
  return Math.max(1, Math.floor((bottomOf(down) - (l.cy - LIFT * l.H)) / (TIGHT * l.k)) + 1);
}

// Labels of points that may crowd (wingmen in close formation), 12 px text 14 px
// high: the n-th label, wanted centred at lx, ly and lw wide, moves up above any placed
// before it this frame that it would meet. Returns its line's y.
const MAXLAB = 32, LABEL_H = 14;
const LX = new Float64Array(MAXLAB), LY = new Float64Array(MAXLAB), LW = new Float64Array(MAXLAB);
export function label(n, lx, ly, lw) {
  if (!(n >= 0) || n >= MAXLAB) return ly;
  for (let tries = 0; tries < MAXLAB; tries++) {
    let moved = false;
    for (let j = 0; j < n; j++) {
      if (Math.abs(lx - LX[j]) < (lw + LW[j]) / 2 + 4 && Math.abs(ly - LY[j]) < LABEL_H) {
        ly = LY[j] - LABEL_H;
        moved = true;
      }
    }
    if (!moved) break;
  }
  LX[n] = lx; LY[n] = ly; LW[n] = lw;
  return ly;
}

// Target names that would print over each other (a crowd of jets far ahead): the n-th
// name, centred at lx, ly and lw wide, is kept only where it meets none kept before it
// this frame. Answers whether to draw it.
const NX = new Float64Array(MAXLAB), NY = new Float64Array(MAXLAB), NW = new Float64Array(MAXLAB);
export function nameRoom(n, lx, ly, lw) {
  if (!(n >= 0) || n >= MAXLAB) return false;
  for (let j = 0; j < n; j++)
    if (Math.abs(lx - NX[j]) < (lw + NW[j]) / 2 + 4 && Math.abs(ly - NY[j]) < LABEL_H) return false;
  NX[n] = lx; NY[n] = ly; NW[n] = lw;
  return true;
}

// ---- The rectangles drawn this frame ---------------------------------------------

export const BLOCKS = ['tape', 'timers', 'speed', 'alt', 'arms', 'caution', 'name', 'tally', 'vision', 'hidden', 'warn'];
const RECTS = {};
for (const n of BLOCKS) RECTS[n] = { on: false, x: 0, y: 0, w: 0, h: 0 };

export function clearRects() {
  for (let i = 0; i < BLOCKS.length; i++) RECTS[BLOCKS[i]].on = false;
}

// Widens a block's rectangle to take in x0..x1, y0..y1.
export function note(name, x0, y0, x1, y1) {
  const r = RECTS[name];
  if (!r || !(x1 > x0) || !(y1 > y0)) return;
  if (!r.on) { r.on = true; r.x = x0; r.y = y0; r.w = x1 - x0; r.h = y1 - y0; return; }
  const ax = Math.min(r.x, x0), ay = Math.min(r.y, y0);
  r.w = Math.max(r.x + r.w, x1) - ax; r.h = Math.max(r.y + r.h, y1) - ay;
  r.x = ax; r.y = ay;
}

// Text's box: left, centre or right aligned at x, centred on its line at y.
export function noteText(name, s, x, y, align, size) {
  const w = textW(s, size);
  if (!(w > 0)) return;
  const x0 = align === 'center' ? x - w / 2 : align === 'right' ? x - w : x;
  note(name, x0, y - size * 0.6, x0 + w, y + size * 0.6);
}

// The blocks drawn in the last frame, as { name: [x, y, w, h] } in CSS pixels (for
// the test console; makes a new record).
export function drawnRects() {
  const out = {};
  for (const n of BLOCKS) {
    const r = RECTS[n];
    if (r.on) out[n] = [r.x, r.y, r.w, r.h];
  }
  return out;
}
