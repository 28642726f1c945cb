// Bring Atlas home: a bomber with two dead engines flies a straight line to the first
// base's runway; keep the bandits off her until she lands. She is a shared prop: the
// lead decides her health, and every page flies her along the same line, the lead's
// distance correcting a guest's when they drift apart.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, near, random } from '../core/math.js';
import { auth, boom } from '../sim/plane.js';
import { smoke } from '../sim/weapons.js';
import { addProp, dropProp } from '../sim/props.js';
import { groundH } from '../render/world.js';
import { BASES, HB, TD, pathY } from '../world/base.js';
import { call } from '../audio/comms.js';
import { bomber, free } from '../things/models.js';
import { humans, foesAlive, fallen, closing, finish, squad, wingmenBack } from './common.js';
import { PRI, fin, ownJets, Line, topLine, mark } from './mission-kit.js';

// Her cruise, m/s, and where she starts, metres before the touchdown point.
export const SPEED = 118;
export const FROM = 24000;
const SLOW = 86, SLOW_AT = 2600;       // her speed over the last stretch
const CLIMB = 9;                       // m/s her height may change toward the path
const ON_PATH = 2500;                  // metres out where she flies the glide path alone
const HP = Object.freeze([1500, 1150, 850]);
const MARK = 0.24;                     // a call each time this share of her health goes
const GROUP_AT = 14, GROUP_EVERY = 34, GROUP_CLOSE = 3500;
const DRIFT = 60;                      // metres a guest's distance may differ from the lead's
const PUFFS = 42;

const OPEN = "Atlas here. Two engines out, so we're not going anywhere fast.";
const OPEN2 = 'Atlas is hurt and slow. Keep them off her.';
const HIT = "We're taking fire back here!", LOW = 'Losing altitude, keep them off us!';
const MAYDAY = "Mayday, mayday! We're going in!", LOST = 'We lost Atlas.';
const HOME = 'We can see the runway. Thank you, Skarvel flight.', SAFE = 'Atlas is safe. Outstanding work.';
const BANDITS = 'Bandits are going for Atlas.';

// How many whole 24 % marks of her health a share `frac` has fallen past.
export function hurtN(frac) {
  if (!(frac < 1)) return 0;
  return Math.floor((1 - Math.max(0, frac)) / MARK + 1e-9);
}

// Her state: the prop and model; the origin of the runway copy she flies to (picked
// at the start and moved with the world, never picked again: a tile jump would send
// her to another copy); metres left, the height she flies, her speed and clock; the
// marks called; landed; the next group; smoke owed per engine.
const A = {
  prop: null, o: null, b: BASES[0], ox: 0, oz: 0, d: FROM, y: 0, sp: SPEED, t: 0,
  mark: 0, landed: false, group: 0, timer: GROUP_AT, puff: [0, 0, 0, 0],
};

const HOT = { life: 1.6, s0: 0.9, s1: 4.2, a: 0.6, heat: 1.3, alb: 0.2, drag: 1.3, grav: 0.6 };
const _v = new Vector3();

const share = () => (A.prop && A.prop.max > 0 ? clamp(A.prop.hp / A.prop.max, 0, 1) : 0);
const flying = () => !!A.prop && A.prop.alive && !A.landed;

// The highest terrain under her line from 700 m behind her to 2800 m ahead.
function highest(x, z) {
  const c = A.b.c, s = A.b.s;
  let hi = -Infinity;
  for (let k = -700; k <= 2800; k += 100) {
    const h = groundH(x + c * k, z + s * k);
    if (h > hi) hi = h;
  }
  return hi;
}

// The height she makes for with d metres to go at (x, z): the glide path near the
// runway, her cruise above the terrain farther out.
export function wantY(d, x, z) {
  const glide = pathY(TD - d);
  const k = clamp((d - ON_PATH) / 5000, 0, 1);
  if (k === 0) return glide;
  return glide + (Math.max(2600, highest(x, z) + 420) - glide) * k;
}

function placeAt(d, out) {
  const a = TD - d;
  out.x = A.ox + a * A.b.c;
  out.z = A.oz + a * A.b.s;
  return out;
}

function hurtCalls() {
  const n = hurtN(share());
  if (n <= A.mark) return;
  // One call for any number of marks passed at once.
  A.mark = n;
  call('Atlas', share() < 0.4 ? LOW : HIT, PRI);
}

function lost() {
  const p = A.prop;
  boom(p.pos, p.vel, 2.2);
  call('Atlas', MAYDAY, PRI);
  if (A.o) A.o.visible = false;
  finish(false, 'Atlas is lost', 'The bomber never made it to the runway.');
  call('Overlord', LOST);
}

function landed() {
  A.landed = true;
  const p = A.prop;
  p.lock = false;
  p.hard = true;
  call('Atlas', HOME, PRI);
  call('Overlord', SAFE);
  finish(true, 'Atlas is home', 'She landed with ' + Math.round(share() * 100) + '% of her airframe left.');
}

// Smoke from her dead engines, and from a third and a fourth as she comes apart.
function trail(dt) {
  const o = A.o, eng = o && o.userData.engines;
  if (!eng) return;
  o.updateMatrix();
  const f = A.prop.f, k = share();
  for (let i = 0; i < eng.length && i < 4; i++) {
    if ((i === 2 && !(k < 0.7)) || (i === 3 && !(k < 0.35))) continue;
    A.puff[i] += PUFFS * dt;
    if (A.puff[i] < 1) continue;
    _v.copy(eng[i]).applyMatrix4(o.matrix);
    while (A.puff[i] >= 1) {
      A.puff[i]--;
      if (i < 2) smoke(_v.x, _v.y, _v.z, f);
      else if (S.parts) S.parts.add(_v.x, _v.y, _v.z, -8 * f.x, 1, -8 * f.z, HOT);
    }
  }
}

// Her flight, on every page.
export function step(dt, playing) {
  const p = A.prop;
  if (!playing || !p || !p.alive || !(dt > 0)) return;
  A.t += dt;
  if (A.landed) A.sp = Math.max(0, A.sp - 4 * dt);
  else A.sp = A.d > SLOW_AT ? SPEED : SLOW;
  A.d -= A.sp * dt;
  placeAt(A.d, _v);
  const want = wantY(A.d, _v.x, _v.z);
  // Coming down she may sink faster than 9 m/s: from her cruise height she must be on
  // the glide path by its foot 2500 m out, where the blend toward the path ends.
  const far = A.d > ON_PATH;
  const sink = (A.y - pathY(TD - (far ? ON_PATH : A.d))) / Math.max(1, (far ? A.d - ON_PATH : A.d) / Math.max(A.sp, 1));
  const down = Math.max(CLIMB, sink);
  const was = A.y;
  A.y = Math.max(HB + 4, A.y + clamp(want - A.y, -down * dt, CLIMB * dt));
  p.pos.set(_v.x, A.y, _v.z);
  p.f.set(A.b.c, 0, A.b.s);
  p.vel.set(A.b.c * A.sp, (A.y - was) / dt, A.b.s * A.sp);
  p.sp = A.sp;
  if (A.o) {
    A.o.position.copy(p.pos);
    A.o.rotation.set(A.d < 6000 ? -0.03 : -0.01, -A.b.h, 0.025 * Math.sin(0.5 * A.t), 'YXZ');
  }
  trail(dt);
  if (!A.landed) {
    hurtCalls();
    if (A.d <= 0) landed();
  }
}

function nextGroup() {
  const p = A.prop;
  A.group++;
  S.wave = A.group;
  A.timer = GROUP_EVERY;
  const n = Math.min(5, 1 + A.group + (humans() > 2 ? 1 : 0));
  const dir = A.b.h + (random() < 0.5 ? -1 : 1) * (0.7 + 1.2 * random());
  const l = squad(n, { at: p.pos, dir, dist: 6200, alt: p.pos.y + 500 });
  for (let i = 0; i < l.length; i++) if (i % 3 !== 2) l[i].ai.duty = 'atlas';
  wingmenBack();
  call('Overlord', BANDITS, PRI);
}

export function run(dt) {
  fallen(dt);
  if (closing(dt)) return;
  if (!auth() || !flying()) return;
  A.timer -= (foesAlive() > 0 ? 0.55 : 1.6) * dt;
  if (A.timer <= 0 && A.d > GROUP_CLOSE) nextGroup();
}

export function start() {
  S.tipT = 9;
  const b = A.b, me = S.me;
  const ref = me ? me.pos : b;
  A.ox = near(b.x, ref.x);
  A.oz = near(b.z, ref.z);
  A.d = FROM;
  A.sp = SPEED;
  A.t = 0;
  A.mark = 0;
  A.landed = false;
  A.group = 0;
  A.timer = GROUP_AT;
  A.puff.fill(0);
  placeAt(A.d, _v);
  A.y = wantY(A.d, _v.x, _v.z);
  const hp = HP[S.diff] !== undefined ? HP[S.diff] : HP[1];
  A.prop = addProp({
    id: 'atlas', name: 'Atlas', r: 15, hp: hp * (1 + 0.25 * (humans() - 1)), sync: true, sp: SPEED, foe: false,
    pos: new Vector3(_v.x, A.y, _v.z), f: new Vector3(b.c, 0, b.s), onDead: lost,
  });
  A.prop.vel.set(b.c * SPEED, 0, b.s * SPEED);
  try {
    A.o = bomber(S.env);
    A.o.position.copy(A.prop.pos);
    A.o.rotation.set(-0.01, -b.h, 0, 'YXZ');
    if (S.scene) S.scene.add(A.o);
  } catch (err) {
    console.error('no bomber model:', err);
    A.o = null;
  }
  // Every jet of this page on her wing: 60 m to her left, then right and left, 45 m
  // farther out each, 40 m above her.
  const rx = -b.s, rz = b.c;
  for (const [jet, i] of ownJets()) {
    const off = (i % 2 === 0 ? -1 : 1) * (60 + 45 * i);
    jet.place(A.prop.pos.x + rx * off, A.y + 40, A.prop.pos.z + rz * off, b.h, 200);
  }
  call('Atlas', OPEN, PRI);
  call('Overlord', OPEN2);
}

// A peer's copy of her distance: taken when it is a number and far from ours.
export function hear(m) {
  if (!Array.isArray(m) || !flying()) return;
  const v = m[0];
  if (!fin(v) || !(Math.abs(v - A.d) > DRIFT)) return;
  A.d = clamp(v, -100, FROM);
}

const STATE = [0];
export function state() {
  if (!A.prop) return null;
  STATE[0] = Math.round(A.d);
  return STATE;
}

export function target(p) {
  if (p && p.foe && p.ai && p.ai.duty === 'atlas' && flying()) return A.prop;
  return undefined;
}

const ETA = new Line((k) => 'ATLAS LANDS IN ' + (k / 10).toFixed(1) + ' MIN');
const NAME = new Line((k) => 'ATLAS ' + k + '%');
const MARKED = mark();

export function hud(h) {
  const p = A.prop;
  if (!p || !p.alive || !h) return;
  const k = share();
  MARKED.p = p.pos;
  MARKED.n = NAME.of(Math.round(k * 100), 0, '')[0];
  MARKED.c = k < 0.4 ? 'red' : 'blue';
  MARKED.arrow = true;
  if (Array.isArray(h.marks)) h.marks.push(MARKED);
  if (!A.landed) topLine(h, 0, ETA.of(Math.ceil((Math.max(0, A.d) / SPEED / 60) * 10 - 1e-9), 0, 'blue'));
}

export function reset() {
  if (A.o) free(A.o);
  A.o = null;
  if (A.prop) dropProp(A.prop);
  A.prop = null;
  A.landed = false;
}

export function shift(x, z) {
  A.ox -= x;
  A.oz -= z;
  if (A.o) { A.o.position.x -= x; A.o.position.z -= z; }
}

// For tests: her state.
export const atlas = A;

export default {
  id: 'escort',
  name: 'Bring Atlas home',
  short: 'Guard a crippled bomber',
  blurb: 'A crippled bomber is limping back to base. Stay with her and keep the bandits off.',
  SPEED,
  FROM,
  hurtN,
  start,
  run,
  step,
  hud,
  target,
  state,
  hear,
  reset,
  shift,
};

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Atlas', pack: 'missions', words: [OPEN, HIT, LOW, MAYDAY, HOME] },
  { voice: 'Overlord', pack: 'missions', words: [OPEN2, LOST, SAFE, BANDITS] },
]);
