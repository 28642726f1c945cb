// Ground paths of the wingmen in base coordinates (along, right): the way in from the
// runway to a stand and the way out of it, where a taxiing jet stands on its path
// with the corners cut, how sharply the path bends ahead and how fast it may roll.
// `spot`, `bend` and `taxiSpeed` run every step while a jet taxis: they allocate nothing.
import { HL } from '../world/base.js';
import { clamp, lerp } from '../core/math.js';

// The taxiway's line to the right of the runway, and the wingmen's stands behind the
// player's own parking spot.
export const TAXI = 97;
export const STAND = Object.freeze({ a1: Object.freeze([-48, 98]), a2: Object.freeze([-104, 98]) });
export const standOf = (id) => STAND[id === 'a2' ? 'a2' : 'a1'];

// Judging bends and placing the jet use different widths of the seven-point mean.
const JUDGE = 9, PLACE = 7;
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// A path through the given points (a, r, a, r, ...): the points and the distance
// along it at each one.
export class Path {
  constructor(pts) {
    const n = Math.floor(pts.length / 2);
    this.n = n;
    this.a = new Float64Array(n);
    this.r = new Float64Array(n);
    this.c = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      this.a[i] = fin(pts[2 * i]) ? pts[2 * i] : 0;
      this.r[i] = fin(pts[2 * i + 1]) ? pts[2 * i + 1] : 0;
      this.c[i] = i === 0 ? 0 : this.c[i - 1] + Math.hypot(this.a[i] - this.a[i - 1], this.r[i] - this.r[i - 1]);
    }
    this.len = n > 0 ? this.c[n - 1] : 0;
  }

  // The point s metres along (held to the path's ends), written into out.
  at(s, out) {
    const n = this.n;
    if (n === 0) { out.a = 0; out.r = 0; return out; }
    const k = fin(s) ? clamp(s, 0, this.len) : 0;
    let i = 1;
    while (i < n - 1 && this.c[i] < k) i++;
    if (n === 1) { out.a = this.a[0]; out.r = this.r[0]; return out; }
    const l = this.c[i] - this.c[i - 1];
    const t = l > 1e-9 ? clamp((k - this.c[i - 1]) / l, 0, 1) : 1;
    out.a = lerp(this.a[i - 1], this.a[i], t);
    out.r = lerp(this.r[i - 1], this.r[i], t);
    return out;
  }

  // The mean of seven points from three widths behind s to three ahead: corners cut.
  mean(s, w, out) {
    let sa = 0, sr = 0;
    for (let k = -3; k <= 3; k++) {
      this.at(s + k * w, _p);
      sa += _p.a; sr += _p.r;
    }
    out.a = sa / 7;
    out.r = sr / 7;
    return out;
  }

  left(s) {
    const l = this.len - (fin(s) ? s : 0);
    return l > 0 ? l : 0;
  }
}

const _p = { a: 0, r: 0 };
const _q = { a: 0, r: 0 };
const _u = { a: 0, r: 0 };
const _v = { a: 0, r: 0 };

// Where a jet s metres along stands (corners cut), written into out.
export function spot(path, s, out) {
  return path.mean(s, PLACE, out);
}

// The way it faces there: the angle of the cut path's direction from the runway's
// (positive to the right), or NaN where the path has no length.
export function facing(path, s) {
  path.mean(s + 2, PLACE, _u);
  path.mean(s - 2, PLACE, _v);
  const da = _u.a - _v.a, dr = _u.r - _v.r;
  return da * da + dr * dr > 1e-12 ? Math.atan2(dr, da) : NaN;
}

// How sharply the path bends ahead: |sin| of the turn between the points 4, 22 and
// 40 m ahead (0 straight on, 1 a right angle).
export function bend(path, s) {
  path.mean(s + 4, JUDGE, _p);
  path.mean(s + 22, JUDGE, _q);
  path.mean(s + 40, JUDGE, _u);
  const ax = _q.a - _p.a, ay = _q.r - _p.r, bx = _u.a - _q.a, by = _u.r - _q.r;
  const l = Math.hypot(ax, ay) * Math.hypot(bx, by);
  return l > 1e-9 ? Math.abs(ax * by - ay * bx) / l : 0;
}

// The wanted taxi speed with `left` metres to go and the bend ahead; 0 when holding
// short. Anything not a number counts as no way left and a straight path.
export function taxiSpeed(left, b, hold) {
  if (hold) return 0;
  const l = fin(left) && left > 0 ? left : 0;
  const k = fin(b) ? clamp(2.2 * b, 0, 1) : 0;
  return Math.min(27, 6 + Math.sqrt(5 * l), lerp(27, 7, k));
}

// From the end of the roll-out at (a, r): a wide U-turn within the runway, back down
// it, off onto the taxiway and along it to the stand.
export function wayIn(a, r, id) {
  const [sa, sr] = standOf(id);
  return new Path([a, r, a + 16, 0, a + 22, 13, a + 4, 15, -HL + 60, 6, -HL + 40, 14, -HL + 40, TAXI,
    sa, TAXI, sa, sr]);
}

// From the stand: a half circle on the apron, back along the taxiway and round onto
// the runway.
export function wayOut(id) {
  const [a, r] = standOf(id);
  return new Path([a, r, a + 9, r - 1, a + 15, r - 10, a + 8, r - 20, a - 20, r - 21, a - 60, r - 12,
    a - 110, TAXI, -HL + 40, TAXI, -HL + 40, 0, -HL + 130, 0]);
}
