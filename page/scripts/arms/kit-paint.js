// A weapon's paint: a colour canvas and a half-size bump canvas laid along the painted
// length (1024 pixels) and round the body, drawn once per weapon from its paint
// record or paint function. Positions are metres along the body and clocks (0 to 1
// round it, 0.25 on top); every loop over the circumference is bounded.
import { dice } from '../skins/index.js';

const TAU = Math.PI * 2;
const ALONG = 1024;
const MOST = 2048; // at most this many stripes, squares or rivets round: more would be below a pixel
const THIN = 0.005; // the narrowest stripe, square or mark, metres

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const num = (v, d) => (fin(v) ? v : d);
const clamp = (x, a, b) => (x < a ? a : x > b ? b : x);
const text = (v, d) => (typeof v === 'string' && v ? v : d);

// Canvas size for a painted length L and largest radius R.
export function paintSize(L, R) {
  const C = Math.max(0.03, TAU * R);
  const want = (C * ALONG) / L;
  const H = fin(want) && want > 0 ? clamp(2 ** Math.round(Math.log2(want)), 64, 1024) : 1024;
  return { W: ALONG, H, C };
}

// The tools a paint function draws with, over a colour context x and a bump context b
// of half its size, for the painted extent z0..z1 of circumference C.
export function paintTools(x, b, z0, z1, C, W, H, seed = 7) {
  const L = z1 - z0;
  const sx = W / L, sy = H / C; // pixels per metre along and round
  const R = dice(seed);
  const rr = (a, c) => a + (c - a) * R();
  const X = (z) => (z - z0) * sx;
  const Y = (clock) => ((num(clock, 0) % 1) + 1) % 1 * H;
  // Draws fn(y) at y and at its copy one turn away, so marks run across the join.
  const round = (y, h, fn) => { fn(y); if (y + h > H) fn(y - H); if (y < 0) fn(y + H); };
  const rect = (c, ctx, px, py, pw, ph) => { ctx.fillStyle = c; ctx.fillRect(px, py, pw, ph); };

  const t = {
    z0, z1, C, W, H, x, b,
    rand: R,
    base(c) { rect(text(c, '#c3c6c5'), x, 0, 0, W, H); return t; },
    band(a, c, col) {
      if (!fin(a) || !fin(c)) return t;
      const lo = Math.min(a, c), hi = Math.max(a, c);
      rect(text(col, '#c3c6c5'), x, X(lo), 0, (hi - lo) * sx, H);
      return t;
    },
    seam(z, w = 2) {
      if (!fin(z)) return t;
      const px = X(z), pw = clamp(num(w, 2), 0.5, 16);
      rect('rgba(10,12,14,.62)', x, px - pw / 2, 0, pw, H);
      rect('rgba(255,255,255,.16)', x, px + pw / 2, 0, 1, H);
      b.fillStyle = '#1c1c1c';
      b.fillRect((px - pw / 2) / 2, 0, Math.max(0.5, pw / 2), H / 2);
      const n = Math.min(MOST, Math.max(6, Math.round(C / 0.055)));
      for (const side of [-1, 1]) {
        const cx = X(z + side * 0.016);
        for (let i = 0; i < n; i++) {
          const cy = ((i + 0.5) / n) * H;
          x.fillStyle = 'rgba(20,22,24,.55)';
          x.beginPath(); x.ellipse(cx, cy, Math.max(0.5, 0.0035 * sx), Math.max(0.5, 0.0035 * sy), 0, 0, TAU); x.fill();
          b.fillStyle = '#4a4a4a';
          b.beginPath(); b.ellipse(cx / 2, cy / 2, 1, 1, 0, 0, TAU); b.fill();
        }
      }
      return t;
    },
    // Small blocks of unreadable lettering, lines running along the body.
    stencil(z, clock, w = 0.14, lines = 3, c) {
      if (!fin(z)) return t;
      const len = clamp(num(w, 0.14), THIN, Math.max(THIN, L));
      const nl = clamp(Math.round(num(lines, 3)), 1, 12);
      const gh = 0.0085 * sy;
      const col = text(c, 'rgba(18,20,22,.8)');
      const y0 = Y(clock);
      for (let l = 0; l < nl; l++) {
        const ly = y0 + l * 0.0145 * sy;
        const end = z + len * rr(0.55, 1);
        for (let gz = z, k = 0; gz < end && k < ALONG; k++) {
          const gw = rr(0.004, 0.011);
          if (R() < 0.82) {
            const px = X(gz), pw = gw * sx;
            const left = R() < 0.6, right = R() < 0.6, foot = R() < 0.5;
            round(ly, gh, (yy) => {
              rect(col, x, px, yy, pw, 0.26 * gh);
              if (left) rect(col, x, px, yy, 0.32 * pw, gh);
              if (right) rect(col, x, px + 0.68 * pw, yy, 0.32 * pw, gh);
              if (foot) rect(col, x, px, yy + 0.74 * gh, pw, 0.26 * gh);
            });
          }
          gz += gw + 0.0028;
        }
      }
      return t;
    },
    // A warning triangle pointing along +z.
    tri(z, clock, s = 0.03, c) {
      if (!fin(z)) return t;
      const size = clamp(num(s, 0.03), THIN, 1);
      const px = X(z), py = Y(clock), h = size * sx, hw = (size / 2) * sy;
      round(py - hw, 2 * hw, (yy) => {
        const cy = yy + hw;
        x.fillStyle = text(c, '#b3261a');
        x.beginPath(); x.moveTo(px, cy - hw); x.lineTo(px + 0.87 * h, cy); x.lineTo(px, cy + hw); x.closePath(); x.fill();
      });
      return t;
    },
    // Diagonal stripes between a and b.
    hazard(a, c, c1, c2, w = 0.05) {
      if (!fin(a) || !fin(c)) return t;
      const lo = clamp(Math.min(a, c), z0, z1), hi = clamp(Math.max(a, c), z0, z1);
      if (!(hi > lo)) return t;
      const sw = Math.max(THIN, num(w, 0.05));
      const n = Math.min(MOST, Math.max(1, Math.round(C / (2 * sw))));
      const pitch = H / n, px0 = X(lo), px1 = X(hi), slant = (hi - lo) * sy;
      rect(text(c1, '#d6a21a'), x, px0, 0, px1 - px0, H);
      x.save();
      x.beginPath(); x.rect(px0, 0, px1 - px0, H); x.clip();
      x.fillStyle = text(c2, '#17181a');
      const back = Math.min(MOST, Math.ceil(slant / pitch) + 1);
      for (let i = -back; i <= n; i++) {
        const y = i * pitch;
        x.beginPath();
        x.moveTo(px0, y); x.lineTo(px0, y + pitch / 2); x.lineTo(px1, y + pitch / 2 + slant); x.lineTo(px1, y + slant);
        x.closePath(); x.fill();
      }
      x.restore();
      return t;
    },
    // Black and white camera-tracking squares: two columns, an even number round.
    squares(z, s = 0.05, c) {
      if (!fin(z)) return t;
      const side = clamp(num(s, 0.05), THIN, Math.max(THIN, L));
      const n = Math.min(MOST, Math.max(2, 2 * Math.round(C / (2 * side))));
      const ph = H / n, pw = side * sx;
      for (let col = 0; col < 2; col++) {
        for (let i = 0; i < n; i++) rect((i + col) % 2 ? '#e4e5e1' : text(c, '#101214'), x, X(z) + col * pw, i * ph, pw, ph);
      }
      return t;
    },
    panel(z, clock, w, h) {
      if (!fin(z) || !fin(w) || !fin(h)) return t;
      const px = X(z), pw = clamp(w, 0, L) * sx, phh = clamp(h, 0, C) * sy;
      round(Y(clock), phh, (yy) => {
        x.strokeStyle = 'rgba(12,14,16,.55)'; x.lineWidth = 1.6; x.strokeRect(px, yy, pw, phh);
        b.strokeStyle = '#222'; b.lineWidth = 1; b.strokeRect(px / 2, yy / 2, pw / 2, phh / 2);
      });
      return t;
    },
    // Streaks along the airflow and specks of dirt; k from 0 to 1.
    grime(k = 0.5) {
      const g = clamp(num(k, 0.5), 0, 1);
      const ns = Math.round(150 * g), nk = Math.round(260 * g);
      for (let i = 0; i < ns; i++) {
        const px = R() * W, py = R() * H, len = rr(20, 150), hh = rr(1, 5);
        const dark = R() < 0.7;
        const c0 = dark ? `rgba(14,12,10,${(0.13 * g).toFixed(3)})` : `rgba(255,255,255,${(0.09 * g).toFixed(3)})`;
        const c1 = dark ? 'rgba(14,12,10,0)' : 'rgba(255,255,255,0)';
        const gr = x.createLinearGradient(px, 0, px + len, 0);
        gr.addColorStop(0, c0); gr.addColorStop(1, c1);
        rect(gr, x, px, py, len, hh);
      }
      for (let i = 0; i < nk; i++) {
        const s = rr(1, 3);
        rect(i % 2 ? 'rgba(255,255,255,.09)' : 'rgba(12,12,12,.12)', x, R() * W, R() * H, s, s);
      }
      return t;
    },
  };
  return t;
}

const pairs = (v) => (Array.isArray(v) && v.length && !Array.isArray(v[0]) && !(v[0] && typeof v[0] === 'object') ? [v] : Array.isArray(v) ? v : []);
const listOf = (v) => (Array.isArray(v) ? v : fin(v) ? [v] : []);

// Draws a paint record: base, bands, hazard stripes, squares, panels, seams, marks
// (each a stencil, and a warning triangle beside it when flagged), grime.
export function drawRecord(t, P) {
  t.base(P.base);
  for (const e of pairs(P.bands)) {
    if (Array.isArray(e)) t.band(e[0], e[1], e[2]);
    else if (e) t.band(e.z0, e.z1, e.c);
  }
  for (const e of pairs(P.hazard)) {
    if (Array.isArray(e)) t.hazard(e[0], e[1], e[2], e[3], e[4]);
    else if (e) t.hazard(e.z0, e.z1, e.c1, e.c2, e.w);
  }
  for (const z of listOf(P.squares)) t.squares(z);
  for (const e of pairs(P.panels)) if (Array.isArray(e)) t.panel(e[0], e[1], e[2], e[3]);
  for (const z of listOf(P.seams)) t.seam(z);
  for (const m of Array.isArray(P.marks) ? P.marks : []) {
    if (!m || typeof m !== 'object') continue;
    t.stencil(m.z, m.clock, num(m.w, 0.16), num(m.lines, 3), m.c);
    if (m.tri) t.tri(num(m.z, 0) - 0.045, num(m.clock, 0) + 0.02 / t.C);
  }
  t.grime(num(P.grime, 0.6));
}

// Paints a weapon over its painted extent z0..z1 and largest radius r; make(w, h)
// gives a canvas or null (then nothing is painted). Returns { c, b } canvases or null.
export function paintCanvases(paint, z0, z1, r, make) {
  if (!(z1 > z0) || typeof make !== 'function') return null;
  const { W, H, C } = paintSize(z1 - z0, r);
  const c = make(W, H), bc = make(W / 2, H / 2);
  const x = c && c.getContext && c.getContext('2d');
  const b = bc && bc.getContext && bc.getContext('2d');
  if (!x || !b) return null;
  b.fillStyle = '#808080';
  b.fillRect(0, 0, W / 2, H / 2);
  const t = paintTools(x, b, z0, z1, C, W, H);
  if (typeof paint === 'function') { t.base(); paint(t); } else drawRecord(t, paint && typeof paint === 'object' ? paint : {});
  return { c, b: bc, W, H, C };
}
