// Gun rounds, shells and bomblets: one flat list of plain records (S.bullets) that are
// reused when they end, each stepped against the planes up this step, the props and the
// ground; tracers drawn from them; and a munition splitting into rounds.
import { Vector3 } from 'three';
import { S, rec } from '../core/state.js';
import { emit } from '../core/plug.js';
import { clamp, random, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { touches } from '../sim/props.js';
import { sfx } from '../audio/audio.js';
import { from } from './table.js';
import { PATTERNS, worth, strike, splash, other, sideOf } from './warhead.js';
import { fx, impact as drawImpact, surface } from './look.js';
import { play } from './sound.js';
import { bang } from './sim-bang.js';
import { NONE, ZERO, num, closest, INFO, MAX_ROUNDS, ext } from './sim-common.js';

// Scratch, used within one call only.
const _v = new Vector3();
const _w = new Vector3();
const _p = new Vector3();

export function segDist(p, b, dt) {
  return closest(p.pos, p.vel, b.x, b.y, b.z, b.vx, b.vy, b.vz, dt);
}

const spareRounds = [];

// One round into S.bullets, reusing an ended record; when the list is full the oldest
// round makes room.
export function addBullet(x, y, z, vx, vy, vz, foe, tr, dmg, o, a, mid) {
  const l = S.bullets;
  let b;
  if (l.length >= MAX_ROUNDS) {
    let k = 0;
    for (let i = 1; i < l.length; i++) if (l[i].t > l[k].t) k = i;
    b = l[k];
  } else {
    b = spareRounds.pop() || { x: 0, y: 0, z: 0, vx: 0, vy: 0, vz: 0, t: 0, foe: false, tr: false, dmg: 0, o: null, a: null, mid: null, show: false };
    l.push(b);
  }
  b.x = x; b.y = y; b.z = z; b.vx = vx; b.vy = vy; b.vz = vz; b.t = 0;
  b.foe = foe || false; b.tr = !!tr; b.dmg = num(dmg, 0); b.o = o || null; b.a = a || null;
  b.mid = mid === undefined ? null : mid; b.show = false;
  return b;
}

const PUFF = Object.freeze({ life: 0.35, s0: 0.5, s1: 2.6, a: 0.7, alb: 0.3, heat: 18 });
const PUFF2 = Object.freeze({ life: 0.35, s0: 0.5, s1: 2.6, a: 0.7, alb: 0.3, heat: 0.9 });
const FOE_GUN = [0.6, 1, 1.5];
const OUR_GUN = [1.3, 1, 0.8];
const FOE_PROP = [0.6, 1, 1.4];
const OUR_HIT = [9, 7.5, 6];
const TR_US = [40, 13, 4];
const TR_FOE = [7, 22, 6];

const girth = (p) => clamp(num(p.craft && p.craft.size && p.craft.size.hit, 4.5) / 4.5, 0.6, 2.2);

function burst(b, R, skip) {
  _p.set(b.x, b.y, b.z);
  _v.set(b.vx * 0.03, b.vy * 0.03, b.vz * 0.03);
  bang(R, _p, _v, 'air');
  if (b.dmg > 0) splash(_p, R, b.o, { how: 'blast', skip, mid: b.mid });
}

function puffs(p) {
  const P = fx.P, v = p.vel || ZERO;
  for (let k = 0; k < 3; k++) {
    P.add(p.pos.x + rnd(2.5), p.pos.y + rnd(1), p.pos.z + rnd(2.5),
      v.x * 0.9 + rnd(9), v.y * 0.9 + rnd(9), v.z * 0.9 + rnd(9), k ? PUFF2 : PUFF);
  }
  rec.event('puff', { p: p.pos, v, o: PUFF });
}

function hitInfo(b, credit) {
  INFO.id = credit;
  INFO.dir.set(b.vx, b.vy, b.vz);
  if (INFO.dir.lengthSq() > 0) INFO.dir.normalize();
  INFO.at.set(b.x, b.y, b.z);
  INFO.mid = b.mid;
  return INFO;
}

// One round's step; true when it ended.
function round(b, dt, cannon) {
  const own = b.a && b.a.round ? b.a : null;
  const R = own || cannon;
  const RR = (R && R.round) || NONE;
  const splashy = !!(own && own.warhead && num(own.warhead.radius, 0) > 0);
  const credit = b.a ? b.a.id : 'cannon';
  const mine = !!b.o && b.o === S.me;
  // 1.
  b.t += dt;
  // Past its life (or a record whose age is no number) it ends.
  if (!(b.t <= num(RR.life, 1.75))) {
    if (RR.airburst) burst(b, R, null);
    return true;
  }
  // 2. Planes (those up this step, gathered once by rounds()).
  const lim = b.foe ? 4.5 : OUR_HIT[S.diff] ?? 7.5;
  const air = num(RR.airburst, 0);
  const side = sideOf(b);
  let nearAir = false;
  for (let i = 0; i < liveN; i++) {
    if (liveSide[i] === side) continue;
    const dx = liveX[i] - b.x, dz = liveZ[i] - b.z;
    if (dx > 60 || dx < -60 || dz > 60 || dz < -60) continue;
    const p = live[i];
    if (!p.alive) continue;
    const d = segDist(p, b, dt);
    if (d < lim * girth(p)) {
      puffs(p);
      if (b.dmg > 0) {
        if (mine) { S.hitT = 0.22; sfx.snap(); }
        const k = b.foe ? FOE_GUN[S.diff] ?? 1 : mine ? OUR_GUN[S.diff] ?? 1 : 1;
        strike(p, b.dmg * k, b.o, 'gun', hitInfo(b, credit));
      }
      if (splashy) { b.x = p.pos.x; b.y = p.pos.y; b.z = p.pos.z; burst(b, R, p); }
      return true;
    }
    if (air > 0 && d < air) nearAir = true;
  }
  if (nearAir && b.t > 0.25) {
    b.x += b.vx * dt * 0.5; b.y += b.vy * dt * 0.5; b.z += b.vz * dt * 0.5;
    burst(b, R, null);
    return true;
  }
  // 3. Props.
  const props = S.props;
  for (let i = 0; i < props.length; i++) {
    const pr = props[i];
    if (!pr || !pr.alive || !other(pr, b) || !touches(pr, b, dt)) continue;
    _p.set(b.x, b.y, b.z); _v.set(b.vx, b.vy, b.vz);
    drawImpact(fx, (R.look && R.look.impact) || 'bullet', _p, _v, 'metal');
    if (b.dmg > 0) {
      if (mine && !pr.hard) { S.hitT = 0.22; sfx.snap(); }
      strike(pr, b.dmg * (b.foe ? FOE_PROP[S.diff] ?? 1 : 1), b.o, 'gun', hitInfo(b, credit));
    }
    if (splashy) burst(b, R, pr);
    return true;
  }
  // 4. Flight.
  const drag = num(RR.drag, 0);
  if (drag) { const k = Math.exp(-drag * dt); b.vx *= k; b.vy *= k; b.vz *= k; }
  b.x += b.vx * dt; b.y += b.vy * dt; b.z += b.vz * dt;
  b.vy -= num(RR.gravity, 9.81) * dt;
  // 5. Ground.
  if (b.y < 3400) {
    const gh = groundH(b.x, b.z);
    if (b.y < gh) {
      b.y = gh;
      _p.set(b.x, b.y, b.z); _v.set(b.vx, b.vy, b.vz);
      const surf = surface(b.x, b.z);
      const imp = (R.look && R.look.impact) || 'bullet';
      if (splashy) {
        drawImpact(fx, imp, _p, _v, surf);
        rec.event('fx', { p: _p, n: 'pop', s: 0.3, sf: surf });
        if (random() < 0.35 && R.sound && R.sound.hit) play(R.sound.hit, _p, 0.6);
        if (random() < 0.3) emit('boom', _p, 0.3);
        if (b.dmg > 0) splash(_p, R, b.o, { how: 'blast', mid: b.mid });
      } else if (b.tr || random() < 0.4) drawImpact(fx, imp, _p, _v, surf);
      return true;
    }
  }
  return false;
}

function streak(b, R, trc) {
  const T = (R.look && R.look.tracer) || NONE;
  const life = num(R.round && R.round.life, 1.75);
  const len = Math.min(num(T.len, 0.017), b.t);
  const c = b.foe ? T.foe || TR_FOE : T.us || TR_US;
  const k = Math.max(0, 1 - (b.t * 0.6125) / life);
  trc.put(b.x, b.y, b.z, b.x - b.vx * len, b.y - b.vy * len, b.z - b.vz * len, num(T.w, 0.055),
    c[0] * k, c[1] * k, c[2] * k);
}

// The planes a round can hit this step, with their sides and level positions in flat
// lists, so the test of each round against each plane is a few compares.
const live = [];
const liveSide = [];
let liveX = new Float64Array(64), liveZ = new Float64Array(64);
let liveN = 0;

function gather() {
  const planes = S.planes;
  if (planes.length > liveX.length) { liveX = new Float64Array(planes.length * 2); liveZ = new Float64Array(planes.length * 2); }
  liveN = 0;
  for (let i = 0; i < planes.length; i++) {
    const p = planes[i];
    if (!ext.up(p)) continue;
    live[liveN] = p; liveSide[liveN] = sideOf(p); liveX[liveN] = p.pos.x; liveZ[liveN] = p.pos.z;
    liveN++;
  }
  for (let i = liveN; i < live.length; i++) live[i] = null;
}

export function rounds(dt) {
  const l = S.bullets;
  gather();
  const cannon = ext.arm('cannon');
  const trc = S.trc && typeof S.trc.put === 'function' ? S.trc : null;
  for (let i = l.length - 1; i >= 0; i--) {
    const b = l[i];
    if (!b) { l[i] = l[l.length - 1]; l.pop(); continue; }
    if (round(b, dt, cannon)) {
      // The last round takes the ended one's place.
      const last = l.pop();
      if (i < l.length) l[i] = last;
      b.o = null; b.a = null;
      spareRounds.push(b);
    } else if (b.tr && trc) streak(b, b.a && b.a.round ? b.a : cannon, trc);
  }
}

// A munition that splits leaves as rounds of the weapon it carries; for show they do no harm.
export function split(m, s, show) {
  const R = ext.arm(s && s.into);
  const n = clamp(Math.floor(num(s && s.n, 0)), 0, 400);
  const pattern = typeof s.pattern === 'function' ? s.pattern : from(PATTERNS, s.pattern, 'strip');
  const W = R.warhead;
  const dmg = show ? 0 : W && W.dmg !== undefined ? worth(W.dmg, m.o) : worth(R.round && R.round.dmg, m.o);
  for (let i = 0; i < n; i++) {
    pattern(m, i, n, _w);
    const b = addBullet(m.pos.x + rnd(2), m.pos.y + rnd(2), m.pos.z + rnd(2), _w.x, _w.y, _w.z,
      sideOf(m.o), true, dmg, m.o, R, m.id);
    b.show = !!show;
  }
}

