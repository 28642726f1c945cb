// Being shot down alone: the pilot ejects, steers his parachute into a clearing by the
// trees, hides there and is flown out by Angel Six, then takes a spare jet on the
// runway. Takes the player's death over from the missions' shared block while it
// runs; does nothing in a squad. The helicopter, the clearing, the enemies' strafing
// runs and what the player sees live in the rescue-* modules beside this one.
import { Vector3 } from 'three';
import { S, key, hit, net, camQ } from '../core/state.js';
import { plug, ask, emit } from '../core/plug.js';
import { clamp, ease, rnd, random } from '../core/math.js';
import { groundH, forestAt } from '../render/world.js';
import { V } from '../render/clouds.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';
import { addProp, dropProp } from '../sim/props.js';
import { up } from '../sim/plane.js';
import { fadeOut } from '../sim/player.js';
import { decoy } from '../arms/sim.js';
import { survivor, free } from '../things/models.js';
import { pad } from '../ui/pad.js';
import { respawn } from '../modes/session.js';
import { clearing, steepness } from './rescue-place.js';
import { heliNew, heliStep, heliFree, heliLamps, heliShift, seatOf, heard } from './rescue-heli.js';
import { chooseHunters, clearHunt, hunting, strafe, AFTER, SEEN } from './rescue-foes.js';
import { place, prompt, bare, shadows, WINDOW } from './rescue-view.js';
import { bundle } from './rescue-figure.js';

export { WINDOW };
export const SELF_EJECT = 1.1;   // easy flying ejects by itself after this
export const HELD = 2;           // the death time is held here while a rescue runs
export const FAILED = 5;         // and set here when it fails: the result follows soon
export const SEAT_T = 3.6;
export const SEAT_LOW = 260;
export const REACH = 1500;       // the clearing he comes down in is this close
export const HANG = 235;
export const ETA = 38;
export const COMES = 24;         // the helicopter sets off with this much left
export const PICKUP = 7.5;
export const LIT = 14;
export const DEAD_T = 3;
export const STRIDE = 1.25;
export const NEAR = 2600;        // enemies this close look for him
export const FOREST = 0.3;       // forest above this at his feet hides him
// A fade takes a third of a second; one that has not reached black by this time was
// taken over by something else, and the cut happens without it.
const LATE = 2;

const PRI = Object.freeze({ pri: 1 });
const EJECT_LIGHT = Object.freeze({ c: Object.freeze([1, 0.7, 0.4]), r: 25, life: 0.4 });
const SEAT_SMOKE = Object.freeze({ life: 1.2, s0: 0.4, s1: 2.4, a: 0.6, heat: 6, alb: 0.6, drag: 2, grav: 0 });
const SNOW = Object.freeze({ life: 1.2, s0: 0.4, s1: 1.8, a: 0.35, alb: 0.95, drag: 2.2, grav: 1.4 });
const FLARE_LIGHT = Object.freeze({ c: Object.freeze([1, 0.3, 0.15]), r: 30, life: 0.2 });

export const SAY = Object.freeze({
  punch: 'Punch out! Eject, eject!',
  eject: 'Ejecting, ejecting!',
  chute: "I see your chute! I'm covering you.",
  good: 'We have a good chute. Skarvel One, stay put.',
  down: "I'm down. I'm okay.",
  onWay: 'Rescue is on the way.',
  back: "Stay down, he's coming back around!",
  got: 'We got him! Heading home.',
});

// The rescue under way, or null.
let R = null;
let warned = false;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const headingOf = (f) => Math.atan2(f.x, -f.z);
const either = (a, b) => !!key[a] || !!key[b];
// Left/right and up/down from the keys, or the pad's stick when they are idle.
function turnIn() {
  const k = (either('ArrowRight', 'KeyD') ? 1 : 0) - (either('ArrowLeft', 'KeyA') ? 1 : 0);
  return k !== 0 || !pad.on ? k : clamp(Number(pad.x) || 0, -1, 1);
}
function upIn() {
  const k = (either('ArrowUp', 'KeyW') ? 1 : 0) - (either('ArrowDown', 'KeyS') ? 1 : 0);
  return k !== 0 || !pad.on ? k : clamp(-(Number(pad.y) || 0), -1, 1);
}

function record(me) {
  return {
    ph: 'seat', t: 0, g: null, person: null, chute: null,
    pos: new Vector3().copy(me.pos), vel: new Vector3(), yaw: headingOf(me.f), sp: 0, look: 0, tilt: 0.25,
    flares: 2, seen: 0, vis: 0, heli: null, wait: 0, step: 0, cam: new Vector3(), camOn: false,
    cut: false, cutAt: 0, cut2: false, prop: null, eta: ETA, crouch: false, trees: false, lit: 0, warned: false, over: false,
  };
}

const CORDS = Object.freeze(['line', 'riser']);

// The pilot on foot with his parachute, packed; none when no model can be had.
function figure(r) {
  try {
    const g = survivor(S.env || null);
    g.name = 'rescue pilot';
    r.g = g;
    r.person = g.userData.person || null;
    r.chute = g.userData.chute || null;
    bundle(r.chute, CORDS);
    if (r.chute) r.chute.visible = false;
    if (S.scene) S.scene.add(g);
  } catch (err) {
    if (!warned) { warned = true; console.error('rescue: no pilot model:', err); }
    r.g = null; r.person = null; r.chute = null;
  }
}

function freeAll(r) {
  if (!r) return;
  if (r.g) { const g = r.g; r.g = null; r.person = null; r.chute = null; try { free(g); } catch (err) { console.error(err); } }
  heliFree(r.heli);
  if (r.prop) dropPilot(r);
}

// The pilot leaves the props, and nobody chases where he stood.
function dropPilot(r) {
  const p = r.prop;
  r.prop = null;
  dropProp(p);
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const A = list[i].ai;
    if (A && A.tgt === p) { A.tgt = null; A.tt = 0; }
  }
}

// The figure where the record says, in a pose.
function pose(r, name, speed = 0, rate = 9) {
  const g = r.g;
  if (!g) return;
  g.position.copy(r.pos);
  if (r.ph === 'seat') g.rotation.set(r.tilt, -r.yaw, 0, 'YXZ');
  else if (r.ph === 'chute') g.rotation.set(0, -r.yaw, -r.tilt, 'YXZ');
  else g.rotation.set(0, -r.yaw, 0, 'YXZ');
  if (r.person) r.person.play(name, S.time, speed, rate);
}

// ---- Out of the jet ------------------------------------------------------------------

export function eject(me) {
  if (!me || R) return null;
  if (me.alive) {
    me.quiet = true;
    me.kill(null, 'eject');
  }
  me.canEject = false;
  const r = record(me);
  r.vel.copy(me.vel).multiplyScalar(0.55);
  if (!(r.vel.lengthSq() < 1e8)) r.vel.set(0, 0, 0);
  r.vel.y += 34;
  R = r;
  figure(r);
  emit('light', r.pos, 500 / 900, EJECT_LIGHT);
  sfx.boom(heard(r.pos), 0.35);
  S.shake = Math.max(S.shake || 0, 1);
  call('Skarvel One', SAY.eject, PRI);
  pose(r, 'hang');
  return r;
}

function seat(r, dt) {
  const v = r.vel;
  v.y -= 9.81 * dt;
  v.multiplyScalar(Math.exp(-0.5 * dt));
  r.pos.addScaledVector(v, dt);
  const floor = groundH(r.pos.x, r.pos.z);
  if (r.pos.y < floor + 1) { r.pos.y = floor + 1; if (v.y < 0) v.y = 0; }
  const P = S.parts;
  if (r.t < 0.7 && P && typeof P.add === 'function') P.add(r.pos.x, r.pos.y - 1, r.pos.z, 0.5 * v.x, -30, 0.5 * v.z, SEAT_SMOKE);
  r.tilt += 1.6 * dt;
  pose(r, 'hang');
  if (!r.cut && (r.t > SEAT_T || r.pos.y - floor < SEAT_LOW)) {
    r.cut = true;
    r.cutAt = r.t;
    fadeOut(() => { if (R === r && r.ph === 'seat') toChute(r); });
  } else if (r.cut && r.t - r.cutAt > LATE) toChute(r);   // the fade never came round
}

const _spot = { x: 0, z: 0 };

// Cut ahead to the last stretch under the canopy, over a clearing by the trees.
function toChute(r) {
  clearing(r.pos.x, r.pos.z, REACH, true, _spot);
  r.pos.set(_spot.x, groundH(_spot.x, _spot.z) + HANG + rnd(30), _spot.z);
  r.vel.set(0, -13, 0);
  r.ph = 'chute';
  r.t = 0;
  r.sp = 9;
  r.tilt = 0;
  if (r.chute) r.chute.visible = true;
  r.cam.set(r.pos.x + 12 * Math.cos(r.yaw), r.pos.y + 5, r.pos.z + 12 * Math.sin(r.yaw));
  r.camOn = true;
  V.uReset.value = 1;
  if (wingUp()) call('Skarvel Two', SAY.chute, PRI);
  call('Overlord', SAY.good);
  pose(r, 'hang');
}

function wingUp() {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) if (list[i].aiAlly && up(list[i])) return true;
  return false;
}

function chute(r, dt) {
  const turn = turnIn(), u = upIn();
  r.yaw += 0.9 * turn * dt;
  r.sp += (9 + 5 * u - r.sp) * ease(1.2, dt);
  const sink = 11 + 2 * u;
  r.vel.set(Math.sin(r.yaw) * r.sp, -sink, -Math.cos(r.yaw) * r.sp);
  r.pos.addScaledVector(r.vel, dt);
  r.tilt += (0.25 * turn - r.tilt) * ease(3, dt);
  const floor = groundH(r.pos.x, r.pos.z);
  if (r.pos.y <= floor) { r.pos.y = floor; land(r); return; }
  pose(r, 'hang');
}

// ---- On the ground ---------------------------------------------------------------------

function land(r) {
  if (r.chute) r.chute.visible = false;
  r.vel.set(0, 0, 0);
  r.sp = 0;
  r.ph = 'ground';
  r.t = 0;
  r.eta = ETA;
  const P = S.parts;
  if (P && typeof P.add === 'function') {
    for (let i = 0; i < 24; i++) P.add(r.pos.x + rnd(2), r.pos.y + 0.3, r.pos.z + rnd(2), rnd(4), 1 + 2 * random(), rnd(4), SNOW);
  }
  call('Skarvel One', SAY.down, PRI);
  call('Overlord', SAY.onWay);
  r.prop = addProp({
    id: 'pilot', name: 'Pilot', foe: false, lock: false, mine: true, r: 3.2, hp: 100, pos: r.pos,
    hide: () => (r.seen > SEEN ? '' : 'TREES'),
    onHurt: () => { S.shake = Math.max(S.shake || 0, 1); S.dmgFx = 0.8; sfx.hit(); },
    onDead: () => { if (R === r && r.ph === 'ground') { r.ph = 'dead'; r.t = 0; clearHunt(); } },
  });
  pose(r, 'stand');
}

// How well the enemies can see him now, 0..1.
export function visibility(r) {
  if (r.lit > 0) return 1;
  return (r.trees ? 0.12 : 0.55) * (r.crouch ? 0.45 : 1) * (Math.abs(r.sp) > 2 ? 1.3 : 1);
}

function enemyWithin(p, d) {
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (q.foe && up(q) && q.pos.distanceToSquared(p) < d * d) return true;
  }
  return false;
}

function ground(r, dt) {
  r.crouch = either('KeyQ', 'ShiftLeft') || !!key.ShiftRight;
  const turn = turnIn(), u = upIn();
  r.yaw += 2.1 * turn * dt;
  const footing = clamp(1.4 - 0.7 * steepness(r.pos.x, r.pos.z), 0.35, 1);
  const want = r.crouch ? 0 : (u > 0 ? 5.4 * u : 1.5 * u) * footing;
  r.sp += (want - r.sp) * ease(6, dt);
  r.pos.x += Math.sin(r.yaw) * r.sp * dt;
  r.pos.z -= Math.cos(r.yaw) * r.sp * dt;
  r.pos.y = groundH(r.pos.x, r.pos.z);
  r.step += Math.abs(r.sp) * dt;
  if (r.step >= STRIDE) {
    r.step -= STRIDE;
    sfx.step();
    const P = S.parts;
    if (P && typeof P.add === 'function') P.add(r.pos.x, r.pos.y + 0.15, r.pos.z, rnd(0.8), 0.6, rnd(0.8), SNOW);
  }
  r.trees = forestAt(r.pos.x, r.pos.z) > FOREST;
  // Being seen.
  const vis = (r.vis = visibility(r));
  let s = r.seen;
  if (enemyWithin(r.pos, NEAR)) s += vis > 0.3 ? 0.2 * vis * dt : -0.12 * dt;
  else s -= 0.1 * dt;
  r.seen = clamp(s, 0, 1);
  if (r.seen > 0.95 && !r.warned) { r.warned = true; call('Skarvel Two', SAY.back, PRI); }
  if (r.seen < 0.3) r.warned = false;
  if ((hit.KeyE || hit.KeyX) && r.flares > 0) flare(r);
  r.lit = Math.max(0, r.lit - dt);
  // The helicopter.
  r.eta -= dt;
  if (r.eta < COMES && !r.heli) r.heli = heliNew(r.pos.x, r.pos.z);
  if (r.t >= AFTER) chooseHunters(r.pos, dt);
  const H = r.heli;
  if (H && H.ready && H.pos.distanceTo(r.pos) < PICKUP) { aboard(r); return; }
  pose(r, r.crouch ? 'kneel' : 'move', r.sp);
}

// The hand flare: one decoy shot up from his hand, seen by everyone and every seeker.
const HAND = Object.freeze({
  id: 'hand', decoy: Object.freeze({ as: 'flare', n: 1, gap: 0, life: 7, reach: 0, drag: 0.75, gravity: 9.81,
    odds: Object.freeze({ foe: 0, us: 0 }), throw: Object.freeze([0, 0, 0, 0]) }),
});
const HAND_AT = { pos: new Vector3(), vel: new Vector3(), r: new Vector3(1, 0, 0), u: new Vector3(0, 1, 0), f: new Vector3(0, 0, -1) };

function flare(r) {
  r.flares--;
  r.lit = LIT;
  sfx.flare();
  HAND_AT.pos.copy(r.pos);
  HAND_AT.pos.y += 1.4;
  const n = S.flares.length;
  try { decoy(HAND, HAND_AT); } catch (err) { console.error('rescue: no flare:', err); }
  if (S.flares.length > n) {
    const d = S.flares[S.flares.length - 1];
    d.p.copy(HAND_AT.pos);
    d.v.set(rnd(3), 62, rnd(3));
    d.life = 7;
  }
  emit('light', HAND_AT.pos, 0.5, FLARE_LIGHT);
}

// ---- Flown out, or lost -------------------------------------------------------------

function aboard(r) {
  r.ph = 'aboard';
  r.t = 0;
  r.sp = 0;
  if (r.g) r.g.visible = false;
  if (r.prop) dropPilot(r);
  clearHunt();
  const guest = r.heli.g && r.heli.g.userData.guest;
  if (guest) guest.visible = true;
  call('Angel Six', SAY.got, PRI);
}

function ride(r) {
  if (r.t > 5 && !r.cut2) {
    r.cut2 = true;
    fadeOut(() => { if (R === r) home(r); });
  } else if (r.cut2 && r.t > 5 + LATE) home(r);
}

// At black: the rescue is over and a spare jet waits on the runway.
function home(r) {
  freeAll(r);
  R = null;
  clearHunt();
  S.deadT = 0;
  const old = S.me;
  if (old) old.quiet = false;
  const me = respawn();
  if (me) {
    camQ.copy(me.q);
    if (S.cam) S.cam.quaternion.copy(me.q);
  }
  V.uReset.value = 1;
  emit('rescued');
}

function dead(r) {
  pose(r, 'fall', 0, 5);
  if (r.t > DEAD_T && !r.over) {
    r.over = true;
    S.deadT = FAILED;
  }
}

// One step of the rescue under way.
function run(r, dt, me) {
  r.t += dt;
  if (!r.over && S.deadT > HELD) S.deadT = HELD;
  switch (r.ph) {
    case 'seat': seat(r, dt); break;
    case 'chute': chute(r, dt); break;
    case 'ground': ground(r, dt); break;
    case 'aboard': ride(r); break;
    default: dead(r);
  }
  if (R !== r) return;
  if (r.heli) heliStep(r, dt);
  if (r.ph === 'aboard') seatOf(r.heli, r.pos);
  // The world follows him once the wreck is in.
  if (me.gone && r.ph !== 'seat') me.pos.copy(r.pos);
}

// Whether the player, just shot down, may still get out.
function canGetOut(me) {
  return !!me && !me.alive && me.canEject === true && !me.gone && S.deadT < WINDOW;
}

const _hand = new Vector3();

export const rescue = plug({
  id: 'rescue',

  reset() {
    freeAll(R);
    R = null;
    clearHunt();
  },

  step(dt, playing) {
    if (!playing || net.on || !(dt > 0)) return;
    const me = S.me;
    if (!me) return;
    if (R) { run(R, dt, me); return; }
    if (me.alive || me.canEject !== true) return;
    // The window to get out: the death time counts here, as the shared block no
    // longer does while this can still happen.
    if (me.gone || S.deadT + dt > WINDOW) { me.canEject = false; return; }
    S.deadT += dt;
    if (hit.Space || hit.KeyJ || (S.assist && S.deadT >= SELF_EJECT)) eject(me);
  },

  pilot() {
    if (!hit.KeyJ || R || net.on || S.mode !== 'play') return;
    const me = S.me;
    if (!me || !me.alive || me.gs || me.tk > 0 || ask('noEject') === true) return;
    eject(me);
  },

  lights(trc) {
    if (!R) return;
    if (R.heli) heliLamps(R.heli, trc);
    // The flare's spark in his hand.
    if (R.lit > 0 && R.ph === 'ground' && trc && typeof trc.put === 'function') {
      const b = R.person && R.person.bones[R.person.id.handR];
      if (b && R.g && R.g.visible) b.getWorldPosition(_hand); else _hand.set(R.pos.x, R.pos.y + 1.2, R.pos.z);
      trc.put(_hand.x, _hand.y, _hand.z, _hand.x, _hand.y + 0.12, _hand.z, 0.09, 90, 30, 14);
    }
  },

  // The pilot's place is his prop's while it stands among the props: the props are
  // shifted with the world already, so it moves once.
  shift(x, z) {
    if (!R) return;
    if (!(R.prop && S.props.includes(R.prop))) { R.pos.x -= x; R.pos.z -= z; }
    R.cam.x -= x; R.cam.z -= z;
    heliShift(R.heli, x, z);
    if (R.g) R.g.position.copy(R.pos);
  },

  on: {
    down(how) {
      const me = S.me;
      if (!me) return;
      me.canEject = !net.on && ask('noEject') !== true && !S.done && how !== 'crash' && how !== 'avalanche' && how !== 'eject';
      if (me.canEject) call('Skarvel Two', SAY.punch, PRI);
    },
  },

  ask: {
    handlingDeath() {
      if (net.on) return undefined;
      if (R) return R.over ? undefined : true;
      return canGetOut(S.me) ? true : undefined;
    },
    camera(dt) {
      if (!R || !S.cam || !fin(dt)) return undefined;
      place(R, S.cam, dt);
      return true;
    },
    prompt() {
      if (R) return prompt(R) || undefined;
      return canGetOut(S.me) ? prompt(null, 1 - S.deadT / WINDOW) : undefined;
    },
    bareHud() { return R ? bare(R) : undefined; },
    shadows() { return R ? shadows(R) : undefined; },
    target(p) {
      if (!R || R.ph !== 'ground' || !R.prop || !p || !p.foe) return undefined;
      return hunting(p) ? R.prop : undefined;
    },
    drive(p, dt) {
      if (!R || R.ph !== 'ground' || !R.prop || !R.prop.alive || !p.ai || p.ai.tgt !== R.prop || !(R.seen > SEEN)) return undefined;
      strafe(p, R.pos, dt);
      return true;
    },
    rescueState() { return R || undefined; },
  },
});

// What this feature says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Skarvel Two', pack: 'rescue', words: [SAY.punch, SAY.chute, SAY.back] },
  { voice: 'Skarvel One', pack: 'rescue', words: [SAY.eject, SAY.down] },
  { voice: 'Overlord', pack: 'rescue', words: [SAY.good, SAY.onWay] },
  { voice: 'Angel Six', pack: 'rescue', words: [SAY.got] },
]);
