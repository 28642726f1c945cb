// Snow slides: powder fronts that run down loaded faces, throw up cloud and spray,
// rumble, and swallow anything flying low over them. All state lives in the
// Avalanches object, so the replay can run a set of its own beside the game's.
import { groundH } from '../render/world.js';
import { random } from '../core/math.js';

const FRONTS = 26;
const SPREAD = 210;       // m either side along the contour
const DEPTH = 45;         // m up or down the fall line
const PUSH = 15;          // m/s² down the slope
const CAP = 82;           // m/s
const FLAT = 0.16;        // slope under which a front slows
const REST = 1.6;         // s slow before a front rests
const LIFE = 38;          // s
const RUMBLE = 0.42;      // s between rumbles
const REACH = 62;         // m: horizontal reach of a running front
const LOW = 150;          // m: planes lower than this over the ground are caught

// Terrain gradient from heights 30 m either side, and its magnitude m.
export function slope(x, z, out = { x: 0, z: 0, m: 0 }) {
  const gx = (groundH(x + 30, z) - groundH(x - 30, z)) / 60;
  const gz = (groundH(x, z + 30) - groundH(x, z - 30)) / 60;
  out.x = gx;
  out.z = gz;
  out.m = Math.hypot(gx, gz);
  return out;
}

const _s = { x: 0, z: 0, m: 0 };
const _at = { x: 0, y: 0, z: 0 };
// Particle options, refilled per particle so a step allocates nothing.
const CLOUD = { life: 8, s0: 12, s1: 45, a: 0.82, alb: 0.95, drag: 0.75, grav: 0.3 };
const SPRAY = { life: 1.3, s0: 2, s1: 8, a: 0.8, alb: 0.7, drag: 0.6, grav: -12 };

const rnd = (a) => (random() * 2 - 1) * a;

function loadedAt(x, z, s) {
  if (!(groundH(x, z) > 1250)) return false;
  slope(x, z, s);
  return s.m >= 0.42 && s.m <= 1.5;
}

export class Avalanches {
  constructor() {
    this.l = [];   // live slides
    this.cd = 0;   // seconds before a sonic boom may start another
    this.most = 1; // a new slide is refused while more than this are live
  }

  // Deep snow on a steep face high up: where a slide can start.
  loaded(x, z) { return loadedAt(x, z, _s); }

  // Starts a slide near (x, z), first climbing up to `climb` metres to the face above.
  trigger(x, z, by = 0, climb = 260) {
    if (!Number.isFinite(x) || !Number.isFinite(z)) return false;
    if (this.l.length > (Number.isFinite(this.most) ? this.most : 1)) return false;
    const steps = Number.isFinite(climb) ? Math.max(0, Math.floor(climb / 20)) : 13;
    const s = _s;
    for (let i = 0; i < steps; i++) {
      slope(x, z, s);
      if (s.m < 0.15) break;
      x += (s.x / s.m) * 20;
      z += (s.z / s.m) * 20;
    }
    if (!loadedAt(x, z, s)) return false;
    const ux = s.x / s.m, uz = s.z / s.m;   // uphill; loaded ground is never flat
    const v = 6 * s.m;
    const a = new Array(FRONTS);
    for (let i = 0; i < FRONTS; i++) {
      const along = rnd(SPREAD), up = rnd(DEPTH);
      const fx = x - uz * along + ux * up, fz = z + ux * along + uz * up;
      a[i] = {
        x: fx, y: groundH(fx, fz), z: fz, vx: -ux * v, vz: -uz * v,
        t: random() * 0.1, slow: 0, d: rnd(1),
      };
    }
    this.l.push({ a, t: 0, by: by || 0, hit: new Set(), snd: 0 });
    return true;
  }

  // Runs every slide for dt: fronts, clouds and spray into `parts`, rumbles, and
  // onHit (plane, slide, dt) for each low plane over a running front.
  update(dt, parts, planes, onHit, rumble) {
    if (!(dt > 0)) return;
    this.cd = Math.max(0, this.cd - dt);
    const l = this.l;
    for (let k = l.length - 1; k >= 0; k--) {
      const sl = l[k];
      sl.t += dt;
      let run = 0, mx = 0, mz = 0;
      for (let i = 0; i < sl.a.length; i++) {
        const f = sl.a[i];
        if (f.slow > REST) continue;
        run++;
        moveFront(f, dt);
        mx += f.x; mz += f.z;
        f.t -= dt;
        if (f.t <= 0) {
          f.t = 0.19 + 0.1 * random();
          if (parts) puff(parts, f);
        }
      }
      if (run === 0 || sl.t >= LIFE) { l.splice(k, 1); continue; }
      sl.snd -= dt;
      if (sl.snd <= 0) {
        sl.snd += RUMBLE;
        if (sl.snd <= 0) sl.snd = RUMBLE;
        if (rumble) {
          _at.x = mx / run; _at.z = mz / run; _at.y = groundH(_at.x, _at.z) + 20;
          rumble(_at, sl);
        }
      }
      if (planes && onHit) hits(sl, planes, onHit, dt);
    }
  }

  // A sonic boom may shake loose a loaded face behind and beside the aircraft.
  sonic(p, by = 0) {
    if (this.cd > 0 || !p || !p.pos) return false;
    const f = p.f || p.fwd;
    const fx = f ? f.x : 0, fz = f ? f.z : 0, fl = Math.hypot(fx, fz);
    // A nose straight up or down has no behind: every try fails.
    if (fl > 1e-3 && Number.isFinite(fl)) {
      const bx = -fx / fl, bz = -fz / fl;    // behind
      const rx = -bz, rz = bx;               // a side
      for (let i = 0; i < 14; i++) {
        const side = i % 2 ? -1 : 1;
        const back = 180 + 260 * random(), off = (120 + 480 * random()) * side;
        const x = p.pos.x + bx * back + rx * off, z = p.pos.z + bz * back + rz * off;
        if (!(groundH(x, z) > p.pos.y - 40) || !this.loaded(x, z)) continue;
        if (this.trigger(x, z, by, 120)) { this.cd = 14; return true; }
      }
    }
    this.cd = 1;
    return false;
  }

  // Re-centring: every front moves with the world.
  shift(x, z) {
    for (const sl of this.l) for (const f of sl.a) { f.x -= x; f.z -= z; }
  }
}

function moveFront(f, dt) {
  const s = slope(f.x, f.z, _s);
  // Exactly flat ground has no downhill: no push there.
  if (s.m > 1e-9) {
    const acc = PUSH / Math.sqrt(1 + s.m * s.m);
    f.vx -= (s.x / s.m) * acc * dt;
    f.vz -= (s.z / s.m) * acc * dt;
  }
  f.vx -= 0.1 * f.vx * dt;
  f.vz -= 0.1 * f.vz * dt;
  let v = Math.hypot(f.vx, f.vz);
  // A still front has no sideways to wander to.
  if (v > 1e-6) {
    const w = (f.d * 11 * dt) / v;
    const px = -f.vz * w, pz = f.vx * w;
    f.vx += px; f.vz += pz;
    v = Math.hypot(f.vx, f.vz);
  }
  if (v > CAP) { f.vx *= CAP / v; f.vz *= CAP / v; v = CAP; }
  if (s.m < FLAT) {
    const k = Math.exp(-0.9 * dt);
    f.vx *= k; f.vz *= k; v *= k;
    if (v < 16) f.slow += dt;
  }
  f.x += f.vx * dt;
  f.z += f.vz * dt;
  f.y = groundH(f.x, f.z);
}

function puff(parts, f) {
  const v = Math.hypot(f.vx, f.vz);
  const k = Math.min(1, v / 45 + 0.15);
  CLOUD.life = 6 + 4 * random();
  CLOUD.s0 = 12 + 14 * k;
  CLOUD.s1 = 45 + 75 * k;
  parts.add(f.x + rnd(14), f.y + 6, f.z + rnd(14),
    0.75 * f.vx + rnd(6), 5 + 15 * k * random(), 0.75 * f.vz + rnd(6), CLOUD);
  if (random() < 0.4) {
    parts.add(f.x + rnd(9), f.y + 2, f.z + rnd(9), f.vx + rnd(8), 9 + rnd(6), f.vz + rnd(8), SPRAY);
  }
}

function hits(sl, planes, onHit, dt) {
  for (let j = 0; j < planes.length; j++) {
    const p = planes[j];
    if (!p || !p.alive || p.gone || p.gs || !p.pos) continue;
    const px = p.pos.x, pz = p.pos.z;
    if (!(p.pos.y - groundH(px, pz) < LOW)) continue;
    for (let i = 0; i < sl.a.length; i++) {
      const f = sl.a[i];
      if (f.slow >= 1) continue;
      const dx = f.x - px, dz = f.z - pz;
      if (dx * dx + dz * dz > REACH * REACH) continue;
      if (f.vx * f.vx + f.vz * f.vz <= 14 * 14) continue;
      onHit(p, sl, dt);
      break;
    }
  }
}
