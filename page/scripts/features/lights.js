// Lights feature: up to four moving lights on snow, cloud, smoke and metal. Flashes
// (explosions, lightning, pulses) live in a fixed pool of twelve; each frame they and
// the night's burners, motors and flares are ranked as seen from the camera and the
// four strongest go to the shared uniforms. Nothing here allocates after load.
import { S, rem, net } from '../core/state.js';
import { plug } from '../core/plug.js';
import { seeded } from '../core/math.js';
import { U } from '../render/gl.js';

export const MAX_FLASHES = 12;
const DEF_C = Object.freeze([1, 0.55, 0.25]);
const BURNER_C = Object.freeze([1, 0.5, 0.22]);
const FLARE_C = Object.freeze([1, 0.72, 0.5]);
const MIN_LIFE = 0.05;

// The flicker of burners draws from a source of its own, so a look never changes a fight.
const look = seeded(7717);

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const isPoint = (p) => !!p && typeof p === 'object' && fin(p.x) && fin(p.y) && fin(p.z);

// The flashes' ages in one typed array, so ageing them stores no new numbers.
const ages = new Float64Array(MAX_FLASHES);
function slot(i) {
  return {
    on: false, x: 0, y: 0, z: 0, r: 1, g: 1, b: 1, k: 0, rad: 60, life: 0.7, hold: 0, seq: 0, i,
    get t() { return ages[this.i]; },
  };
}
// The pool, in no order; `seq` says which is oldest.
export const flashes = Array.from({ length: MAX_FLASHES }, (_, i) => slot(i));
let seq = 0;

const chan = (c, i, d) => (Array.isArray(c) && fin(c[i]) && c[i] >= 0 ? c[i] : d[i]);

// A moving light flash at p, strength k, held at full for `hold` seconds and then fading
// over `life`. A point or strength that is not a finite number is dropped (it would make
// every lit surface NaN); a life under 0.05 s counts as 0.05 s.
export function flash(p, k = 1, o) {
  if (!isPoint(p) || !fin(k)) return null;
  const opt = o && typeof o === 'object' ? o : null;
  let f = null;
  for (let i = 0; i < MAX_FLASHES; i++) if (!flashes[i].on) { f = flashes[i]; break; }
  if (f === null) {
    // Full: the thirteenth takes the oldest one's place.
    f = flashes[0];
    for (let i = 1; i < MAX_FLASHES; i++) if (flashes[i].seq < f.seq) f = flashes[i];
  }
  const c = opt ? opt.c : null;
  f.on = true;
  f.seq = ++seq;
  f.x = p.x; f.y = p.y; f.z = p.z;
  f.r = chan(c, 0, DEF_C); f.g = chan(c, 1, DEF_C); f.b = chan(c, 2, DEF_C);
  f.k = Math.max(0, k);
  f.rad = opt && fin(opt.r) && opt.r > 0 ? opt.r : 60;
  f.life = opt && fin(opt.life) ? Math.max(MIN_LIFE, opt.life) : 0.7;
  f.hold = opt && fin(opt.hold) && opt.hold > 0 ? opt.hold : 0;
  ages[f.i] = 0;
  return f;
}

// The strength factor of a flash at its age: 1 while held, then (1 − fade)².
export function fadeOf(f) {
  const t = ages[f.i];
  if (t <= f.hold) return 1;
  const u = 1 - (t - f.hold) / f.life;
  return u > 0 ? u * u : 0;
}

// ---- Ranking ----------------------------------------------------------------------------

// The four best candidates so far, best first: score, position, radius, colour × strength.
const best = Array.from({ length: 4 }, () => ({ s: 0, x: 0, y: 0, z: 0, rad: 1, r: 0, g: 0, b: 0 }));
let n = 0;
// The camera, and the night for the squad's munitions (numbers kept in a typed array).
const CAM = new Float64Array(4);

// Offers one light; kept when among the four strongest by k·r²/(d² + 1e4).
function offer(x, y, z, rad, r, g, b, k) {
  if (!(k > 0) || !(rad > 0)) return;
  const dx = x - CAM[0], dy = y - CAM[1], dz = z - CAM[2];
  const s = (k * rad * rad) / (dx * dx + dy * dy + dz * dz + 1e4);
  if (!(s > 0)) return;
  let i = n < 4 ? n : 4;
  if (i === 4 && !(s > best[3].s)) return;
  if (i === 4) i = 3;
  // Slide the weaker ones down, reusing the last record.
  const spare = best[i];
  while (i > 0 && best[i - 1].s < s) { best[i] = best[i - 1]; i--; }
  best[i] = spare;
  spare.s = s; spare.x = x; spare.y = y; spare.z = z; spare.rad = rad;
  spare.r = r * k; spare.g = g * k; spare.b = b * k;
  if (n < 4) n++;
}

function munition(m, night) {
  if (!m || !m.pos) return;
  const a = m.arm, L = a && a.look && a.look.light;
  if (!L || !(m.on > 0.05)) return;
  const k = (fin(L.k) ? L.k : 0) * (0.4 + 0.6 * m.on) * night;
  const c = L.c;
  offer(m.pos.x, m.pos.y, m.pos.z, fin(L.r) ? L.r : 10, chan(c, 0, DEF_C), chan(c, 1, DEF_C), chan(c, 2, DEF_C), k);
}

const remOne = (m) => munition(m, CAM[3]);

// A beam group's light where its beam ended this step, from its weapon's look.
function beamLight(g, night) {
  const L = g && g.lit && g.arm && g.arm.kind === 'beam' && g.arm.look && g.arm.look.light;
  if (!L || !isPoint(g.lit)) return;
  const k = (fin(L.k) ? L.k : 0) * (0.35 + (fin(night) ? night : 0));
  const c = L.c;
  offer(g.lit.x, g.lit.y, g.lit.z, fin(L.r) ? L.r : 10, chan(c, 0, DEF_C), chan(c, 1, DEF_C), chan(c, 2, DEF_C), k);
}

// Every candidate of this frame ranked from the camera at (x, y, z); the four kept.
export function rank(x, y, z) {
  CAM[0] = x; CAM[1] = y; CAM[2] = z;
  n = 0;
  for (let i = 0; i < MAX_FLASHES; i++) {
    const f = flashes[i];
    if (f.on) offer(f.x, f.y, f.z, f.rad, f.r, f.g, f.b, f.k * fadeOf(f));
  }
  const night = U.uNight.value;
  // Day or night, the point each beam rests on.
  const PB = S.planes;
  for (let i = 0; i < PB.length; i++) {
    const p = PB[i];
    const groups = p && p.alive && !p.gone && p.arms && p.arms.groups;
    if (!Array.isArray(groups)) continue;
    for (let j = 0; j < groups.length; j++) beamLight(groups[j], night);
  }
  if (night > 0.2) {
    const P = S.planes;
    for (let i = 0; i < P.length; i++) {
      const p = P[i];
      if (!p || !p.alive || p.gone || p.away || !(p.burn > 0.2) || !p.pos || !p.f) continue;
      const k = 55 * p.burn * night * (0.9 + 0.2 * look());
      offer(p.pos.x - 11 * p.f.x, p.pos.y - 11 * p.f.y, p.pos.z - 11 * p.f.z, 9, BURNER_C[0], BURNER_C[1], BURNER_C[2], k);
    }
    const M = S.msls;
    for (let i = 0; i < M.length; i++) munition(M[i], night);
    CAM[3] = night;
    rem.forEach(remOne);
    const D = S.flares;
    for (let i = 0; i < D.length; i++) {
      const d = D[i];
      const as = d && d.a && d.a.decoy ? d.a.decoy.as : '';
      if (as !== 'flare' || !d.p || !(d.t >= 0) || !(d.t < d.life)) continue;
      offer(d.p.x, d.p.y, d.p.z, 26, FLARE_C[0], FLARE_C[1], FLARE_C[2], 900 * night * (1 - d.t / d.life));
      break;
    }
  }
  const PL = U.uPL.value, PC = U.uPC.value;
  for (let i = 0; i < n; i++) {
    const b = best[i];
    PL[i].set(b.x, b.y, b.z, b.rad);
    PC[i].setRGB(b.r * 0.05, b.g * 0.05, b.b * 0.05);
  }
  U.uPN.value = n;
  return n;
}

// Ages every flash; those past hold + life go out.
export function age(dt) {
  if (!(dt > 0)) return;
  for (let i = 0; i < MAX_FLASHES; i++) {
    const f = flashes[i];
    if (!f.on) continue;
    ages[i] += dt;
    if (ages[i] > f.hold + f.life) f.on = false;
  }
}

export function clear() {
  for (let i = 0; i < MAX_FLASHES; i++) flashes[i].on = false;
  U.uPN.value = 0;
}

// The event `light` (p, k, o): strength 900 k with o's colour, radius and life. Some
// callers hand one record { k, c, r, life } in k's place.
const LIGHT = { c: null, r: 60, life: 0.7, hold: 0 };
export function light(p, k, o) {
  let opt = o;
  if (k && typeof k === 'object') { opt = k; k = k.k; }
  if (k === undefined) k = 1;
  if (!fin(k)) return null;
  const src = opt && typeof opt === 'object' ? opt : null;
  LIGHT.c = src ? src.c : null;
  LIGHT.r = src && fin(src.r) ? src.r : 60;
  LIGHT.life = src && fin(src.life) ? src.life : 0.7;
  LIGHT.hold = src && fin(src.hold) ? src.hold : 0;
  return flash(p, 900 * k, LIGHT);
}

// The event `boom` (p, k): an explosion's flash, bigger and longer for a bigger bang.
const BOOM = { c: null, r: 110, life: 1.05, hold: 0 };
export function boom(p, k = 1) {
  if (!fin(k)) return null;
  const s = Math.max(0, k);
  BOOM.r = 50 + 60 * s;
  BOOM.life = 0.55 + 0.5 * s;
  return flash(p, 700 * Math.min(2.5, s + 0.4), BOOM);
}

const paused = () => S.mode === 'pause' && !net.on;

export const lights = plug({
  id: 'lights',
  on: { light, boom },
  reset() { clear(); },
  frame(dt) {
    // Flashes age with the world: a solo pause holds them.
    if (!paused()) age(dt);
    const c = S.cam && S.cam.position;
    if (c) rank(c.x, c.y, c.z);
  },
  shift(x, z) {
    for (let i = 0; i < MAX_FLASHES; i++) {
      const f = flashes[i];
      if (f.on) { f.x -= x; f.z -= z; }
    }
  },
});
