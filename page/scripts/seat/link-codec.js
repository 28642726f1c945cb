// The lead's match packed into bytes and carried as base64 text: 31 bytes a jet, 8 a
// pilot and 22 more for a pilot out of a jet. Writing fills one reused byte buffer;
// reading fills one reused record per jet or pilot, so a record read allocates nothing
// but what the caller keeps. Base64 is checked whole before a byte is used.
import { wrap } from '../core/math.js';
import { AIRCRAFT } from '../aircraft/index.js';
import { SKINS } from '../skins/index.js';

// Indexes of these lists travel on the wire.
export const PH = Object.freeze(['fall', 'foot', 'reel', 'ride', 'missile', 'fly', 'dead']);
export const HOW = Object.freeze(['', 'horn', 'jet', 'mountain', 'storm', 'snow', 'shot', 'left']);
export const HOWS = Object.freeze(['gun', 'missile', 'blast', 'beam', 'fire', 'collision', 'avalanche', 'crash', 'eject', 'emp', 'storm']);
export const PAINTS = Object.freeze(['foe', 'grey', 'gold', ...SKINS.map((s) => s.id)]);
export const CRAFTS = Object.freeze(AIRCRAFT.map((d) => d.id));

export const JET = 31;
export const PILOT = 8;
export const LOOSE = 22;
// The most jets one record carries (a match starts with 23), and pilots (a match has 30).
export const MAX_JETS = 64;
export const MAX_PILOTS = 30;
// Base64 longer than this cannot be an honest record and is not read at all.
export const MAX_J = 4 * Math.ceil((MAX_JETS * JET) / 3);
export const MAX_B = 4 * Math.ceil((MAX_PILOTS * (PILOT + LOOSE)) / 3);

const SPOT = 400;
const NONE = 255;

// ---- Bytes ----

const OUT = new Uint8Array(Math.max(MAX_JETS * JET, MAX_PILOTS * (PILOT + LOOSE)) + 64);
let at = 0;

const round = (v, lo, hi) => {
  const r = Math.round(v);
  return r >= lo ? (r <= hi ? r : hi) : lo;
};
// NaN packs as the low end: a broken number never becomes a wild one.
const safe = (v) => (Number.isFinite(v) ? v : 0);

export function byte(v) { OUT[at++] = round(safe(v), 0, 255); }
export function int16(v) {
  const r = round(safe(v), -32767, 32767) & 0xffff;
  OUT[at++] = r >> 8;
  OUT[at++] = r & 255;
}
export function uint24(v) {
  const r = round(safe(v), 0, 16777215);
  OUT[at++] = (r >> 16) & 255;
  OUT[at++] = (r >> 8) & 255;
  OUT[at++] = r & 255;
}
// A position at 2.5 mm: x and z wrapped into the world tile.
export function spot(x, y, z) {
  uint24(wrap(safe(x)) * SPOT);
  uint24((safe(y) + 500) * SPOT);
  uint24(wrap(safe(z)) * SPOT);
}

export function begin() { at = 0; }
export const written = () => at;

const CH = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VAL = new Int8Array(128).fill(-1);
for (let i = 0; i < CH.length; i++) VAL[CH.charCodeAt(i)] = i;

// The bytes written since `begin`, as standard base64.
export function text() {
  let s = '';
  const n = at;
  for (let i = 0; i < n; i += 3) {
    const a = OUT[i], b = i + 1 < n ? OUT[i + 1] : 0, c = i + 2 < n ? OUT[i + 2] : 0;
    s += CH[a >> 2] + CH[((a & 3) << 4) | (b >> 4)]
      + (i + 1 < n ? CH[((b & 15) << 2) | (c >> 6)] : '=') + (i + 2 < n ? CH[c & 63] : '=');
  }
  return s;
}

// Standard base64 (padding where it belongs, nothing else) into buf; the byte count,
// or -1 when the text is not base64 or longer than `most` characters.
export function decode(s, buf, most) {
  if (typeof s !== 'string' || s.length > most || s.length % 4 !== 0) return -1;
  const n = s.length;
  let pad = 0;
  if (n > 0 && s.charCodeAt(n - 1) === 61) pad = s.charCodeAt(n - 2) === 61 ? 2 : 1;
  let o = 0;
  for (let i = 0; i < n; i += 4) {
    const last = i + 4 === n;
    const c0 = s.charCodeAt(i), c1 = s.charCodeAt(i + 1), c2 = s.charCodeAt(i + 2), c3 = s.charCodeAt(i + 3);
    const a = c0 < 128 ? VAL[c0] : -1, b = c1 < 128 ? VAL[c1] : -1;
    const c = last && pad === 2 ? 0 : c2 < 128 ? VAL[c2] : -1;
    const d = last && pad >= 1 ? 0 : c3 < 128 ? VAL[c3] : -1;
    if ((a | b | c | d) < 0) return -1;
    buf[o++] = (a << 2) | (b >> 4);
    if (!(last && pad === 2)) buf[o++] = ((b & 15) << 4) | (c >> 2);
    if (!(last && pad >= 1)) buf[o++] = ((c & 3) << 6) | d;
  }
  return o;
}

const rd16 = (b, o) => {
  const v = (b[o] << 8) | b[o + 1];
  return v > 32767 ? v - 65536 : v;
};
const rd24 = (b, o) => (b[o] << 16) | (b[o + 1] << 8) | b[o + 2];

// ---- Jets ----

const index = (list, v) => {
  const i = list.indexOf(v);
  return i >= 0 ? i : 0;
};

// One jet: number, kind, paint, flags, health, pilot, pose, velocity (the held one while
// time stands still) and g.
export function putJet(p) {
  int16(p.no);
  byte(index(CRAFTS, p.craft && p.craft.id));
  byte(index(PAINTS, p.skin));
  byte((p.alive ? 1 : 0) | (p.gold ? 2 : 0) | (p.doom ? 4 : 0) | (p.gun ? 8 : 0) | (p.burn > 0.4 ? 16 : 0)
    | (p.gs === 'cold' ? 32 : 0));
  byte(p.hp);
  byte(p.pilot && Number.isInteger(p.pilot.i) ? p.pilot.i : NONE);
  spot(p.pos.x, p.pos.y, p.pos.z);
  int16(p.q.x * 32000);
  int16(p.q.y * 32000);
  int16(p.q.z * 32000);
  int16(p.q.w * 32000);
  const v = p.stilled && p.heldV ? p.heldV : p.vel;
  int16(v.x * 30);
  int16(v.y * 30);
  int16(v.z * 30);
  byte(Math.max(-4, Math.min(12, safe(p.g))) * 10 + 60);
}

// The reused record one jet is read into.
export const J = {
  no: 0, kind: 0, paint: 0, alive: false, gold: false, doom: false, gun: false, burn: false, cold: false,
  hp: 0, pilot: -1, x: 0, y: 0, z: 0, qx: 0, qy: 0, qz: 0, qw: 1, vx: 0, vy: 0, vz: 0, g: 1,
};

export function readJet(b, o) {
  J.no = rd16(b, o);
  J.kind = b[o + 2];
  J.paint = b[o + 3];
  const f = b[o + 4];
  J.alive = !!(f & 1); J.gold = !!(f & 2); J.doom = !!(f & 4); J.gun = !!(f & 8); J.burn = !!(f & 16); J.cold = !!(f & 32);
  J.hp = b[o + 5];
  J.pilot = b[o + 6] === NONE ? -1 : b[o + 6];
  J.x = rd24(b, o + 7) / SPOT;
  J.y = rd24(b, o + 10) / SPOT - 500;
  J.z = rd24(b, o + 13) / SPOT;
  J.qx = rd16(b, o + 16) / 32000;
  J.qy = rd16(b, o + 18) / 32000;
  J.qz = rd16(b, o + 20) / 32000;
  J.qw = rd16(b, o + 22) / 32000;
  J.vx = rd16(b, o + 24) / 30;
  J.vy = rd16(b, o + 26) / 30;
  J.vz = rd16(b, o + 28) / 30;
  J.g = (b[o + 30] - 60) / 10;
  return J;
}

// ---- Pilots ----

const yawIn = (a) => a - Math.round(a / (2 * Math.PI)) * 2 * Math.PI;
export const loose = (P) => !!P.alive && !P.plane;

export function putPilot(P) {
  const free = loose(P);
  byte((P.alive ? 1 : 0) | (P.chute ? 2 : 0) | (P.bounty ? 4 : 0) | (free ? 8 : 0));
  byte(index(PH, P.ph) * 16 + index(HOW, P.how));
  byte(P.by && Number.isInteger(P.by.i) ? P.by.i : NONE);
  byte(P.place);
  byte(P.steals);
  byte(P.kills);
  byte(P.downs);
  byte(safe(P.nerve) * 200);
  if (!free) return;
  int16(P.host && Number.isInteger(P.host.no) ? P.host.no : -1);
  byte((Number.isFinite(P.grip) ? P.grip : 1) * 200);
  byte(safe(P.prying) * 200);
  const bk = P.buck && P.buck.on ? (P.buck.d > 0 ? 2 : 1) : 0;
  byte(round(safe(P.style), 0, 3) * 4 + bk);
  spot(P.pos.x, P.pos.y, P.pos.z);
  int16(P.vel.x * 30);
  int16(P.vel.y * 30);
  int16(P.vel.z * 30);
  int16(yawIn(safe(P.yaw)) * 10000);
}

// The reused record one pilot is read into; `ok` false when its phase or ending is
// not in its list (the record is then skipped, its bytes still counted).
export const B = {
  ok: true, alive: false, chute: false, bounty: false, loose: false, ph: 0, how: 0, by: -1, place: 0,
  steals: 0, kills: 0, downs: 0, nerve: 0, host: -1, grip: 1, prying: 0, style: 0, buck: 0,
  x: 0, y: 0, z: 0, vx: 0, vy: 0, vz: 0, yaw: 0, size: PILOT,
};

// The pilot at offset o of n bytes, or null when the record is not whole.
export function readPilot(b, o, n) {
  if (o + PILOT > n) return null;
  const f = b[o];
  B.alive = !!(f & 1); B.chute = !!(f & 2); B.bounty = !!(f & 4); B.loose = !!(f & 8);
  B.size = B.loose ? PILOT + LOOSE : PILOT;
  if (o + B.size > n) return null;
  B.ph = b[o + 1] >> 4;
  B.how = b[o + 1] & 15;
  B.ok = B.ph < PH.length && B.how < HOW.length;
  B.by = b[o + 2] === NONE ? -1 : b[o + 2];
  B.place = b[o + 3];
  B.steals = b[o + 4];
  B.kills = b[o + 5];
  B.downs = b[o + 6];
  B.nerve = b[o + 7] / 200;
  if (!B.loose) return B;
  o += PILOT;
  B.host = rd16(b, o);
  B.grip = b[o + 2] / 200;
  B.prying = b[o + 3] / 200;
  B.style = b[o + 4] >> 2;
  const k = b[o + 4] & 3;
  B.buck = k === 2 ? 1 : k === 1 ? -1 : 0;
  B.x = rd24(b, o + 5) / SPOT;
  B.y = rd24(b, o + 8) / SPOT - 500;
  B.z = rd24(b, o + 11) / SPOT;
  B.vx = rd16(b, o + 14) / 30;
  B.vy = rd16(b, o + 16) / 30;
  B.vz = rd16(b, o + 18) / 30;
  B.yaw = rd16(b, o + 20) / 10000;
  return B;
}
