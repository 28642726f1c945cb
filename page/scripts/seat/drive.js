// How Last Seat jets fly before anybody fights in them: empty jets sent to a stranded
// human, drifting to stranded rivals or circling in the storm's eye where somebody on
// foot might catch one, and rivals resting, running for another seat, heading home
// from the wall, diving back to the mountains or strafing a pilot on foot. Anything
// else is the ordinary computer pilot's. Runs for every jet every step: scratch
// vectors live at module level and nothing is allocated.
import { Vector3, Quaternion } from 'three';
import { S } from '../core/state.js';
import { clamp, random, rnd } from '../core/math.js';
import { up } from '../sim/plane.js';
import { avoid } from '../sim/player.js';
import { shootFrom } from '../sim/weapons.js';
import { other } from '../arms/warhead.js';
import { groundH } from '../render/world.js';
import { sfx } from '../audio/audio.js';
import { L, flying, fromEye, eye } from './game.js';
import { lead } from './link.js';
import { rival } from './chase.js';

// The frame loop's longest step, s: rounds owed never exceed what it would fire.
const LONGEST = 0.05;
const RATE = 20;
const OWED = RATE * LONGEST;

const _dir = new Vector3();
const _aim = new Vector3();
const _v = new Vector3();
const _q = new Quaternion();
const _e = { x: 0, y: 0, z: 0 };

const human = (P) => !!P && (P.me || !!P.peer);
const onFoot = (P) => P.ph === 'foot';
const adrift = (P) => P.ph === 'fall' || P.ph === 'foot';

function cold(p) {
  p.gun = false;
  if (p.ai) p.ai.gun = 0;
}

// out = the level direction of the nose (or −z).
function nose(p, out) {
  const l = Math.sqrt(p.f.x * p.f.x + p.f.z * p.f.z);
  if (l > 1e-6) out.set(p.f.x / l, 0, p.f.z / l); else out.set(0, 0, -1);
  return out;
}

// Adds k of the level right of p's nose to out.
function right(p, out, k) {
  const l = Math.sqrt(p.f.x * p.f.x + p.f.z * p.f.z);
  if (!(l > 1e-6)) return out;
  out.x -= (p.f.z / l) * k;
  out.z += (p.f.x / l) * k;
  return out;
}

// Adds k of the level direction to the eye's nearest copy; returns the distance.
function towardEye(p, out, k) {
  eye(p.pos, _e);
  const dx = _e.x - p.pos.x, dz = _e.z - p.pos.z;
  const d = Math.sqrt(dx * dx + dz * dz);
  if (d > 1) { out.x += (dx / d) * k; out.z += (dz / d) * k; }
  return d;
}

const flat = (a, b) => Math.sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));

// ---- Empty jets ----

// The human this jet was sent to, if any.
function guestOf(p) {
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (P[i].guest === p && P[i].alive && human(P[i])) return P[i];
  return null;
}

// Over the stranded human once; false when the errand is over.
function errand(H, p, dt) {
  const hd = flat(H.pos, p.pos);
  if (!adrift(H) || hd <= 130) {
    H.guest = null;
    return false;
  }
  // On an errand it is after nobody else.
  p.goal = null;
  const foot = onFoot(H);
  _aim.copy(H.pos);
  _aim.y += foot ? (hd > 1600 ? 260 : 105) : -40;
  _dir.subVectors(_aim, p.pos);
  p.tvo = foot ? 150 : 240;
  avoid(p, _dir, hd > 700 ? 95 : 45);
  p.steer(dt, _dir, 0.5, false, false, 2.6);
  return true;
}

// The nearest stranded rival within 6000 m that no other empty jet is after.
function stranded(p) {
  const P = L.P, list = S.planes;
  let best = null, bd = 6000 * 6000;
  for (let i = 0; i < P.length; i++) {
    const R = P[i];
    if (!R.alive || human(R) || !adrift(R)) continue;
    const d = R.pos.distanceToSquared(p.pos);
    if (!(d < bd)) continue;
    let taken = false;
    for (let j = 0; j < list.length && !taken; j++) {
      const q = list[j];
      taken = q !== p && q.goal === R && up(q) && !q.pilot;
    }
    if (!taken) { bd = d; best = R; }
  }
  return best;
}

// Toward a stranded rival: rivals are quick, so a human must be quicker.
function drift(p, dt) {
  if (L.t < 20 || p.gold || p.doom) { p.goal = null; return false; }
  const G0 = p.goal;
  if (G0 && (!G0.alive || flying(G0))) p.goal = null;
  if (!(typeof p.look === 'number' && p.look === p.look)) p.look = random() * 2;
  p.look -= dt;
  if (p.look <= 0) {
    p.look = 2.5;
    p.goal = stranded(p);
  }
  const G = p.goal;
  if (!G || !adrift(G)) return false;
  _aim.copy(G.pos);
  if (onFoot(G)) _aim.y += 110;
  _dir.subVectors(_aim, p.pos);
  const d = _dir.length();
  if (d < 120 && p.look > 0.4) p.look = 0.4;
  if (d > 1e-6) _dir.multiplyScalar(1 / d); else nose(p, _dir);
  const burn = _dir.y > 0.25;
  p.tvo = 215;
  avoid(p, _dir, 80);
  p.steer(dt, _dir, 0.5, burn, false, 2.6);
  return true;
}

// A lazy circle inside the eye, high at first, later low over the ridges.
function circle(p, dt) {
  const t = L.t, early = t < 24;
  nose(p, _dir);
  eye(p.pos, _e);
  const d = flat(_e, p.pos);
  towardEye(p, _dir, early ? 0 : d <= 0.6 * L.zone.r ? 0.12 : 1.3);
  let climb;
  if (early) climb = clamp((3750 - p.pos.y) / 900, -0.12, 0.35);
  else {
    right(p, _dir, 0.1);
    let top = -Infinity;
    for (let k = 0; k < 4; k++) {
      const s = 1.5 * k;
      const h = groundH(p.pos.x + p.vel.x * s, p.pos.z + p.vel.z * s);
      if (h > top) top = h;
    }
    climb = clamp((top + 150 - p.pos.y) / 420, -0.32, 0.6);
  }
  _dir.y = climb;
  p.tvo = t < 22 ? 118 : 150;
  avoid(p, _dir, early ? 240 : 95);
  p.steer(dt, _dir, 0.42, climb > 0.3, false, 1.8);
}

function empty(p, dt) {
  cold(p);
  const H = guestOf(p);
  if (H && errand(H, p, dt)) return;
  if (drift(p, dt)) return;
  circle(p, dt);
}

// ---- Rivals before they fight ----

// The best jet for a condemned rival to jump to.
function wanted(p) {
  const list = S.planes;
  let best = null, bs = Infinity;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (q === p || q === L.dummy || !up(q) || q.doom || !other(q, p)) continue;
    const s = q.pos.distanceTo(p.pos) * (q.pilot ? 1 : 0.7) * (human(q.pilot) ? 0.85 : 1);
    if (s < bs) { bs = s; best = q; }
  }
  return best;
}

function gunSound(p) {
  const c = S.cam;
  if (!c || !c.position || !c.quaternion) return;
  _v.subVectors(p.pos, c.position).applyQuaternion(_q.copy(c.quaternion).invert());
  sfx.foeGun(_v);
}

// One round at where the prey was half a second ago, sprayed across his path: a man
// who keeps moving sideways leaves the burst behind him.
function round(p, Q) {
  const dx = Q.pos.x - p.pos.x, dz = Q.pos.z - p.pos.z;
  const l = Math.sqrt(dx * dx + dz * dz) || 1;
  const off = rnd(16 + rnd(9));
  _aim.copy(Q.pos).addScaledVector(Q.vel, -0.5);
  _aim.x += (-dz / l) * off;
  _aim.z += (dx / l) * off;
  _v.copy(p.pos).addScaledVector(p.f, 6);
  _aim.sub(_v);
  shootFrom(_v, _aim, p, 26, 0.002);
}

// Runs in at a pilot on foot, guns walking toward him, then away over the top.
function strafe(P, p, Q, dt) {
  const hd = flat(Q.pos, p.pos);
  if (hd < 420) P.run = 'away';
  else if (hd > 2300 || P.run !== 'away') P.run = 'in';
  if (P.run === 'away') {
    P.acc = 0;
    cold(p);
    nose(p, _dir);
    if (hd > 1500) right(p, _dir, 1.2);
    const want = groundH(p.pos.x, p.pos.z) + (hd < 900 ? 95 : 420);
    _dir.y = clamp((want - p.pos.y) / 420, -0.5, 0.7);
    avoid(p, _dir, 60);
    p.steer(dt, _dir, 0.5, p.sp < 200, false);
    return;
  }
  const far = hd > 1500;
  _aim.copy(Q.pos);
  _aim.y += far ? 300 : 5;
  _v.subVectors(Q.pos, p.pos);
  const d = _v.length();
  const on = d < 1300 && d > 1e-6 && _v.dot(p.f) / d > 0.985;
  _dir.subVectors(_aim, p.pos);
  // Near the prey the clearance is only what keeps the run out of the snow.
  avoid(p, _dir, far ? 120 : 30);
  p.steer(dt, _dir, 0.5, false, !far);
  if (!on) { cold(p); return; }
  P.acc = Math.min((P.acc > 0 ? P.acc : 0) + RATE * dt, OWED);
  while (P.acc >= 1) {
    P.acc -= 1;
    round(p, Q);
  }
  if (random() < 9 * dt) gunSound(p);
}

function rivalJet(P, p, dt) {
  const ph = L.ro ? L.ro.ph : '';
  // 1. The breather and the final's introduction: to the eye, guns cold.
  if (ph === 'rest' || ph === 'intro') {
    cold(p);
    _dir.set(0, 0, 0);
    if (towardEye(p, _dir, 1) <= 1) nose(p, _dir);
    if (ph === 'rest') right(p, _dir, 0.8);
    _dir.y = 0;
    avoid(p, _dir, 260);
    p.steer(dt, _dir, 0.45, false, false);
    return true;
  }
  // 2. Last call in a condemned jet: after a seat that will last.
  if (ph === 'call' && p.doom) {
    const q = P.want = wanted(p);
    if (q) {
      cold(p);
      const d = q.pos.distanceTo(p.pos);
      _aim.copy(q.pos).addScaledVector(q.vel, Math.min(2.2, d / 420));
      _aim.y += 25;
      _dir.subVectors(_aim, p.pos);
      avoid(p, _dir, 110);
      p.steer(dt, _dir, 0.65, d > 260, d < 900);
      return true;
    }
  }
  // 3. Heading home from the wall. A small eye keeps room to fight in its middle:
  // else, once under 1300 m, a rival who turned for home would never turn back.
  const r = L.zone.r, out = fromEye(p.pos);
  if (out > Math.max(r - 500, 0.6 * r) || (P.home && out > Math.max(r - 1300, 0.35 * r))) {
    P.home = true;
    cold(p);
    _dir.set(0, 0, 0);
    if (towardEye(p, _dir, 1) <= 1) nose(p, _dir);
    _dir.y = 100 / Math.max(1, out);
    avoid(p, _dir, 230);
    p.steer(dt, _dir, 0.5, true, false);
    return true;
  }
  P.home = false;
  // 4. Too high: it is warmer, and more dangerous, down among the mountains.
  if (p.pos.y > 3500 && L.t > 30) {
    cold(p);
    nose(p, _dir);
    _dir.y = -0.45;
    avoid(p, _dir, 260);
    p.steer(dt, _dir, 0.5, false, false);
    return true;
  }
  // 5. Hunting a pilot on foot.
  if (P.hunt > 0) {
    const Q = P.prey || L.me;
    if (Q && Q.alive && onFoot(Q) && !P.ally) { strafe(P, p, Q, dt); return true; }
    P.hunt = 0;
    P.prey = null;
    P.acc = 0;
  }
  // 6. The ordinary computer pilot fights.
  return undefined;
}

// true when it flew jet p; undefined leaves it to the ordinary computer pilot.
export function drive(p, dt) {
  if (!p || !L.on || !lead() || !p.alive || p.gs || !(dt > 0)) return undefined;
  const P = p.pilot;
  if (!P) { empty(p, dt); return true; }
  p.goal = null;
  if (!rival(P)) return undefined;
  return rivalJet(P, p, dt);
}

