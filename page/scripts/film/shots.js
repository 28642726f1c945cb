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
  if (w === null || t < F[0].t - EDGE || t > F[F.length - 1].t + EDGE) return null;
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
