// The only ways into and out of a Last Seat jet: make an empty one, sit a pilot in
// one, empty one, throw a pilot out, and trade two jets in mid-air.
import { S, camQ } from '../core/state.js';
import { clamp, random, Y, X, q1 } from '../core/math.js';
import { Plane } from '../sim/plane.js';
import { AIRCRAFT } from '../aircraft/index.js';
import { SKINS } from '../skins/index.js';
import { V } from '../render/clouds.js';
import { airframe } from '../audio/audio.js';
import { L } from './game.js';
import { link, own, force } from './link.js';
import { thaw } from './still.js';

export const KINDS = Object.freeze(AIRCRAFT.map((d) => d.id));

let next = 0;
export function recount() { next = 0; }

const SNOW = Object.freeze({ life: 3, s0: 2, s1: 16, a: 0.7, alb: 0.95, drag: 1.6 });
const KICK = Object.freeze({ shot: 34, thrown: 20 });

function figure(p, on) {
  if (p.J && p.J.pilot) p.J.pilot.visible = on;
}

// Heading of a direction: the compass angle whose direction is (sin h, −cos h).
const headingOf = (x, z) => Math.atan2(x, -z);

// A new empty jet of that kind, numbered and flying nobody's side.
export function make(kind, scheme) {
  let skin = typeof scheme === 'string' && scheme ? scheme : '';
  if (!skin) skin = random() < 0.45 ? SKINS[Math.floor(random() * SKINS.length)].id : random() < 0.5 ? 'foe' : 'grey';
  const p = new Plane(true, skin, kind);
  p.no = next++;
  p.id = link.on ? 'j' + p.no : S.pid++;
  p.foe = 900 + p.no;
  p.quiet = true;
  p.name = 'Empty seat';
  p.label = 'Empty seat';
  p.pilot = null;
  p.rider = null;
  p.human = false;
  p.wired = 0;
  p.wiredBy = null;
  p.gold = false;
  p.doom = false;
  figure(p, false);
  S.planes.push(p);
  return p;
}

export function empty(p) {
  if (!p) return;
  const was = p.pilot;
  p.pilot = null;
  p.human = false;
  p.foe = 900 + (Number.isInteger(p.no) ? p.no : 0);
  p.name = 'Empty seat';
  p.label = 'Empty seat';
  p.gun = false;
  if (p.ai) { p.ai.tgt = null; p.ai.tt = 0; }
  figure(p, false);
  if (was && was.plane === p) was.plane = null;
  own(p);
}

// A cold jet leaves the snow in one go: up, nose high, fast, burner lit.
function launchCold(p) {
  p.gs = '';
  const h = headingOf(p.f.x, p.f.z);
  p.pos.y += 5;
  p.q.setFromAxisAngle(Y, -h).multiply(q1.setFromAxisAngle(X, 0.42));
  p.axes();
  p.sp = 165;
  p.vel.copy(p.f).multiplyScalar(165);
  p.gearT = 1;
  p.lift = 0.6;
  p.burn = 1;
  const parts = S.parts;
  if (parts) {
    for (let i = 0; i < 40; i++) {
      parts.add(p.pos.x + (random() * 2 - 1) * 4.5, p.pos.y - 3, p.pos.z + (random() * 2 - 1) * 4.5,
        (random() * 2 - 1) * 23, 6 + random() * 16, (random() * 2 - 1) * 23, SNOW);
    }
  }
}

export function sit(P, p) {
  if (!P || !p) return;
  thaw(p);
  if (P.plane && P.plane !== p) empty(P.plane);
  if (p.pilot && p.pilot !== P && p.pilot.plane === p) p.pilot.plane = null;
  P.plane = p;
  P.ph = 'fly';
  P.t = 0;
  P.host = null;
  // A cockpit is warm: the cold counts again from full on the next landing.
  P.warm = 1;
  p.pilot = P;
  const mine = !!P.me;
  p.foe = mine || P.ally ? false : P.side;
  p.name = mine ? 'You' : P.name;
  p.label = mine ? '' : P.name;
  p.skill = P.skill;
  p.human = mine;
  p.quiet = true;
  p.gun = false;
  p.away = false;
  if (p.ai) { p.ai.tgt = null; p.ai.tt = 0; }
  own(p);
  figure(p, true);
  if (p.gs === 'cold') launchCold(p);
  if (!mine) return;
  S.me = p;
  S.focus = p;
  p.limp = 0;
  S.target = null;
  S.lockT = 0;
  S.sx = 0;
  S.sy = 0;
  if (L.dummy) L.dummy.away = true;
  airframe.voice(p.craft.sound);
  // Look over the new jet's shoulder, not the old one's.
  if (p !== L.last && S.cam && S.cam.quaternion) camQ.copy(S.cam.quaternion);
  L.last = p;
}

export function out(P, why = 'jump', p = P && P.plane) {
  if (!P) return;
  if (p) {
    const u = p.u.y < 0 ? Y : p.u;
    P.pos.copy(p.pos).addScaledVector(u, 3);
    P.vel.copy(p.vel).multiplyScalar(0.97);
    P.vel.y = clamp(0.6 * p.vel.y, -60, 60) + (KICK[why] || 24);
    P.spin = (random() < 0.5 ? -1 : 1) * (0.6 + random() * 0.8);
    P.yaw = headingOf(p.vel.x, p.vel.z);
    P.notNow = p;
  }
  P.ph = 'fall';
  P.t = 0;
  P.why = why;
  P.host = null;
  P.grip = 1;
  P.chute = false;
  P.cool = P.me ? 0.45 : 1.2 + random() * 2.5;
  if (p) {
    if (p.alive) empty(p);
    else if (p.pilot === P) p.pilot = null;
  }
  P.plane = null;
  if (!P.me) return;
  const d = L.dummy;
  if (d) {
    d.pos.copy(P.pos);
    if (p) { d.q.copy(p.q); d.axes(); d.sp = p.sp; }
    d.vel.copy(P.vel);
    d.hp = 100;
    d.alive = true;
    d.away = true;
    S.me = d;
    S.focus = d;
  }
  S.target = null;
  L.leapt = S.time;
}

// Two pilots trade jets in mid-air.
export function swap(A, B) {
  if (!A || !B || A === B) return;
  const a = A.plane, b = B.plane;
  if (!a || !b) return;
  A.plane = null;
  B.plane = null;
  a.pilot = null;
  b.pilot = null;
  sit(A, b);
  sit(B, a);
  force(A);
  force(B);
  if (A.me || B.me) V.uReset.value = 1;
}
