// The squad presence's records: a jet as 15 numbers, a computer pilot's entry, a
// munition's entry, the order and budget by which munitions are sent, and the checks
// on the lead's Last Seat record. Packing reuses its lists, so a frame builds no new ones.
import { S } from '../core/state.js';
import { wrap, r1, r3 } from '../core/math.js';
import { armIndex } from '../arms/index.js';

export const BUDGET = 3250;
export const MOST_SENT = 24;
export const MOST_FOES = 9;
// Cuts on texts from other machines.
export const ID_CUT = 14;
export const CRAFT_CUT = 10;
export const WHY_CUT = 12;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const f0 = (v) => (fin(v) ? v : 0);
const r2 = (x) => Math.round(x * 100) / 100;

// A valid packed plane: a list of at least 15 whose elements 1 to 14 are finite numbers.
export function num(v) {
  if (!Array.isArray(v) || v.length < 15) return false;
  for (let i = 1; i < 15; i++) if (!fin(v[i])) return false;
  return true;
}

export const FLAG = Object.freeze({ alive: 1, gun: 2, ground: 4, away: 8, gear: 16, wing: 32, ace: 64 });

// Whether the plane's gun fired in the last step: its rack says so, or a computer pilot's
// trigger is held.
function firing(p) {
  const r = p.arms;
  if (r && typeof r.flag === 'function' && r.flag() === 1) return true;
  return !!p.gun;
}

// p as 15 numbers, into `out` (a list that is reused).
export function pack(p, out = new Array(15)) {
  const P = p.pos, q = p.q, v = p.vel;
  out.length = 15;
  out[0] = p.id;
  out[1] = r1(wrap(f0(P.x)));
  out[2] = r1(f0(P.y));
  out[3] = r1(wrap(f0(P.z)));
  out[4] = r3(f0(q.x)); out[5] = r3(f0(q.y)); out[6] = r3(f0(q.z)); out[7] = r3(f0(q.w));
  out[8] = Math.round(f0(v.x)); out[9] = Math.round(f0(v.y)); out[10] = Math.round(f0(v.z));
  out[11] = r1(f0(p.g));
  out[12] = p.burn > 0.4 ? 1 : 0;
  out[13] = Math.round(f0(p.hp));
  out[14] = (p.alive ? FLAG.alive : 0) | (firing(p) ? FLAG.gun : 0) | (p.gs ? FLAG.ground : 0)
    | (p.away ? FLAG.away : 0) | (p.gearT > 0.5 ? FLAG.gear : 0) | (p.aiAlly ? FLAG.wing : 0) | (p.ace ? FLAG.ace : 0);
  return out;
}

// A computer pilot's entry: the jet, its target's id, its reason while its target has
// been out of sight for a while, and its aircraft.
export function foeEntry(p, out = new Array(18)) {
  pack(p, out);
  out.length = 18;
  const ai = p.ai;
  const t = ai && ai.tgt;
  out[15] = t && (typeof t.id === 'string' || fin(t.id)) ? t.id : 0;
  const why = ai && typeof ai.why === 'string' ? ai.why : '';
  out[16] = why && S.time - f0(ai.seen) > 1.3 ? why : '';
  out[17] = p.craft && typeof p.craft.id === 'string' ? p.craft.id : '';
  return out;
}

// A munition in flight as 11 elements.
export function munitionEntry(m, out = new Array(11)) {
  out.length = 11;
  out[0] = m.id;
  out[1] = Math.round(wrap(f0(m.pos.x)));
  out[2] = Math.round(f0(m.pos.y));
  out[3] = Math.round(wrap(f0(m.pos.z)));
  out[4] = r2(f0(m.f.x)); out[5] = r2(f0(m.f.y)); out[6] = r2(f0(m.f.z));
  out[7] = Math.round(f0(m.sp));
  out[8] = r1(f0(m.t));
  const t = m.tgt;
  out[9] = t && (typeof t.id === 'string' || fin(t.id)) ? t.id : 0;
  out[10] = armIndex(m.arm);
  return out;
}

// The order of munitions to send: once sent, first; then those aimed at a human's jet
// (a text id); then by distance from own jet. Fills `out` with the list's munitions.
const rank = new Float64Array(256);
export function order(list, me, out) {
  const n = Math.min(list.length, rank.length);
  out.length = n;
  for (let i = 0; i < n; i++) out[i] = list[i];
  if (n <= 6) return out;
  for (let i = 0; i < n; i++) {
    const m = out[i];
    const t = m.tgt;
    let r = (m.sent ? -1e6 : 0) + (t && typeof t.id === 'string' ? 0 : 5000);
    if (me && m.pos) {
      const d = m.pos.distanceTo(me.pos);
      r += fin(d) ? d : 1e6;
    }
    rank[i] = r;
  }
  // Insertion sort: few entries, stable, and no list is made.
  for (let i = 1; i < n; i++) {
    const m = out[i], r = rank[i];
    let j = i - 1;
    while (j >= 0 && rank[j] > r) {
      out[j + 1] = out[j];
      rank[j + 1] = rank[j];
      j--;
    }
    out[j + 1] = m;
    rank[j + 1] = r;
  }
  return out;
}

const isText = (v) => typeof v === 'string';

// The lead's Last Seat record is fair to start from: an object with a whole id below
// 1,000,000; `o` 1 to 8 lists that start with two texts; `c` fewer than 40 whole numbers;
// `z` four finite numbers, the light index among `lights`.
export function fair(q, lights = 3) {
  if (q === null || typeof q !== 'object' || Array.isArray(q)) return false;
  if (!Number.isInteger(q.id) || q.id < 0 || q.id >= 1e6) return false;
  const o = q.o;
  if (!Array.isArray(o) || o.length < 1 || o.length > 8) return false;
  for (let i = 0; i < o.length; i++) if (!Array.isArray(o[i]) || !isText(o[i][0]) || !isText(o[i][1])) return false;
  const c = q.c;
  if (!Array.isArray(c) || c.length >= 40) return false;
  for (let i = 0; i < c.length; i++) if (!Number.isInteger(c[i])) return false;
  const z = q.z;
  if (!Array.isArray(z) || z.length !== 4) return false;
  for (let i = 0; i < 4; i++) if (!fin(z[i])) return false;
  return Number.isInteger(z[3]) && z[3] >= 0 && z[3] < lights;
}
