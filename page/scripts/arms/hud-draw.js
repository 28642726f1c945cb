// How each weapon reticle draws what its data gathered, with the HUD's tools d (the
// context x, ln, cir, txt, W, H, U, the colours and green(alpha), the bore cross), the
// gathered record v and the HUD record h (lock 0 none, 1 locking, 2 locked; lockP).
// Texts come from caches: a frame makes no new strings.
import { clamp } from '../core/math.js';

const TAU = Math.PI * 2;
const QUARTERS = Object.freeze([0, Math.PI / 2, Math.PI, Math.PI * 1.5]);
const DIAGONALS = Object.freeze([Math.PI / 4, Math.PI * 0.75, Math.PI * 1.25, Math.PI * 1.75]);
const NODASH = Object.freeze([]);
const DASH39 = Object.freeze([3, 9]);
const DASH47 = Object.freeze([4, 7]);
const CENTRE = [0, 0, true];

// Texts by a whole number, made once each (numbers past `most` share the last).
function texts(make, most = 9999) {
  const A = [];
  return (n) => {
    const k = Number.isFinite(n) ? clamp(Math.round(n), 0, most) : 0;
    return A[k] || (A[k] = make(k));
  };
}
const METRES = texts((k) => k * 10 + ' m', 186);
const MILES = texts((k) => (k / 10).toFixed(1) + ' nm', 100000);

// A distance on the glass: nautical miles with one decimal from 1852 m, else metres to 10.
export function tiny(d) {
  const m = Number.isFinite(d) && d > 0 ? d : 0;
  return m >= 1852 ? MILES(m / 185.2) : METRES(m / 10);
}

const SECONDS = texts((k) => k + ' s', 600);
const WHOLE = texts((k) => String(k), 600);
const TARGETS = texts((k) => (k === 1 ? 'SHOOT' : 'SHOOT: ' + k + ' TARGETS'), 64);
const IMPACT = texts((k) => 'IMPACT ' + k + ' S: KEEP IT IN SIGHT', 600);
const HUNTING = texts((k) => 'HUNTING ' + k, 600);
const HOUND = texts((k) => 'HOUND ' + k, 600);
// Whole seconds left, never below 0.
const secs = (t) => (Number.isFinite(t) && t > 0 ? Math.ceil(t) : 0);

function col(x, c) { x.strokeStyle = c; x.fillStyle = c; }
function dot(x, cx, cy, r) { x.beginPath(); x.arc(cx, cy, r, 0, TAU); x.fill(); }
function cross(d, cx, cy, r) { d.ln(cx - r, cy, cx + r, cy); d.ln(cx, cy - r, cx, cy + r); }
// Ticks at the given angles from radius r0 out to r1.
function ticks(d, cx, cy, angles, r0, r1) {
  for (let i = 0; i < angles.length; i++) {
    const c = Math.cos(angles[i]), s = Math.sin(angles[i]);
    d.ln(cx + c * r0, cy + s * r0, cx + c * r1, cy + s * r1);
  }
}
const boreOf = (d) => {
  if (d.bore && Number.isFinite(d.bore[0]) && Number.isFinite(d.bore[1])) return d.bore;
  CENTRE[0] = d.W / 2; CENTRE[1] = d.H / 2;
  return CENTRE;
};

// ccip and slope: the falling line, the blast circle, the fall time, the slope's note.
export function drawCcip(d, v) {
  const s = v.s;
  if (!s[2]) return;
  const x = d.x;
  // At no distance the store lands on the jet: the circle is as big as it gets.
  const k = v.dist > 0 ? v.radius / v.dist : Infinity;
  const r = clamp(Number.isFinite(k) ? k * d.H * 0.9 : 80, 9, 80);
  const vv = v.vv;
  if (vv[2]) {
    const dx = s[0] - vv[0], dy = s[1] - vv[1], l = Math.hypot(dx, dy);
    if (l > r) {
      col(x, d.green(0.6));
      d.ln(vv[0], vv[1], s[0] - (dx / l) * r, s[1] - (dy / l) * r);
    }
  }
  col(x, d.green(0.95));
  d.cir(s[0], s[1], r);
  cross(d, s[0], s[1], 3);
  d.txt(SECONDS(secs(v.t)), s[0], s[1] + r + 14, 'center', 12);
  if (v.slope) {
    col(x, v.loaded ? d.GOLD : d.AMB);
    d.txt(v.loaded ? 'SNOW LOADED: DROP' : 'NO LOADED SNOW', s[0], s[1] + r + 31, 'center', 13);
  }
}

export function drawRocket(d, v) {
  const s = v.s;
  if (!s[2]) return;
  col(d.x, d.green(0.95));
  d.cir(s[0], s[1], 15);
  ticks(d, s[0], s[1], DIAGONALS, 15, 22);
  dot(d.x, s[0], s[1], 1.6);
  if (!v.far) d.txt(tiny(v.dist), s[0], s[1] + 34, 'center', 12);
}

// A distance's height on the ladder; beyond its top it sits at the top.
const rung = (foot, m, top) => foot - 190 * clamp(m / top, 0, 1);

// The launch-zone ladder: where the target stands between the shortest, no-escape and longest shot.
export function drawZone(d, v, h) {
  const x = d.x, lw = x.lineWidth;
  const X = d.W / 2 + Math.min(330, 0.27 * d.W) - 18, foot = d.H / 2 + 92;
  col(x, d.green(0.9));
  d.ln(X, foot, X, foot - 190);
  const y0 = rung(foot, v.min, v.top), y1 = rung(foot, v.longest, v.top);
  d.ln(X, y0, X + 9, y0);
  d.ln(X, y1, X + 9, y1);
  col(x, d.green(0.65));
  x.lineWidth = 4;
  d.ln(X, y0, X, rung(foot, v.sure, v.top));
  x.lineWidth = lw;
  const near = v.d < v.min, far = v.d > v.longest, sure = !near && v.d <= v.sure;
  col(x, h && h.lock === 2 && sure ? d.RED : !near && !far ? d.green(0.98) : d.AMB);
  const y = rung(foot, v.d, v.top);
  x.beginPath();
  x.moveTo(X - 4, y);
  x.lineTo(X - 15, y - 6);
  x.lineTo(X - 15, y + 6);
  x.closePath();
  x.fill();
  d.txt(tiny(v.d), X - 22, y, 'right', 13);
  d.txt(near ? 'TOO CLOSE' : far ? 'TOO FAR' : sure ? "CAN'T MISS" : 'IN RANGE', X - 22, y + 17, 'right', 12);
}

// The wide ring: the target only has to be inside it.
export function drawWide(d, v, h) {
  const x = d.x, b = boreOf(d), R = 0.36 * Math.min(d.W, d.H), lw = x.lineWidth;
  col(x, d.green(0.6));
  x.setLineDash(DASH39);
  d.cir(b[0], b[1], R);
  x.setLineDash(NODASH);
  const lock = h ? h.lock : 0, s = v.s;
  if (lock > 0 && v.has) {
    let dx = s[0] - b[0], dy = s[1] - b[1];
    const inside = s[2] && dx * dx + dy * dy <= R * R;
    if (!s[2]) { dx = -dx; dy = -dy; }
    const a = dx * dx + dy * dy > 1e-9 ? Math.atan2(dy, dx) : -Math.PI / 2;
    const c = Math.cos(a), sn = Math.sin(a);
    col(x, lock === 2 ? d.RED : d.green(0.95));
    if (!inside) d.ln(b[0] + c * R, b[1] + sn * R, b[0] + c * (R - 26), b[1] + sn * (R - 26));
    const w = 0.35 * clamp(Number.isFinite(h.lockP) ? h.lockP : 0, 0, 1);
    x.lineWidth = 3;
    if (w > 0) d.cir(b[0], b[1], R, a - w, a + w);
    x.lineWidth = lw;
    if (lock === 2) d.txt('SHOOT', b[0], b[1] + 96 * d.U, 'center', 17);
  } else if (v.far) {
    col(x, d.AMB);
    d.txt('CLOSE IN', b[0], b[1] + 96 * d.U, 'center', 13);
  }
}

// A diamond on everyone the swarm has picked.
export function drawMulti(d, v) {
  const x = d.x, b = boreOf(d), R = 150 * d.U;
  col(x, d.green(0.7));
  x.setLineDash(DASH47);
  d.cir(b[0], b[1], R);
  x.setLineDash(NODASH);
  for (let i = 0; i < v.n; i++) {
    const e = v.list[i], s = e.s;
    if (!s[2]) continue;
    const k = e.k, r = 30 - 9 * k;
    col(x, k >= 1 ? d.RED : d.green(0.9));
    d.ln(s[0], s[1] - r, s[0] + r, s[1], s[0], s[1] + r, s[0] - r, s[1], s[0], s[1] - r);
  }
  if (v.done > 0) {
    col(x, d.RED);
    d.txt(TARGETS(v.done), b[0], b[1] + R + 18, 'center', 17);
  }
}

// The painted spot in its brackets, and how long the bomb still needs it.
export function drawLaser(d, v, h) {
  const x = d.x, s = v.s;
  const lock = h ? h.lock : 0;
  if (s[2]) {
    col(x, lock === 2 ? d.RED : d.green(0.95));
    for (let i = 0; i < 4; i++) {
      const sx = i & 1 ? 1 : -1, sy = i & 2 ? 1 : -1;
      d.ln(s[0] + sx * 24, s[1] + sy * 14, s[0] + sx * 24, s[1] + sy * 24, s[0] + sx * 14, s[1] + sy * 24);
    }
    cross(d, s[0], s[1], 6);
    if (lock === 2) d.txt('DROP', s[0] + 34, s[1], 'left', 17);
    else if (lock === 1) d.txt('PAINTING', s[0] + 34, s[1], 'left', 12);
    else d.txt(tiny(v.dist), s[0] + 34, s[1], 'left', 12);
  }
  if (v.eta > 0) {
    col(x, d.GOLD);
    d.txt(IMPACT(secs(v.eta)), d.W / 2, d.H / 2 + 168 * d.U, 'center', 14);
  }
}

// Where the command-guided munitions in flight are, round the cross they follow.
export function drawSteer(d, v) {
  const x = d.x, b = boreOf(d);
  col(x, d.green(0.95));
  d.cir(b[0], b[1], 34);
  ticks(d, b[0], b[1], QUARTERS, 34, 44);
  col(x, d.GOLD);
  for (let i = 0; i < v.n; i++) { const s = v.list[i].s; if (s[2]) d.cir(s[0], s[1], 8); }
}

// The heat gauge: 1.94 rad of arc under the crosshair, filling from the left.
export function drawBeam(d, v) {
  const x = d.x, b = boreOf(d), lw = x.lineWidth;
  col(x, v.d > 0 && v.d <= v.range ? d.RED : d.green(0.95));
  dot(x, b[0], b[1], 1.6);
  d.ln(b[0] - 13, b[1], b[0] - 6, b[1]);
  d.ln(b[0] + 6, b[1], b[0] + 13, b[1]);
  x.lineWidth = 4;
  col(x, d.green(0.35));
  d.cir(b[0], b[1], 26, 0.6, 2.54);
  if (v.heat > 0.01) {
    col(x, v.jam || v.heat > 0.75 ? d.RED : d.AMB);
    d.cir(b[0], b[1], 26, 2.54 - 1.94 * v.heat, 2.54);
  }
  x.lineWidth = lw;
  if (v.jam) {
    col(x, d.RED);
    d.txt('COOLING', b[0], b[1] + 44, 'center', 13);
  }
}

// The rail's ring: filling while the trigger is held, then refilling while it cools.
export function drawCharge(d, v) {
  const x = d.x, b = boreOf(d), lw = x.lineWidth, k = v.k, full = k >= 0.98;
  col(x, full ? d.RED : d.green(0.95));
  dot(x, b[0], b[1], 1.6);
  const r0 = 30 - 12 * k;
  ticks(d, b[0], b[1], DIAGONALS, r0, r0 + 12);
  const top = -Math.PI / 2;
  x.lineWidth = 3;
  if (k > 0) d.cir(b[0], b[1], 38, top, top + TAU * k);
  else if (v.cool > 0) {
    // No cooldown: ready at once, the ring whole.
    const share = v.cooldown > 0 ? clamp(1 - v.cool / v.cooldown, 0, 1) : 1;
    col(x, d.green(0.45));
    if (share > 0) d.cir(b[0], b[1], 38, top, top + TAU * share);
  }
  x.lineWidth = lw;
  if (full) {
    col(x, d.RED);
    d.txt('LET GO', b[0], b[1] + 56, 'center', 15);
  }
}

// Each hanging mine and the seconds it has left.
export function drawMine(d, v) {
  const x = d.x;
  col(x, d.GOLD);
  for (let i = 0; i < v.n; i++) {
    const e = v.list[i], s = e.s;
    if (!s[2]) continue;
    d.ln(s[0], s[1] - 7, s[0] + 7, s[1] + 7, s[0] - 7, s[1] + 7, s[0], s[1] - 7);
    d.txt(WHOLE(secs(e.t)), s[0], s[1] + 17, 'center', 11);
  }
}

// Each drone, whether it has someone to hunt, and the seconds it has left.
export function drawDrone(d, v) {
  const x = d.x;
  col(x, d.BLU);
  for (let i = 0; i < v.n; i++) {
    const e = v.list[i], s = e.s;
    if (!s[2]) continue;
    d.ln(s[0], s[1] - 6, s[0] + 9, s[1], s[0], s[1] + 6, s[0] - 9, s[1], s[0], s[1] - 6);
    d.txt((e.hunt ? HUNTING : HOUND)(secs(e.t)), s[0], s[1] - 16, 'center', 11);
  }
}
