// Wingmen with jets that run dry and break: they go home hurt or empty, land, rearm and
// come back; shot down they eject, and a spare jet rolls out of the base later. The
// trip itself flies in wingmen-trip, the ground paths in wingmen-taxi, the bail-outs in
// wingmen-jump and the bumping in wingmen-bump. The step allocates nothing unless a
// wingman starts a trip or a spare rolls.
import { S } from '../core/state.js';
import { plug } from '../core/plug.js';
import { clamp, random, Y } from '../core/math.js';
import { Plane, auth, stock, up } from '../sim/plane.js';
import { replacePlane as replace } from '../sim/replace.js';
import { gearH } from '../sim/player.js';
import { groundH } from '../render/world.js';
import { nearest, world, HB } from '../world/base.js';
import { call } from '../audio/comms.js';
import { SAY as TRIP_SAY, flyTrip, onPath, trip } from './wingmen-trip.js';
import { facing, standOf, wayOut } from './wingmen-taxi.js';
import { DOWN, bail, jumpFrame, jumpReset, jumpShift, jumpStep } from './wingmen-jump.js';
import { SPACING, bumpReset, bumps } from './wingmen-bump.js';

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const PRI = Object.freeze({ pri: 1 });
const NONE = Object.freeze({});
export const SAY = Object.freeze({
  hurt: "I'm hit bad. Heading home, sorry lead.",
  dry: "I'm out of missiles. Going home to rearm.",
  punch: 'Punching out! Punching out!',
  chute: 'Good chute. Rescue is on the way.',
  none: 'No chute. I repeat, no chute.',
  picked: "We picked up your wingman. He's fine.",
});

// Spares being got ready: { id, name, skin, body, load, t seconds until it rolls,
// told seconds until the rescue call or −1 }. At most one per id.
export const spares = [];
export const SPARE_AFTER = Object.freeze({ chute: 75, none: 130, told: 45, dead: 6, serviced: 6 });

// The share of the gun's rounds left: 1 without a gun or with none carried.
export function gunLeft(rack) {
  const g = rack ? rack.gun : null;
  if (!g) return 1;
  const max = g.max, left = g.left;
  if (!(fin(max) && max > 0) || !fin(left)) return 1;
  return clamp(left / max, 0, 1);
}

// Every missile group of the rack empty (a rack with no groups has nothing to fetch).
export function dry(rack) {
  const G = rack && Array.isArray(rack.groups) ? rack.groups : null;
  if (!G || G.length === 0) return false;
  for (let i = 0; i < G.length; i++) if (!(G[i].left <= 0)) return false;
  return true;
}

// No fight on: the sky cleared more than 2 s ago, or no enemy in the air.
export function calm() {
  if (S.cleared > 2) return true;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) if (list[i].foe && up(list[i])) return false;
  return true;
}

// Why wingman p should go home now: 'hurt', 'dry', or the empty text to stay.
export function homeWhy(p, quiet) {
  const hp = fin(p.hp) ? p.hp : 0;
  if (hp < 42) return 'hurt';
  const gun = gunLeft(p.arms);
  if ((dry(p.arms) && (gun < 0.35 || quiet)) || gun < 0.05) return 'dry';
  if (quiet && hp < 72) return 'hurt';
  return '';
}

export function goHome(p, why) {
  p.trip = trip('home', nearest(p.pos));
  p.rtb = true;
  p.gun = false;
  if (p.ai) p.ai.tgt = null;
  call(p.name || 'Skarvel Two', why === 'hurt' ? SAY.hurt : SAY.dry, PRI);
}

function byId(id) {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) if (list[i].id === id) return list[i];
  return null;
}

// Seconds a plane has been dead, counting on after its wreck went in.
const deadFor = (p) => (fin(p.dead) ? p.dead : 0) + (p.gone && fin(p.gt) ? p.gt : 0);

// The spare: a jet like the lost one, on its stand at the base nearest the player,
// rolling out of it with its gear down.
export function rollSpare(e) {
  const ref = S.me ? S.me.pos : null;
  const old = byId(e.id);
  const b = nearest(ref || (old ? old.pos : { x: 0, z: 0 }));
  const n = new Plane(false, e.skin, e.body, e.load ? { ...e.load } : undefined);
  n.id = e.id;
  n.name = e.name;
  n.aiAlly = true;
  stock(n, 4);
  const [sa, sr] = standOf(e.id);
  world(b, sa, sr, HB + gearH(n), ref || (old ? old.pos : null), n.pos);
  const T = trip('out', b);
  T.spare = true;
  T.a = sa;
  T.r = sr;
  onPath(T, wayOut(e.id));
  const f = facing(T.path, 0);
  T.hd = fin(f) ? f : 0;
  n.q.setFromAxisAngle(Y, -(b.h + T.hd));
  n.axes();
  n.sp = 0;
  n.vel.set(0, 0, 0);
  n.gearT = 1;
  n.gs = 'taxi';
  n.trip = T;
  n.rtb = true;
  return replace(n);
}

function spareFor(p, out) {
  for (let i = spares.length - 1; i >= 0; i--) if (spares[i].id === p.id) spares.splice(i, 1);
  const load = p.arms && p.arms.load && typeof p.arms.load === 'object' ? p.arms.load : null;
  spares.push({
    id: p.id, name: p.name || '', skin: p.skin, body: p.craft ? p.craft.id : undefined, load,
    t: out ? SPARE_AFTER.chute : SPARE_AFTER.none, told: out ? SPARE_AFTER.told : -1,
  });
}

function spareStep(dt) {
  const me = S.me;
  const k = me && me.gs === 'serv' ? SPARE_AFTER.serviced : 1;
  for (let i = spares.length - 1; i >= 0; i--) {
    const e = spares[i];
    const cur = byId(e.id);
    // Someone else brought the id back: one jet per id.
    if (cur && cur.alive) { spares.splice(i, 1); continue; }
    e.t -= dt * k;
    if (e.told > 0) {
      e.told -= dt * k;
      if (e.told <= 0) { e.told = -1; call('Angel Six', SAY.picked, NONE); }
    }
    if (e.t <= 0 && (!cur || deadFor(cur) > SPARE_AFTER.dead)) {
      spares.splice(i, 1);
      rollSpare(e);
    }
  }
}

function homeStep() {
  const quiet = calm();
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!p.aiAlly || p.remote || p.foe || p.trip || !up(p)) continue;
    const why = homeWhy(p, quiet);
    if (why) goHome(p, why);
  }
}

function lost(p) {
  if (!p || p.foe) return;
  p.trip = null;
  p.rtb = false;
  p.gs = '';
  p.tk = 0;
  if (!p.aiAlly) return;
  const agl = p.pos.y - groundH(p.pos.x, p.pos.z);
  const out = agl > 60 && random() < 0.88;
  if (out) {
    call(p.name || 'Skarvel Two', SAY.punch, PRI);
    bail(p, 0.5 + 0.5 * random());
    call('Overlord', SAY.chute, NONE);
  } else call('Overlord', SAY.none, NONE);
  if (!p.remote && auth()) spareFor(p, out);
}

// A quiet jet (One Take's pack, Last Seat's seats) belongs to a mode that shows its
// own pilots leaving.
function killed(p, from, how) {
  const me = S.me;
  if (!p || !p.foe || p.quiet || how === 'crash' || !me || !p.pos) return;
  if (!(p.pos.y - groundH(p.pos.x, p.pos.z) > 90) || !(p.pos.distanceToSquared(me.pos) < 5000 * 5000)) return;
  if (random() < 0.55) bail(p, 0.5 + 0.9 * random());
}

export const wingmen = plug({
  id: 'wingmen',
  reset() {
    for (const p of S.planes) { if (p.trip) { p.trip = null; p.rtb = false; } }
    spares.length = 0;
    jumpReset();
    bumpReset();
  },
  ask: {
    drive(p, dt) {
      if (!p || p.foe || !p.trip) return undefined;
      flyTrip(p, dt);
      return true;
    },
  },
  on: { lost, kill: killed },
  step(dt, playing) {
    bumps(dt, playing);
    jumpStep(dt);
    if (!playing || !auth()) return;
    homeStep();
    spareStep(dt);
  },
  frame() { jumpFrame(); },
  shift(x, z) { jumpShift(x, z); },
});

// What these modules say on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
const MATES = Object.freeze(['Skarvel Two', 'Skarvel Three']);
export const LINES = Object.freeze([
  ...MATES.map((voice) => ({ voice, pack: 'wing', words: [SAY.hurt, SAY.dry, SAY.punch, TRIP_SAY.final,
    TRIP_SAY.back, TRIP_SAY.spare, DOWN] })),
  ...MATES.map((voice) => ({ voice, pack: 'wing', twice: true, words: [SPACING] })),
  { voice: 'Tower', pack: 'wing', twice: true, words: [TRIP_SAY.cleared] },
  { voice: 'Overlord', pack: 'wing', words: [SAY.chute, SAY.none] },
  { voice: 'Angel Six', pack: 'wing', words: [SAY.picked] },
]);
