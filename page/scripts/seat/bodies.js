// Everyone in a Last Seat match without a jet: the free fall, the parachute, the run
// through the snow, the grab and the cable, the ride on a jet's back, prying the
// canopy and choosing how its pilot leaves, and dying by the storm, the cold or
// gunfire. The player and the rivals follow the same rules; only the hands differ.
// The step allocates nothing: scratch vectors and records live at module level.
import { Vector3, Quaternion, Raycaster } from 'three';
import { S, key, hit, rec } from '../core/state.js';
import { clamp, random } from '../core/math.js';
import { emit } from '../core/plug.js';
import { boom, up } from '../sim/plane.js';
import { addProp, dropProp } from '../sim/props.js';
import { decoy } from '../arms/sim.js';
import { sfx } from '../audio/audio.js';
import { pad, rumble } from '../ui/pad.js';
import { L, alive, flying, agl, hold, fromEye, news, nerve } from './game.js';
import { sit, out, empty } from './seats.js';
import { link, own, force, ghost, glide, here, lead, mineToRun, reward, hurtBody } from './link.js';
import { say, talk, remember } from './minds.js';
import { show, lights, seen, giveBack, clearFigures } from './people.js';
import { hands, air, foot } from './motion.js';

export { flying, own, show, lights, seen };

export const REACH = 340;
export const WAYS = Object.freeze(['Eject him', 'Flip and dump him', 'Over the side', 'Leave him hanging']);
export const DONE = Object.freeze(['Ejected him', 'Dumped him', 'Over the side', 'Left him hanging']);
export const BUCK = Object.freeze([0.42, 0.62]);
const BUCK_END = 1.04;
const GOLD = '#ffc83d';
const HOT = '#ff6a3d';
const PRI = 1;
const WAY_LINES = Object.freeze(['', 'He dumped him out like garbage!', 'Over the side he goes!', "He's hanging off the wing!"]);

const _v = new Vector3();
const _w = new Vector3();
const _s = new Vector3();
const _q = new Quaternion();
const _cam = new Vector3();

const ending = () => !!L.ro && (L.ro.ph === 'intro' || L.ro.ph === 'final');
const human = (P) => !!P && (P.me || !!P.peer);
const heading = (x, z) => Math.atan2(x, -z);

// A jet with a human in it: the player's, or a squad friend's.
export const manned = (p) => !!p && !!p.pilot && human(p.pilot);

// The pilot who shot: the jet's pilot, a ghost's pilot, the player for the dummy.
export function pilotOf(K) {
  if (!K) return null;
  if (K === L.dummy) return L.me;
  if (K.ghost) return K.pilot || null;
  return K.pilot || null;
}

// The seat on a jet's back, in the jet's frame, found once per aircraft kind.
const SEATS = new Map();
const ray = new Raycaster();
export function back(p) {
  const id = p.craft.id;
  let s = SEATS.get(id);
  if (s) return s;
  const e = p.J.eye || _v.set(0, 1, -4);
  const x = e.x, y = e.y, z = e.z;
  s = new Vector3(0, y - 0.3, z + 3.4);
  const root = p.J.root;
  if (root) {
    const pos = root.position.clone(), q = root.quaternion.clone();
    root.position.set(0, 0, 0);
    root.quaternion.identity();
    root.updateMatrixWorld(true);
    ray.set(new Vector3(x, y + 6, z + 3.4), new Vector3(0, -1, 0));
    ray.far = 14;
    const meshes = [];
    root.traverseVisible((o) => { if (o.isMesh && !o.isSkinnedMesh) meshes.push(o); });
    let hits = [];
    try { hits = ray.intersectObjects(meshes, false); } catch { hits = []; }
    if (hits.length) s.y = y + 6 - hits[0].distance;
    root.position.copy(pos);
    root.quaternion.copy(q);
    root.updateMatrixWorld(true);
  }
  SEATS.set(id, s);
  return s;
}

// The seat's place in the world, into out.
function seatAt(p, out) {
  return out.copy(back(p)).applyQuaternion(p.q).add(p.pos);
}

// The living pilot reeling in to or riding jet p.
export function rider(p) {
  const P = L.P;
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    if (Q.alive && Q.host === p && (Q.ph === 'reel' || Q.ph === 'ride')) return Q;
  }
  return null;
}

// The body as a shootable thing while the player (or a squad friend) is out of a jet.
function bodyProp(P) {
  if (P.prop) return P.prop;
  const mine = !!P.me;
  P.prop = addProp({
    id: mine ? 'body' : 'body' + P.i, name: mine ? 'You' : P.name, foe: mine ? false : P.side, lock: false,
    r: mine ? 2.6 : 3, hp: 1e9, pos: P.pos, vel: P.vel, hard: false, mine: true,
    onHurt: mine ? (d, from) => { P.prop.hp = 1e9; shotAt(P, d, from); }
      : (d, from) => { P.prop.hp = 1e9; hurtBody(P, d, from); },
  });
  return P.prop;
}

function dropBody(P) {
  if (!P.prop) return;
  dropProp(P.prop);
  P.prop = null;
}

// Whatever a pilot was holding on to, let go of, without changing phase.
export function tidy(P) {
  if (!P) return;
  if (P.ph === 'reel' || P.ph === 'ride') { P.ph = 'fall'; P.t = 0; }
  P.host = null;
  P.fin = null;
  P.prying = 0;
  P.buck.on = false;
  P.cand = null;
  dropBody(P);
}

// ---- Reach and the grab ----

function grabbable(P, p) {
  if (p === L.dummy || !p.alive || p.gone || p.away) return false;
  if (p.wired > 0) return false;
  if (p === P.notNow && P.t < 2.5) return false;
  if (p === P.plane) return false;
  const on = p.rider;
  if (on && on.alive && on.host === p && (on.ph === 'reel' || on.ph === 'ride')) return false;
  const mine = !!P.me;
  if (!mine && p.doom) return false;
  const Q = p.pilot;
  if (P.ally && Q && Q.me) return false;
  if (mine && Q && Q.ally) return false;
  if (!human(P) && manned(p) && L.t < 40) return false;
  return true;
}

// The best jet in reach of pilot P, or null.
export function reach(P) {
  const mine = !!P.me;
  const R = mine ? REACH : L.t < 24 ? 330 : 270;
  const foot = P.ph === 'foot';
  let look = null;
  if (mine && S.cam && typeof S.cam.getWorldDirection === 'function') look = S.cam.getWorldDirection(_cam);
  const list = S.planes;
  let best = null, bs = Infinity;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!grabbable(P, p)) continue;
    const extra = p.pilot ? (p === P.eyes ? (mine ? 70 : 190) : 0) : mine ? 70 : 190;
    const most = foot && p.gs !== 'cold' ? R - 70 : R + extra;
    _v.subVectors(p.pos, P.pos);
    const d = _v.length();
    if (!(d <= most)) continue;
    let s = d - (p.pilot ? 0 : 110);
    if (mine && look) s *= 1.6 - (d > 1e-6 ? _v.dot(look) / d : 1);
    else if (!mine && p === P.eyes) s *= 0.3;
    if (s < bs) { bs = s; best = p; }
  }
  return best;
}

export function hook(P, p) {
  if (!P || !p) return;
  P.low = P.ph !== 'foot' && agl(P.pos) < 70;
  P.host = p;
  p.rider = P;
  P.ph = 'reel';
  P.t = 0;
  _v.subVectors(P.pos, p.pos);
  P.far = _v.length();
  _q.copy(p.q).invert();
  P.p0.copy(_v).applyQuaternion(_q);
  P.seat = back(p);
  P.chute = false;
  if (P.me) { sfx.snap(); sfx.whoosh(_w.set(0, 0, -5)); }
}

// Let go or thrown off a jet.
export function lose(P, why) {
  const p = P.host;
  P.ph = 'fall';
  P.t = 0;
  P.why = why;
  if (p) {
    P.vel.copy(p.vel).multiplyScalar(0.9);
    P.vel.y = clamp(0.4 * p.vel.y, -30, 40) + 20;
    P.yaw = heading(p.vel.x, p.vel.z);
    P.notNow = p;
  }
  P.spin = random() < 0.5 ? -1 : 1;
  P.host = null;
  P.fin = null;
  P.prying = 0;
  P.buck.on = false;
  P.grip = 1;
  P.chute = false;
  P.cool = P.me ? 0.4 : 2 + random() * 3;
}

// ---- The seat changes hands ----

function countWay(P, w) {
  const fresh = !P.ways.has(w);
  if (fresh) { nerve(P, 0.12); P.ways.add(w); }
  if (P.ways.size >= 4) {
    P.ways.clear();
    nerve(P, 1);
    say('Every way there is! I\'m crying!', PRI);
    news('All four ways: full nerve', true, GOLD);
    return;
  }
  news(DONE[w] + (fresh && P.ways.size > 1 ? '. ' + P.ways.size + ' of 4' : ''), true);
}

// The rider P takes jet p from its pilot, if any, in P's way.
export function take(P, p) {
  if (!P || !p || !P.alive || !p.alive) return;
  const w = clamp(Number.isInteger(P.style) ? P.style : 0, 0, 3);
  P.prying = 0;
  P.fin = null;
  if (p.J && p.J.canopy) p.J.canopy.visible = false;
  const O = p.pilot && p.pilot !== P && p.pilot.alive ? p.pilot : null;
  const cold = p.gs === 'cold';
  if (O) {
    out(O, 'thrown', p);
    if (w === 0) O.vel.addScaledVector(p.u, 60);
    else if (w === 1) O.vel.addScaledVector(p.u, -52);
    else if (w === 2) O.vel.addScaledVector(p.r, 34);
    O.hate = Math.min(1, (O.hate || 0) + 0.6);
    if (P.me) {
      if (!human(O)) talk(O, 'lost', PRI);
      nerve(P, 0.25);
      P.steals++;
      if (w > 0) say(WAY_LINES[w], PRI);
    } else if (O.me) {
      talk(P, 'mine', PRI);
      P.stole = true;
      say('He stole your jet!', PRI);
      news(P.name + ' stole your jet', true, HOT);
      S.shake = Math.max(S.shake, 1.2);
      sfx.hit();
    } else news(P.name + ' stole ' + O.name + '\'s jet');
    if (!P.me) P.steals++;
  }
  if (P.me) {
    hold(0.07);
    S.shake = Math.max(S.shake, 1);
    sfx.hit();
    rumble(1, 0.6, 180);
    if (O || cold) {
      const now = rec.t;
      const leap = L.leapt > 0 ? now - (S.time - L.leapt) : now - 1;
      const was = L.last && L.last !== p && L.last.alive && !L.last.gone ? L.last : p;
      emit('board', p, was, { leapt: leap, hooked: Number.isFinite(P.hookT) ? P.hookT : now - 1, own: false, gold: !!p.gold, giant: false });
    }
    if (p.gold) { nerve(P, 1); news('The golden jet: full nerve, and it cannot be scrapped', true, GOLD); }
    if (O) countWay(P, w);
    else if (!p.gold) news(cold ? 'Cold start' : 'Got one', true);
  }
  if (P.doll) giveBack(P);
  dropBody(P);
  sit(P, p);
  if (O && w === 3 && O.alive) {
    O.ph = 'ride';
    O.t = 0;
    O.host = p;
    p.rider = O;
    O.seat = back(p);
    O.grip = 0.55;
    O.prying = 0;
    O.buck.on = false;
    O.buckT = 9;
    O.style = 0;
    O.view = 0;
    seatAt(p, O.pos);
    force(O);
  }
}

// The player chooses how the pilot leaves, once the canopy is open.
export function finisher(P, dt) {
  const f = P.fin;
  f.t += dt / Math.max(0.05, L.ts);
  const sx = Number(pad.x) || 0, sy = Number(pad.y) || 0;
  if (pad.on && Math.abs(sx) < 0.3 && Math.abs(sy) < 0.3) f.free = true;
  const flick = pad.on && f.free;
  let w = -1;
  if (hit.ArrowUp || hit.KeyW || (flick && sy < -0.6)) w = 0;
  else if (hit.ArrowDown || hit.KeyS || (flick && sy > 0.6)) w = 1;
  else if (hit.ArrowLeft || hit.ArrowRight || hit.KeyA || hit.KeyD || (flick && Math.abs(sx) > 0.6)) w = 2;
  else if (hit.Space && f.t > 0.12) w = 3;
  else if (f.t >= 1.5) {
    w = 0;
    for (let i = 0; i < 3; i++) if (!P.ways.has(i)) { w = i; break; }
  }
  if (w < 0) return;
  P.style = w;
  take(P, P.host);
}

// ---- Death and wrecks ----

export function die(P, how, by = null, quiet = false) {
  if (!P || !P.alive) return;
  P.place = alive().length;
  P.alive = false;
  P.by = by || null;
  P.how = how;
  const p = P.plane;
  if (p) {
    if (p.alive) empty(p);
    else if (p.pilot === P) { p.pilot = null; p.human = false; }
  }
  P.plane = null;
  P.host = null;
  P.fin = null;
  P.ph = 'dead';
  dropBody(P);
  P.gone = 5;
  P.chute = false;
  P.hunt = 0;
  P.prey = null;
  if (P.me) {
    const all = L.P;
    for (let i = 0; i < all.length; i++) {
      const Q = all[i];
      if (!Q.ally) continue;
      Q.ally = false;
      if (Q.plane) Q.plane.foe = Q.side;
    }
  }
  const K = by && by !== P ? by : null;
  if (K && lead()) {
    K.kills++;
    if (human(K)) reward(K, 0.2 + 0.5 * (P.nerve || 0));
    if (K.me && !P.peer) remember(P.name, 0.5);
  }
  if (P.me || quiet) return;
  if (K) news((K.me ? 'You' : K.name) + ' finished ' + P.name, !!K.me);
  else if (how === 'storm') news(P.name + ' was lost in the storm');
  else if (how === 'snow') news(P.name + ' froze');
  else if (how === 'left') news(P.name + ' left the match');
  else news(P.name + ' is out');
}

// A jet destroyed by K with that kind: whoever sat in it gets out only when lucky.
export function wrecked(p, K, kind) {
  if (!p || p === L.dummy) return;
  const R = rider(p);
  if (R && here(R)) lose(R, 'blown');
  const P = p.pilot;
  p.pilot = null;
  p.human = false;
  if (!P || !P.alive) return;
  const Kp = pilotOf(K);
  const by = Kp && Kp !== P ? Kp : null;
  if (by && lead()) {
    P.hate = 1;
    if (human(by)) reward(by, 0.3);
    by.downs++;
  }
  if (P.bounty && by) {
    P.bounty = false;
    reward(by, 1);
    news(by.me ? 'Bounty claimed: full nerve' : by.name + ' claimed the bounty', !!by.me, GOLD);
  }
  if (P.me && link.on) link.wreck.set(p.no, { t: L.t, by: by ? by.i : -1, how: kind });
  if (!here(P)) {
    out(P, 'shot', p);
    if (by && by.me) news('You shot down ' + P.name, true);
    return;
  }
  let lucky;
  if (ending()) lucky = false;
  else if (P.me) lucky = kind !== 'crash' && kind !== 'avalanche';
  else if (p.wired > 0 || kind === 'avalanche') lucky = false;
  else lucky = random() < (kind === 'crash' ? 0.12 : 0.5);
  if (!lucky) {
    P.pos.copy(p.pos);
    P.vel.copy(p.vel);
    die(P, kind === 'crash' ? 'mountain' : 'jet', by);
    return;
  }
  P.hitBy = by;
  P.hitT = L.t;
  out(P, 'shot', p);
  if (by && by.me && !human(P)) talk(P, 'fall', PRI);
  if (P.me) {
    if (by) talk(by, 'kill', PRI);
    say('He\'s got no plane!', PRI);
    news((by ? by.name : 'Something') + ' shot you down', true, HOT);
  } else {
    news((by ? (by.me ? 'You' : by.name) : 'Something') + ' shot down ' + P.name, !!(by && by.me));
  }
}

// The player's body shot on foot or falling.
export function shotAt(P, d, K) {
  if (!P || !P.alive || P.ph === 'fly' || !(d > 0)) return;
  P.hp -= 1.5 * d;
  if (P.me) {
    S.shake = Math.max(S.shake, 1);
    S.dmgFx = Math.max(S.dmgFx, 0.9);
    sfx.hit();
    rumble(1, 0.6, 160);
  }
  if (P.hp <= 0) die(P, 'shot', pilotOf(K));
}

// Whoever hurt P within s seconds, or nobody.
const blame = (P, s) => (P.hitBy && L.t - P.hitT <= s ? P.hitBy : null);

// ---- The ride ----

// How hard a jet is thrown about, as grip lost a second.
const thrown = (p) => Math.min(1.5, Math.abs(p.w.x) * 0.16 + Math.max(0, p.g - 3.5) * 0.045);

// One step of riding jet p: the buck, the grip, the canopy.
export function ride(P, dt, pry, lean, hard) {
  const p = P.host;
  if (P.fin) { if (P.me) finisher(P, dt); return; }
  const O = p.pilot;
  const b = P.buck;
  if (!(L.still > 0)) P.buckT -= dt;
  if (!b.on && P.buckT <= 0 && O && !human(O)) {
    b.on = true;
    b.t = 0;
    b.d = random() < 0.5 ? -1 : 1;
    b.ok = !P.me && random() < (P.skill || 0);
    if (P.me) sfx.whoosh(_w.copy(p.r).multiplyScalar(12 * b.d));
  }
  if (b.on) {
    b.t += dt;
    const into = (P.me ? lean : b.ok ? b.d : 0) * b.d > 0.25;
    if (b.t > BUCK[0] && !into) P.grip -= 0.95 * dt;
    if (P.me && b.t > BUCK[0]) S.shake = Math.max(S.shake, into ? 0.25 : 0.7);
    if (b.t >= BUCK_END) {
      b.on = false;
      P.buckT = 0.35 + random() * (O ? 1.1 - 0.6 * (O.skill || 0) : 1);
    }
  } else if (P.buckT <= 0 && !O) P.buckT = random();
  if (O && human(O) && hard) P.grip -= thrown(p) * dt;
  if (O) P.grip -= 0.07 * dt;
  if (pry) {
    const s = !O ? 0.2 : !human(O) ? 1.05 : human(P) ? 2.3 : 3.1;
    P.prying += dt / s;
  } else P.prying = Math.max(0, P.prying - dt);
  if (P.grip <= 0) {
    if (P.me) { news('He threw you off', true); S.shake = Math.max(S.shake, 1); }
    if (O && O.me) { news('You threw ' + P.name + ' off', true); nerve(O, 0.2); hold(0.05); }
    lose(P, 'thrown');
    return;
  }
  if (P.prying >= 1 - 1e-9) {
    P.prying = 1;
    if (P.me && O) {
      P.fin = P.finRec;
      P.fin.t = 0;
      P.fin.free = false;
      b.on = false;
      S.shake = Math.max(S.shake, 0.5);
      sfx.snap();
    } else take(P, p);
  }
}

// A pilot hooked or riding: the cable, the seat, and what the hands do there.
function onJet(P, h, dt) {
  const p = P.host;
  if (!p || !p.alive || p.gone) {
    if (p) lose(P, 'blown'); else { P.ph = 'fall'; P.t = 0; P.host = null; }
    return;
  }
  if (P.ph === 'reel') {
    const dur = 0.32 + P.far / 780;
    const u = clamp(P.t / dur, 0, 1);
    const s = u * u * (3 - 2 * u);
    _v.copy(P.p0).applyQuaternion(p.q).add(p.pos);
    seatAt(p, _s);
    P.pos.lerpVectors(_v, _s, s);
    P.pos.y += Math.sin(Math.PI * u) * 0.06 * P.far;
    P.vel.copy(p.vel);
    if (u < 1) return;
    P.ph = 'ride';
    P.t = 0;
    P.grip = 1;
    P.prying = 0;
    P.buck.on = false;
    P.buckT = 0.55;
    P.style = Math.floor(random() * 3);
    P.view = Math.floor(random() * 4);
    P.chute = false;
    const O = p.pilot;
    if (P.me) {
      P.hookT = rec.t;
      S.shake = Math.max(S.shake, 0.9);
      hold(0.05);
      sfx.hit();
      rumble(1, 0.6, 140);
      nerve(P, 0.08);
      if (P.low) { news('Last second', true); nerve(P, 0.15); }
      if (O && !human(O)) talk(O, 'ride', PRI);
    }
    if (O && O.me) {
      say('Get off! Get him off!', PRI);
      news(P.name + ' is on your back', true, HOT);
      S.shake = Math.max(S.shake, 1);
      sfx.hit();
      rumble(1, 0.6, 250);
    }
    return;
  }
  seatAt(p, P.pos);
  P.vel.copy(p.vel);
  if (P.me) {
    if (hit.KeyF && p.pilot) {
      p.wired = 0.95;
      p.wiredBy = P;
      lose(P, 'jump');
      P.vel.addScaledVector(p.u, 26).addScaledVector(p.f, -60);
      sfx.ratchet();
      return;
    }
    if (hit.KeyV && P.t > 0.3) { lose(P, 'jump'); return; }
    ride(P, dt, !!key.Space || !p.pilot, h.x, !!(p.pilot && p.pilot.peer));
    return;
  }
  ride(P, dt, P.t > (manned(p) ? 0.7 : 0.5), 0, manned(p));
}

// The hand flare: one flare of its own kind, shot straight up, in the decoy list so
// that everyone (and every seeker) sees where the pilot is.
const HAND = Object.freeze({
  id: 'hand', decoy: Object.freeze({ as: 'flare', n: 1, gap: 0, life: 7, reach: 0, drag: 0.75, gravity: 9.81,
    odds: Object.freeze({ foe: 0, us: 0 }), throw: Object.freeze([0, 0, 0, 0]) }),
});
const HAND_AT = { pos: new Vector3(), vel: new Vector3(), r: new Vector3(1, 0, 0), u: new Vector3(0, 1, 0), f: new Vector3(0, 0, -1) };

function flare(P) {
  P.flares--;
  P.lit = 16;
  sfx.flare();
  HAND_AT.pos.copy(P.pos);
  HAND_AT.pos.y += 1.5;
  HAND_AT.vel.set(0, 0, 0);
  const n = S.flares.length;
  try { decoy(HAND, HAND_AT); } catch (err) { console.error('no hand flare:', err); }
  if (S.flares.length > n) {
    const d = S.flares[S.flares.length - 1];
    d.p.copy(HAND_AT.pos);
    d.v.set((random() * 2 - 1) * 3, 62, (random() * 2 - 1) * 3);
    d.life = 7;
  }
}

function grab(P, h, dt) {
  if (P.me) {
    P.cool -= dt;
    P.cand = reach(P);
    const c = P.cand;
    if ((hit.KeyV || hit.Space || hit.KeyJ) && c && P.cool <= 0) { hook(P, c); return; }
    if ((hit.KeyV || hit.Space) && !c) sfx.ratchet();
    if (P.ph === 'foot' && (hit.KeyF || hit.KeyE) && P.flares > 0 && !(P.lit > 0)) flare(P);
    return;
  }
  if (P.cool > 0) { P.cand = null; return; }
  const c = P.cand = reach(P);
  if (!c) return;
  const per = c.pilot ? (P.ph === 'foot' ? 0.3 : 0.42) * (P.jumpy || 1) * (c === P.eyes ? 12 : 1)
    * (L.ro && L.ro.ph === 'call' ? 2.5 : 1.4) : 1.6;
  if (random() < per * dt) hook(P, c);
}

// A pilot run by another machine: glide toward the reported place.
function remote(P, dt) {
  if (!P.alive || P.ph === 'fly') { dropBody(P); return; }
  P.t += dt;
  glide(P, dt);
  if (P.chute) P.chT += dt;
  if ((P.ph === 'ride' || P.ph === 'reel') && P.host && up(P.host)) seatAt(P.host, P.pos);
  if (P.peer) bodyProp(P);
}

// Every step of a match, for every pilot; then the bombs left behind.
export function step(dt) {
  const P = L.P;
  const stopped = L.still > 0;
  // Who is on which jet, noted once a step (a grab during the step notes it at once).
  const list = S.planes;
  for (let i = 0; i < list.length; i++) list[i].rider = null;
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    if (Q.alive && Q.host && (Q.ph === 'reel' || Q.ph === 'ride')) Q.host.rider = Q;
  }
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    if (stopped && Q !== L.freezer) continue;
    if (!Q.alive) {
      if (Q.gone > 0) { Q.gone -= dt; if (Q.gone <= 0 && Q.doll) giveBack(Q); }
      continue;
    }
    if (!here(Q)) { remote(Q, dt); continue; }
    if (Q.ph === 'fly' || Q.ph === 'missile') { if (Q.prop) dropBody(Q); continue; }
    Q.t += dt;
    const h = hands(Q, dt);
    if (fromEye(Q.pos) > L.zone.r) {
      Q.hp -= (Q.me ? 6.5 : 11) * dt;
      if (Q.me && S.dmgFx < 0.25) S.dmgFx = 0.25;
      if (Q.hp <= 0) { die(Q, 'storm', blame(Q, 60)); continue; }
    }
    if (Q.me) bodyProp(Q);
    if (Q.ph === 'fall' || Q.ph === 'foot') {
      if (Q.ph === 'fall') air(Q, h, dt);
      else {
        foot(Q, h, dt);
        if (Q.warm <= 0) { die(Q, 'snow', blame(Q, 90)); continue; }
      }
      nerve(Q, 0.012 * dt);
      grab(Q, h, dt);
    } else if (Q.ph === 'reel' || Q.ph === 'ride') onJet(Q, h, dt);
  }
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.lift > 0 && p.alive) {
      p.gearT = Math.max(0, p.gearT - p.lift * dt);
      if (p.gearT === 0) p.lift = 0;
    }
    if (!(p.wired > 1e-9) || stopped) continue;
    p.wired -= dt;
    // A fuse a rounding error above its spent mark would never go off.
    if (p.wired > 1e-9) continue;
    p.wired = 1e-9;
    if (!p.alive || !mineToRun(p)) continue;
    const W = p.wiredBy;
    let K = null;
    if (W) K = W.plane && W.plane.alive ? W.plane : W.me ? L.dummy : ghost(W);
    boom(p.pos, p.vel, 1.3);
    p.kill(K, 'blast');
    if (W && W.me) { news('Special delivery', true); nerve(W, 0.2); }
  }
}

// Re-centring: every body moves with the world.
export function shift(x, z) {
  const P = L.P;
  for (let i = 0; i < P.length; i++) { P[i].pos.x -= x; P[i].pos.z -= z; }
}

// The match is over: every figure and body prop freed.
export function clear() {
  const P = L.P;
  for (let i = 0; i < P.length; i++) dropBody(P[i]);
  clearFigures();
}

// The fields a pilot's body needs, on a new record (made once per match).
export function body(P) {
  P.p0 = new Vector3();
  P.buck = { on: false, t: 0, d: 1, ok: false };
  P.finRec = { t: 0, free: false };
  P.fin = null;
  P.ways = new Set();
  P.host = null; P.notNow = null; P.eyes = null; P.cand = null; P.prop = null; P.doll = null; P.seat = null;
  P.far = 0; P.low = false; P.grip = 1; P.prying = 0; P.buckT = 0; P.style = 0; P.view = 0;
  P.chute = false; P.chT = 0; P.chO = 0; P.spin = 0; P.lean = 0; P.sp = 0; P.stepped = 0;
  P.lit = 0; P.gone = 0; P.hookT = NaN; P.stole = false; P.on = null;
  P.place = 0; P.by = null; P.how = ''; P.downs = 0; P.hitBy = null; P.hitT = -1e9;
  return P;
}

