// Pictures in the flight that was flown: the state of one plane at an instant of a
// moment's footage (`at`), the finders that look for places where light, mountains
// and aircraft line up (`FIND`), and the search of every moment for them (`scout`).
//
// Coordinates: everything here is in recorder coordinates, as the frames hold them
// (the world's re-centrings added). Re-centring moves by whole world tiles and the
// terrain and the clouds repeat with the tile, so the ground and cloud tests read
// the same at a recorded point as at its place in the world; a player of the
// footage takes its own offsets off a camera place as it does off the rows.
import { Vector3, Quaternion } from 'three';
import { at as frames } from './frames.js';
import { U, CB, CT } from '../render/gl.js';
import { groundH, sunSeen, rayGround } from '../render/world.js';
import { cloudAt } from '../world/sight.js';

// Footage is read a little past its ends, as the replay reads it.
const EDGE = 0.05;

const fin = Number.isFinite;

// A plane row's numbers that `at` reads, all finite (peer rows may carry anything).
function sound(r) {
  if (!Array.isArray(r) || r.length < 15) return false;
  for (let i = 1; i < 15; i++) if (!fin(r[i])) return false;
  return true;
}

function rowOf(list, id) {
  if (!Array.isArray(list)) return null;
  for (let i = 0; i < list.length; i++) {
    const r = list[i];
    if (Array.isArray(r) && r[0] === id) return sound(r) ? r : null;
  }
  return null;
}

// One record, reused by every call of `at`: read it before the next call.
const ST = { p: new Vector3(), v: new Vector3(), q: new Quaternion(), g: 0, hp: 0, side: 0, row: null };
const _q = new Quaternion();

// The state of plane `id` at recorder time t in the moment's footage: position and
// velocity blended between the frames around t, attitude turned between them, g,
// health (−1 once dead) and side from the frame at or before t, and that frame's
// row. Null when t is outside the footage, or the plane is not in that frame.
export function at(moment, id, t, out = ST) {
  const F = moment && moment.f;
  if (!fin(t)) return null;
  const w = frames(F, t);
  if (w === null) return null;
  const first = F[0], last = F[F.length - 1];
  if (!(t >= (first && first.t) - EDGE) || !(t <= (last && last.t) + EDGE)) return null;
  const A = rowOf(w.a.p, id);
  if (A === null) return null;
  const k = w.k;
  out.p.set(A[1], A[2], A[3]);
  out.v.set(A[8], A[9], A[10]);
  out.q.set(A[4], A[5], A[6], A[7]);
  const B = k > 0 ? rowOf(w.b.p, id) : null;
  if (B !== null) {
    out.p.x += (B[1] - A[1]) * k; out.p.y += (B[2] - A[2]) * k; out.p.z += (B[3] - A[3]) * k;
    out.v.x += (B[8] - A[8]) * k; out.v.y += (B[9] - A[9]) * k; out.v.z += (B[10] - A[10]) * k;
    out.q.slerp(_q.set(B[4], B[5], B[6], B[7]), k);
  }
  // A row's quaternion is as recorded: a bad length would tilt every axis made of it.
  const ql = out.q.length();
  if (ql > 1e-6) out.q.set(out.q.x / ql, out.q.y / ql, out.q.z / ql, out.q.w / ql);
  else out.q.set(0, 0, 0, 1);
  out.g = A[11];
  out.hp = A[13];
  out.side = A[14];
  out.row = A;
  return out;
}

// ---- The tests the finders make ------------------------------------------------------

const _d = new Vector3(), _e = new Vector3();

// The cloud in the way from a to b: the larger of the mean density of 25 samples
// along the line (at its 26ths) and 0.4 of the densest, so one thick puff counts.
export function fog(a, b) {
  // A line that starts and ends on one side of the layer never enters it.
  if ((a.y < CB && b.y < CB) || (a.y > CT && b.y > CT)) return 0;
  const dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  let sum = 0, most = 0;
  for (let i = 1; i <= 25; i++) {
    const k = i / 26, c = cloudAt(a.x + dx * k, a.y + dy * k, a.z + dz * k);
    sum += c;
    if (c > most) most = c;
  }
  const mean = sum / 25, thick = 0.4 * most;
  return mean > thick ? mean : thick;
}

// A clear line of sight from a to b: the terrain does not cut it more than 25 m
// short of its end, and the cloud in the way is under 0.06.
export function clear(a, b) {
  if (fog(a, b) >= 0.06) return false;
  const d = _d.subVectors(b, a), len = d.length();
  if (!(len > 25)) return true;
  d.multiplyScalar(1 / len);
  return rayGround(a, d, len - 25) === Infinity;
}

// More than h metres over the terrain.
const over = (p, h) => p.y - groundH(p.x, p.z) > h;

const sun = () => U.uSun.value;

// The unit level heading of a state: its flight, or its nose when it hangs still.
function heading(s, out) {
  out.set(s.v.x, 0, s.v.z);
  if (out.lengthSq() < 1e-4) { out.set(0, 0, -1).applyQuaternion(s.q); out.y = 0; }
  if (out.lengthSq() < 1e-8) out.set(0, 0, -1);
  return out.normalize();
}
// Its right along the level heading.
const right = (s, out) => { heading(s, out); return out.set(-out.z, 0, out.x); };

// What a finder gives: the score, the camera place when it has one, the side when it
// gives one. One record shared by every finder; read it before the next call.
const R = { s: 0, p: null, side: null };
const RP = new Vector3();
function give(s, p, side) {
  R.s = s;
  R.p = p ? RP.copy(p) : null;
  R.side = side === undefined ? null : side;
  return R;
}

const _c = new Vector3(), _r = new Vector3(), _h = new Vector3(), _best = new Vector3();

// The finders by camera name: (a, b, c the plane's states at the start, middle and
// end of a stretch, rnd the random source) → the shared record, or null.
export const FIND = {
  // A tiny jet against a wall of rock and snow, seen from well off to one side.
  wall(a, b, c, rnd) {
    const r = right(b, _r);
    let best = -Infinity;
    for (let si = 0; si < 2; si++) {
      const side = si === 0 ? 1 : -1;
      for (let di = 0; di < 3; di++) {
        const dist = WALL_D[di];
        const dy = -40 + 60 * (2 * (rnd ? rnd() : 0.5) - 1);
        const pt = _c.set(b.p.x + r.x * side * dist, b.p.y + dy, b.p.z + r.z * side * dist);
        if (!over(pt, 8)) continue;
        // Past b: level away from the camera's side, raised by each elevation.
        let hits = 0, far = 0;
        for (let ei = 0; ei < 4; ei++) {
          if (hits + (4 - ei) < 2) break;
          const e = WALL_E[ei], ce = Math.cos(e);
          _d.set(-r.x * side * ce, Math.sin(e), -r.z * side * ce);
          const t = rayGround(pt, _d, 6000);
          if (t === Infinity) continue;
          if (fog(pt, _e.copy(_d).multiplyScalar(t).add(pt)) >= 0.15) continue;
          hits++;
          far += t;
        }
        if (hits < 2) continue;
        const s = 34 + 11 * hits - far / hits / 260 + dist / 90;
        // The sight lines only rule a place out: not worth tracing for a lesser one.
        if (s <= best) continue;
        if (!clear(pt, b.p) || !clear(pt, a.p) || !clear(pt, c.p)) continue;
        best = s;
        _best.copy(pt);
      }
    }
    return best > -Infinity ? give(best, _best) : null;
  },

  // Straight across the face of the sun, from its far side.
  sun(a, b, c) {
    if (!(U.uCov.value <= 0.1)) return null;
    const S = sun();
    _d.copy(b.v);
    const vl = _d.length();
    if (vl > 1e-3 && Math.abs(_d.dot(S)) / vl >= 0.75) return null;
    for (let i = 0; i < 3; i++) {
      const pt = _c.copy(S).multiplyScalar(-SUN_D[i]).add(b.p);
      if (!over(pt, 5)) continue;
      if (!(sunSeen(pt) >= 0.9)) continue;
      if (fog(pt, _e.copy(S).multiplyScalar(6500).add(pt)) > 0.02) continue;
      if (!clear(pt, b.p) || !clear(pt, a.p) || !clear(pt, c.p)) continue;
      return give(74, pt);
    }
    return null;
  },

  // Its shadow racing over the snow.
  shadow(a, b) {
    const h = b.p.y - groundH(b.p.x, b.p.z);
    if (!(h < 260) || !(U.uNight.value <= 0.5) || !(U.uCov.value <= 0.1)) return null;
    if (!(sunSeen(b.p) >= 0.8)) return null;
    return give(76 - h / 8, null);
  },

  // Bursting out of a cloud.
  burst(a, b, c) {
    if (!(cloudAt(a.p.x, a.p.y, a.p.z) >= 0.25) || !(cloudAt(c.p.x, c.p.y, c.p.z) <= 0.03)) return null;
    _d.copy(c.v);
    if (_d.lengthSq() > 1e-8) _d.normalize(); else _d.set(0, 0, -1).applyQuaternion(c.q);
    const pt = _c.copy(_d).multiplyScalar(70).add(c.p);
    pt.x += 16; pt.y -= 7; pt.z += 12;
    if (!over(pt, 8) || !(fog(pt, c.p) < 0.08)) return null;
    return give(92, pt);
  },

  // Vapour over the wing in a hard turn.
  vapor(a, b, c) {
    if (!(b.g > 5.6) || !(c.g > 4.5)) return null;
    return give(30 + 5 * b.g, null);
  },

  // Straight down on a speck crossing the ridges.
  above(a, b) {
    const p = b.p, pt = _c.set(p.x, p.y + 430, p.z);
    if (fog(pt, p) > 0.02) return null;
    const g0 = groundH(p.x, p.z);
    if (fog(p, _e.set(p.x, g0, p.z)) > 0.08) return null;
    const n = groundH(p.x, p.z - 300), s = groundH(p.x, p.z + 300), e = groundH(p.x + 300, p.z), w = groundH(p.x - 300, p.z);
    const relief = Math.max(n, s, e, w) - Math.min(n, s, e, w);
    return give(24 + Math.min(34, relief / 9), pt);
  },

  // Alongside, in no hurry, with the light behind the camera.
  drift(a, b, c) {
    if (fog(a.p, c.p) > 0.1) return null;
    const r = right(b, _r);
    const side = r.dot(sun()) > 0 ? -1 : 1;
    const pt = _h.copy(r).multiplyScalar(60 * side).add(b.p);
    if (!over(pt, 20) || !(fog(pt, b.p) < 0.03)) return null;
    return give(26, null, side);
  },
};

const WALL_D = [420, 700, 1050];
const WALL_E = [-0.02, 0.05, 0.12, 0.19];
const SUN_D = [760, 600, 950];
const NAMES = Object.keys(FIND);

// ---- The search ----------------------------------------------------------------------

const mk = () => ({ p: new Vector3(), v: new Vector3(), q: new Quaternion(), g: 0, hp: 0, side: 0, row: null });
const SA = mk(), SB = mk(), SC = mk();
const STRIDE = 0.8, LEAD = 0.6, TAIL = 0.1;
const half = () => 0.5;

// Every picture in the moments, best first: for each moment, about its own player
// (else `me`), every 0.8 s from 0.6 s after its first frame to len + 0.1 s before its
// last, the plane at the start, middle and end of a stretch of len seconds; a
// stretch with the plane missing at any of them, or dead at its start or end, is
// passed over. Each picture: {n, s (score ± 4 from rnd), p ([x, y, z], when the
// finder places the camera), side (when the finder gives one), m, t, len, id}.
export function scout(moments, me, len, rnd) {
  const out = [];
  if (!Array.isArray(moments) || !(len >= 0)) return out;
  const R = typeof rnd === 'function' ? rnd : half;
  for (let mi = 0; mi < moments.length; mi++) {
    const mo = moments[mi];
    const F = mo && mo.f;
    if (!Array.isArray(F) || F.length < 2) continue;
    const id = mo.me !== undefined && mo.me !== null ? mo.me : me;
    const t0 = F[0].t + LEAD, t1 = F[F.length - 1].t - len - TAIL;
    if (!(t1 >= t0)) continue;
    const n = Math.floor((t1 - t0) / STRIDE + 1e-9);
    for (let k = 0; k <= n; k++) {
      const t = t0 + k * STRIDE;
      const a = at(mo, id, t, SA);
      if (a === null || a.hp < 0) continue;
      const c = at(mo, id, t + len, SC);
      if (c === null || c.hp < 0) continue;
      const b = at(mo, id, t + len / 2, SB);
      if (b === null) continue;
      for (let f = 0; f < NAMES.length; f++) {
        const name = NAMES[f];
        const hit = FIND[name](a, b, c, R);
        if (hit === null) continue;
        const pic = { n: name, s: hit.s + (R() * 2 - 1) * 4, m: mi, t, len, id };
        if (hit.p) pic.p = [hit.p.x, hit.p.y, hit.p.z];
        if (hit.side !== null) pic.side = hit.side;
        out.push(pic);
      }
    }
  }
  return out.sort(best);
}

// Best first; equal scores keep the order they were found in (the sort is stable).
const best = (x, y) => y.s - x.s;
