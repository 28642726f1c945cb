// Last Seat's screen: its colours and the small shapes and cached texts its parts
// share, over the overlay's drawing operations. Nothing here allocates once warm.
import { sheet, text, opt, box, pen, dirty, INK, HOT, GOLD } from '../take/show.js';
import { memo, memo2 } from '../core/memo.js';

export { sheet, text, opt, box, pen, dirty, INK, HOT, GOLD };
export const ICE = '#9fd8ff';
export const GREEN = '#8ff0a4';
export const PINK = '#ff9ed2';
export const GREY = '#8a8f96';
export const DARK = '#0c1a27';

export const clamp01 = (v) => (v > 0 ? (v < 1 ? v : 1) : 0);

export { memo, memo2 };

const g = () => { const s = sheet(); return s ? s.g : null; };

// The stroke's colour and width, set only when they change (forgotten with the rest
// of the context's state, see `dirty`).
let stroked = '', width = -1, gen = -1;
function stroke(c, a, w) {
  const x = pen(INK, a);
  const s = sheet();
  if (s.gen !== gen) { gen = s.gen; stroked = ''; width = -1; }
  if (c !== stroked) { x.strokeStyle = c; stroked = c; }
  if (w !== width) { x.lineWidth = w; width = w; }
  return x;
}

export function ring(cx, cy, r, w, c, a = 1) {
  if (!g() || !(r > 0) || !(a > 0.004)) return;
  const x = stroke(c, a, w);
  x.beginPath();
  x.arc(cx, cy, r, 0, 6.2832);
  x.stroke();
}

export function dot(cx, cy, r, c, a = 1) {
  if (!g() || !(r > 0) || !(a > 0.004)) return;
  const x = pen(c, a);
  x.beginPath();
  x.arc(cx, cy, r, 0, 6.2832);
  x.fill();
}

export function cross(cx, cy, h, w, c, a = 1) {
  if (!g() || !(a > 0.004)) return;
  const x = stroke(c, a, w);
  x.beginPath();
  x.moveTo(cx - h, cy - h); x.lineTo(cx + h, cy + h);
  x.moveTo(cx + h, cy - h); x.lineTo(cx - h, cy + h);
  x.stroke();
}

export function square(cx, cy, h, w, c, a = 1) {
  if (!g() || !(a > 0.004)) return;
  const x = stroke(c, a, w);
  x.beginPath();
  x.rect(cx - h, cy - h, 2 * h, 2 * h);
  x.stroke();
}

// A labelled bar: the label centred above a track of w x h (ink at 0.25) and its fill.
export function bar(label, cx, y, w, h, k, c, u, a = 1) {
  if (label) text(label, cx, y - 7 * u, 15 * u, opt(INK, 0.9 * a, 600, 'center'));
  box(cx - w / 2, y, w, h, h / 2, INK, 0.25 * a);
  const f = clamp01(k);
  if (f > 0) box(cx - w / 2, y, Math.max(h, f * w), h, h / 2, c, a);
}
