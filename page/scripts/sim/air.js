// The air around the player's own jet: rough air over the mountains, in cloud and in
// other jets' wakes, ridge lift, the wing's shudder, the hard turn on the air brake,
// the burner's shove, slipstreams, shock waves, the sound barrier, snow and ice.
// Most of it moves the airframe inside its own flight path (`q`, `off`) so the gun
// stays where it points; only a little reaches the path itself.
// law and feel run every step and allocate nothing.
import { Quaternion, Vector3 } from 'three';
import { S } from '../core/state.js';
import { plug, ask } from '../core/plug.js';
import { clamp, ease, random, rnd, X, Y, Z, seeded } from '../core/math.js';
import { groundH } from '../render/world.js';
import { cloudAt } from '../world/sight.js';
import { sfx } from '../audio/audio.js';
import { rumble } from '../ui/pad.js';

// Steady from the west.
export const WIND = Object.freeze(new Vector3(13, 0, 6));
export const LEVEL = Object.freeze({ calm: 0.3, normal: 1, wild: 1.7 });

export const air = {
  rough: 0, load: 0, slip: 0, hard: 0, stored: 0, kick: 0, lift: 0, agl: 10000, level: 'normal',
  q: new Quaternion(), off: new Vector3(), cam: new Vector3(), punch: 0,
};

const WAVES = 6;       // pending shock waves at most
const REACH = 520;     // a blast farther than this is not felt
const SOUND = 420;     // the bang's speed, m/s: it arrives after the flash
const SENSE = 0.12;    // seconds between looks at the terrain, cloud and wakes

// Inner state of the one jet the air belongs to.
const st = {
  jet: null,
  // Springs: deflection and rate each.
  roll: 0, rollV: 0, pitch: 0, pitchV: 0, yaw: 0, yawV: 0, heave: 0, heaveV: 0,
  dist: 0,          // metres flown: drives the noise, so faster means quicker bumps
  clock: 0,
  senseT: 0,        // seconds to the next look
  padT: 0,          // seconds to the next hands rumble
  wake: 0, slope: 0, fatigue: 0, burnt: false, sonic: false, snowD: 0, specks: 0,
  want: 0,          // roughness wanted, from the last look
  tuck: 0,          // slip wanted, from the last look
  lag: new Vector3(), // the chase camera's lagged velocity
  n: 0,             // pending shock waves
};
const waves = [];
for (let i = 0; i < WAVES; i++) waves.push({ x: 0, y: 0, z: 0, t: 0, k: 0 });

// Scratch, within one call only.
const _v = new Vector3();
const _d = new Vector3();
const _q = new Quaternion();

// Snow curtains and ice specks, as the particle system's add options (the options
// are read when a particle is added, so the records are reused).
const SNOW = { life: 1, s0: 1.4, s1: 6, a: 0.42, alb: 1, drag: 0.6 };
const ICE = { life: 0.6, s0: 0.045, s1: 0.045, a: 0.75, alb: 1.2, drag: 0 };

// The level's factor; an unknown level flies as "normal".
function factor() {
  const l = air.level;
  return l === 'calm' ? LEVEL.calm : l === 'wild' ? LEVEL.wild : LEVEL.normal;
}

// The hash and the smooth noise of x on channel k, −1..1.
function hash(n) {
  const s = Math.sin(127.1 * n) * 43758.5453;
  return 2 * (s - Math.floor(s)) - 1;
}
export function noise(x, k) {
  const i = Math.floor(x), f = x - i;
  const u = f * f * (3 - 2 * f);
  const a = hash(i + 57 * k), b = hash(i + 1 + 57 * k);
  return a + (b - a) * u;
}
const n = (d, k) => noise(st.dist / d, k);

const finite = (x) => typeof x === 'number' && Number.isFinite(x);
const fin3 = (v) => !!v && finite(v.x) && finite(v.y) && finite(v.z);

export function reset() {
  air.rough = air.load = air.slip = air.hard = air.stored = air.kick = air.lift = air.punch = 0;
  air.agl = 10000;
  air.q.identity();
  air.off.set(0, 0, 0);
  air.cam.set(0, 0, 0);
  st.jet = null;
  st.roll = st.rollV = st.pitch = st.pitchV = st.yaw = st.yawV = st.heave = st.heaveV = 0;
  st.dist = st.clock = st.senseT = st.padT = 0;
  st.wake = st.slope = st.fatigue = st.snowD = st.specks = st.want = st.tuck = 0;
  st.burnt = st.sonic = false;
  st.lag.set(0, 0, 0);
  st.n = 0;
}

// The state follows one jet: a different one starts clean, with the camera's lag
// on its velocity and its burner taken as it is (no kick for a burner already lit).
function own(p, I) {
  if (st.jet === p) return;
  reset();
  st.jet = p;
  if (fin3(p.vel)) st.lag.copy(p.vel);
  st.burnt = I ? !!I.burn : p.burn > 0.5;
}

// Landing configuration: gear out, landing mode or the take-off climb.
const calmOf = (p) => p.gearT > 0.15 || !!p.ldg || p.tk > 0;

// The air law, from the flight integrator of the player's jet in "play", on this
// step's flight table before the integrator reads it.
export function law(p, dt, I) {
  own(p, I);
  const calm = calmOf(p);
  // A dive pays.
  if (p.f.y < 0) I.climbCost *= 1.75;
  // The stick bites sooner.
  I.pitchResp *= 1.45;
  I.rollResp *= 1.2;
  I.wy *= 1.28;
  // Hard turn on the air brake.
  const pull = Math.max(I.e / Math.max(0.1, I.pitch), 0.95 * Math.abs(I.wy) / Math.max(0.1, I.assistTurn));
  const asking = !!I.brake && !calm && pull > 0.55 && p.sp > 1.12 * I.stall;
  st.fatigue = clamp(st.fatigue + (asking ? dt / 1.7 : -dt / 1.5), 0, 1);
  const hw = asking ? 1 - 0.65 * st.fatigue * st.fatigue : 0;
  air.hard += (hw - air.hard) * ease(asking ? 9 : 5, dt);
  const hard = air.hard;
  if (hard > 0.02) {
    I.e *= 1 + 0.45 * hard;
    I.wy *= 1 + 0.7 * hard;
    if (I.limit) I.limit *= 1 + 0.4 * hard;
    // The nose comes round first, the jet follows.
    I.drift += (Math.min(I.drift, 2.1) - I.drift) * hard;
    I.brakeAccel *= 1 - 0.25 * hard;
  }
  air.stored = clamp(air.stored + (asking ? dt / 0.9 : -dt / 1.3), 0, 1);
  // The burner's shove, bigger straight out of a hard turn.
  const lit = !!I.burn;
  if (lit && !st.burnt && !calm && p.engF > 0.3) {
    const k = 0.3 + 0.7 * air.stored;
    p.sp += 8 + 30 * air.stored;
    air.kick = k;
    air.stored = 0;
    st.pitchV += 0.5 * k;
    if (S.shake < 0.22 + 0.3 * k) S.shake = 0.22 + 0.3 * k;
    sfx.light(k);
    rumble(0.5 + 0.5 * k, 0.4, 160 + 140 * k);
  }
  st.burnt = lit;
  // Slipstream.
  air.slip += ((calm ? 0 : st.tuck) - air.slip) * ease(2.2, dt);
  const slip = air.slip;
  I.cruise += 34 * slip;
  I.burner += 44 * slip;
  I.accel *= 1 + slip;
  I.burnAccel *= 1 + 0.8 * slip;
  feel(p, dt, pull, calm, I);
  // What reaches the real path, less while lining somebody up. With the gear out
  // the path is left alone.
  if (!calm) {
    let aim = 1;
    const t = S.target;
    if (t && t !== p && t.alive && t.pos) {
      _d.subVectors(t.pos, p.pos);
      const l = _d.length();
      if (l > 0 && _d.dot(p.f) > 0.93 * l) aim = 0.25;
    }
    const a = air.rough * aim;
    I.p += n(210, 1) * 0.75 * a;
    I.e += n(170, 2) * 0.055 * a;
    p.pos.y += (air.lift * 7 * factor() + n(260, 3) * 7 * air.rough) * dt;
    // The stall edge: one wing wants to go first. A jet with no stall has no edge.
    const stall = I.stall;
    const edge = stall > 0 ? clamp((1.3 * stall - p.sp) / (0.3 * stall), 0, 1) * clamp(pull, 0, 1) : 0;
    if (edge > 0) {
      I.p += Math.sin(5.2 * st.clock) * 0.85 * edge;
      if (air.load < edge) air.load = edge;
    }
  }
}

// Terrain, cloud, wakes: every 0.12 s.
function sense(p) {
  const x = p.pos.x, z = p.pos.z;
  const g = groundH(x, z);
  air.agl = p.pos.y - g;
  const sx = (groundH(x + 90, z) - groundH(x - 90, z)) / 180;
  const sz = (groundH(x, z + 90) - groundH(x, z - 90)) / 180;
  st.slope = Math.sqrt(sx * sx + sz * sz);
  // Wind blowing up a slope lifts, down the lee side sinks.
  air.lift = clamp((sx * WIND.x + sz * WIND.z) / 11, -1, 1) * clamp(1 - air.agl / 750, 0, 1);
  let want = 0.1 + clamp(1 - air.agl / 480, 0, 1) * (0.1 + 0.42 * Math.min(1, st.slope))
    + 0.4 * Math.max(0, -air.lift) + 0.6 * cloudAt(x, p.pos.y, z);
  const more = ask('air', p);
  if (finite(more) && more > want) want = more;
  // Wakes and slipstreams: the strongest of each counts, whatever the list order.
  let wake = 0, slip = 0;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const o = list[i];
    if (o === p || !o || !o.alive || o.gone || o.away || o.gs || !o.pos || !o.f) continue;
    if (p.f.dot(o.f) < 0.6) continue;
    _d.subVectors(p.pos, o.pos);
    const behind = -_d.dot(o.f);
    if (!(behind >= 18 && behind <= 620)) continue;
    const side = Math.sqrt(Math.max(0, _d.lengthSq() - behind * behind));
    const wide = 2.2 * (7 + 0.035 * behind);
    if (side < wide) {
      const w = (1 - side / wide) * (1 - behind / 620);
      if (w > wake) wake = w;
    }
    const lane = 26 + 0.07 * behind;
    if (behind <= 480 && side < lane) {
      const s = 1 - side / lane;
      if (s > slip) slip = s;
    }
  }
  if (st.wake < 0.3 && wake >= 0.3) knock(0.55);
  st.wake = wake;
  st.want = Math.min(1.3, want + 0.5 * wake);
  st.tuck = clamp(1.6 * slip, 0, 1);
}

// What the player sees and feels; modes with their own flying call it directly.
export function feel(p, dt, pull = 0, calm = false, I = null) {
  own(p, I);
  st.clock += dt;
  if (finite(p.sp)) st.dist += p.sp * dt;
  air.kick = Math.max(0, air.kick - 1.6 * dt);
  st.senseT -= dt;
  if (st.senseT <= 0) {
    st.senseT += SENSE;
    if (st.senseT <= 0) st.senseT = SENSE;
    sense(p);
  }
  const lv = factor();
  air.rough += (st.want * (calm ? 0.25 : 1) * lv - air.rough) * ease(2.6, dt);
  // The wing working hard.
  let lw = 0;
  if (!calm) {
    const corner = I ? I.corner : 190;
    lw = clamp(Math.max((Math.abs(p.g) - 5) / 3.6,
      clamp(pull, 0, 1.2) * clamp((1.02 * corner - p.sp) / 80, 0, 1), 0.75 * air.hard), 0, 1);
  }
  if (!finite(lw)) lw = 0;
  air.load += (lw - air.load) * ease(7, dt);
  // Pockets.
  if (!calm && random() < dt * air.rough * 0.55) knock(0.35 + 0.6 * random() * air.rough);
  // Shock waves arriving, the bang after the flash.
  for (let i = 0; i < st.n;) {
    const w = waves[i];
    w.t -= dt;
    if (w.t > 0) { i++; continue; }
    _v.set(p.pos.x - w.x, p.pos.y - w.y, p.pos.z - w.z);
    const l = _v.length();
    const k = w.k;
    // Drop it first: the last pending one takes its slot.
    st.n--;
    const last = waves[st.n];
    waves[st.n] = w;
    waves[i] = last;
    knock(k, l > 1 ? _v.multiplyScalar(1 / l) : null);
  }
  // The springs: big aircraft wallow, small ones twitch.
  const half = p.craft && p.craft.size && p.craft.size.span > 0 ? p.craft.size.span / 2 : 7;
  const size = clamp(half / 7, 0.8, 2.4);
  const stiff = 95 / size, damp = 9 / Math.sqrt(size), amp = air.rough / Math.sqrt(size);
  const wr = p.w && finite(p.w.x) ? p.w.x : 0, wp = p.w && finite(p.w.y) ? p.w.y : 0;
  st.rollV += (n(95, 4) * 9.5 * amp + n(31, 5) * 5 * amp - 0.9 * wr - stiff * st.roll - damp * st.rollV) * dt;
  st.roll += st.rollV * dt;
  st.pitchV += (n(80, 6) * 3.4 * amp + n(27, 7) * 1.8 * amp + 3.2 * wp - stiff * st.pitch - damp * st.pitchV) * dt;
  st.pitch += st.pitchV * dt;
  st.yawV += (n(110, 8) * 3 * amp - 0.7 * wr - stiff * st.yaw - damp * st.yawV) * dt;
  st.yaw += st.yawV * dt;
  st.heaveV += (n(120, 9) * 150 * amp + n(34, 10) * 55 * amp - stiff * st.heave - damp * st.heaveV) * dt;
  st.heave += st.heaveV * dt;
  // Buffet and shudder drawn on the airframe.
  const t = st.clock;
  const B = air.load * (0.7 + 0.3 * Math.sin(3.1 * t));
  const s = 0.6 * Math.sin(88 * t) + 0.4 * Math.sin(131 * t + 1);
  const roll = clamp(st.roll, -0.3, 0.3);
  air.q.setFromAxisAngle(Z, -(roll + 0.006 * s * B));
  air.q.multiply(_q.setFromAxisAngle(X, clamp(st.pitch, -0.12, 0.12) + 0.0042 * Math.sin(97 * t + 2) * B));
  air.q.multiply(_q.setFromAxisAngle(Y, -clamp(st.yaw, -0.12, 0.12)));
  air.off.set(1.2 * roll, clamp(st.heave, -1.1, 1.1) + 0.02 * s * B, 0);
  // The camera on a rope.
  if (fin3(p.vel)) {
    if (st.lag.distanceToSquared(p.vel) > 200 * 200 || !fin3(st.lag)) st.lag.copy(p.vel);
    else st.lag.lerp(p.vel, ease(3.4, dt));
    _v.subVectors(st.lag, p.vel).multiplyScalar(0.055);
    if (_v.lengthSq() > 3.4 * 3.4) _v.setLength(3.4);
    air.cam.lerp(_v, ease(9, dt));
  }
  const pw = 9 * air.kick - 4 * air.hard + 3 * air.slip
    + 6 * clamp(1 - air.agl / 130, 0, 1) * clamp(p.sp / 300, 0, 1);
  if (finite(pw)) air.punch += (pw - air.punch) * ease(6, dt);
  // Hands.
  st.padT -= dt;
  if (st.padT <= 0) {
    st.padT += 0.1;
    if (st.padT <= 0) st.padT = 0.1;
    const k = Math.max(0.55 * B, 0.4 * (air.rough - 0.35), air.agl < 40 ? 0.22 : 0);
    if (k > 0.08) rumble(0.5 * k, k, 110);
  }
  show(p, dt);
}

// The sound barrier, snow and ice; nothing while the jet is mostly cloaked.
function show(p, dt) {
  const sp = p.sp;
  const hidden = p.veil > 0.4;
  if (sp < 322) st.sonic = false;
  else if (sp > 341 && !st.sonic) {
    st.sonic = true;
    if (!hidden) {
      knock(0.5);
      if (air.kick < 0.5) air.kick = 0.5;
    }
  }
  const parts = S.parts;
  if (hidden || !parts || typeof parts.add !== 'function' || !fin3(p.vel) || !finite(sp)) return;
  const agl = air.agl;
  // Snow thrown up either side below 42 m.
  if (agl < 42) {
    st.snowD += sp * dt;
    if (st.snowD >= 9) {
      st.snowD = st.snowD % 9;
      const k = clamp(1 - agl / 42, 0, 1);
      const half = p.craft && p.craft.size && p.craft.size.span > 0 ? p.craft.size.span / 2 : 7;
      const vl = p.vel.length();
      SNOW.a = 0.42 * k;
      for (let side = -1; side <= 1; side += 2) {
        // Along the velocity from 4 m ahead to 8 m behind.
        const along = 4 - 12 * random();
        const out = side * (0.7 + 0.5 * random()) * half;
        _v.copy(p.pos).addScaledVector(p.r, out);
        if (vl > 1e-3) _v.addScaledVector(p.vel, along / vl);
        const y = groundH(_v.x, _v.z) + 0.8;
        const m = 0.66 + 0.28 * random();
        const throw_ = side * (10 + 12 * random());
        parts.add(_v.x, y, _v.z,
          p.vel.x * m + p.r.x * throw_, p.vel.y * m + 2 + 6 * k * random(), p.vel.z * m + p.r.z * throw_, SNOW);
      }
    }
  } else st.snowD = 0;
  // Ice going past, outside the cockpit view.
  const f = clamp((sp - 150) / 220, 0, 1)
    * (0.35 + 0.65 * Math.max(clamp(1 - agl / 260, 0, 1), clamp(air.rough, 0, 1), 0.7 * (p.burn || 0)));
  if (S.view === 1 || !(f > 0)) { st.specks = 0; return; }
  st.specks += 75 * f * dt;
  ICE.a = 0.75 * f;
  while (st.specks >= 1) {
    st.specks -= 1;
    const ahead = 0.3 + 0.25 * random();
    _v.copy(p.pos).addScaledVector(p.vel, ahead).addScaledVector(p.r, rnd(30)).addScaledVector(p.u, rnd(17));
    parts.add(_v.x, _v.y, _v.z, WIND.x, -2, WIND.z, ICE);
  }
}

// A knock from outside: something went off, or a pocket. dir, when given, is the
// unit direction the push comes from (from the blast to the jet).
export function knock(k, dir) {
  if (!finite(k)) return;
  // The air's own knocks stay below 2; a caller's garbage must not fling the airframe.
  k = clamp(k, 0, 3) * factor();
  const p = st.jet || S.me;
  const has = fin3(dir);
  st.rollV += rnd(1.7 * k) + (has && p && p.r ? 1.4 * k * clamp(dir.dot(p.r), -1, 1) : 0);
  st.pitchV += rnd(0.7 * k);
  st.yawV += rnd(0.6 * k);
  st.heaveV += has ? 5 * k * clamp(dir.y, -1, 1) : rnd(5 * k);
  const sh = Math.min(0.7, 0.4 * k);
  if (S.shake < sh) S.shake = sh;
  if (k > 0.35) {
    sfx.thud(k);
    rumble(0.8 * k, 0.4 * k, 120);
  }
}

// The camera's tremble of strength k: two hums and a little grit, not white noise.
// The grit has a source of its own: drawn frames must not change a seeded flight.
const grit = seeded(11);
export function tremble(out, k) {
  if (!finite(k) || k === 0) return out.identity();
  const t = S.time;
  const a = 0.55 * Math.sin(71 * t) + 0.45 * Math.sin(113 * t + 1.3);
  const b = 0.55 * Math.sin(83 * t + 2.1) + 0.45 * Math.sin(127 * t);
  const c = Math.sin(59 * t + 0.7);
  out.set((0.65 * a + 0.45 * (2 * grit() - 1)) * k, (0.65 * b + 0.45 * (2 * grit() - 1)) * k, 0.6 * c * k, 1);
  return out.normalize();
}

// A shock wave from a blast at pos of the given size, felt after it has travelled.
function boom(pos, size) {
  const me = S.me;
  if (!me || !me.alive || me.gs || me.away || S.mode !== 'play') return;
  if (!fin3(pos) || !finite(size)) return;
  // A blast before the air's first step with this jet must not be lost to its reset.
  own(me, null);
  if (st.n >= WAVES) return;
  const d = Math.sqrt((pos.x - me.pos.x) ** 2 + (pos.y - me.pos.y) ** 2 + (pos.z - me.pos.z) ** 2);
  if (!(d < REACH)) return;
  const k = clamp(1.25 * size * Math.pow(1 - d / REACH, 1.4), 0, 1.6);
  if (!(k > 0)) return;
  const w = waves[st.n++];
  w.x = pos.x; w.y = pos.y; w.z = pos.z; w.t = d / SOUND; w.k = k;
}

function shift(x, z) {
  if (!finite(x) || !finite(z)) return;
  for (let i = 0; i < st.n; i++) { waves[i].x -= x; waves[i].z -= z; }
}

plug({ id: 'air', reset, shift, on: { boom } });
