// Defend the base: four attacks on the first base. Its ten buildings are shared
// props; lose more than half of them and it is over. The lead sends the attacks and
// shares the attack number.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { random } from '../core/math.js';
import { auth, boom } from '../sim/plane.js';
import { smoke } from '../sim/weapons.js';
import { addProp, dropProp } from '../sim/props.js';
import { BASES, BLD, HB, world } from '../world/base.js';
import { call } from '../audio/comms.js';
import { humans, foesAlive, fallen, closing, finish, squad, wingmenBack } from './common.js';
import { PRI, ownJets, Line, topLine, mark } from './mission-kit.js';

// Attacks to hold out against.
export const ROUNDS = 4;
const HP = Object.freeze([330, 240, 170]);
const FIRST = 9, NEXT = 16;
const HITS_GAP = 22, SMOKE_RATE = 9;

const OPEN = "Skarvel flight, Overlord.|They're going for the base. Everybody up.";
const HITS = 'The base is taking hits!', GONE = "We've lost the base.", SECURE = 'Base is secure.';
const INBOUND = "New group inbound.|Fight's on.";

// The buildings { prop, i (its place among the base's buildings), puff, mark, line };
// the attack number; when the last "taking hits" was said.
const list = [];
const D = { attack: 0, hitT: -Infinity };
const THROW = Object.freeze(new Vector3(0, 16, 0));

export function standing() {
  let n = 0;
  for (let i = 0; i < list.length; i++) if (list[i].prop.alive) n++;
  return n;
}

function hurt() {
  if (S.time - D.hitT < HITS_GAP) return;
  D.hitT = S.time;
  call('Overlord', HITS, PRI);
}

function fell(k) {
  boom(k.prop.pos, THROW, 1.7);
  if (S.base && typeof S.base.wreck === 'function') S.base.wreck(k.i, true);
}

export function start() {
  S.tipT = 9;
  D.attack = 0;
  D.hitT = -Infinity;
  S.wave = 0;
  S.lull = FIRST;
  const b = BASES[0], me = S.me;
  const ref = me ? me.pos : b;
  const hp = HP[S.diff] !== undefined ? HP[S.diff] : HP[1];
  for (let i = 0; i < BLD.length; i++) {
    const B = BLD[i];
    if (B.kind === 'truck' || B.kind === 'truck2') continue;
    const k = { prop: null, i, puff: 0, mark: mark(), line: new Line((n) => n + '%') };
    k.prop = addProp({
      id: 'b' + list.length, name: B.kind, sync: true, foe: false, lock: false, r: 0.85 * Math.max(B.l, B.w), hp,
      pos: world(b, B.a, B.r, HB + 0.55 * B.h, ref, new Vector3()), onHurt: hurt, onDead() { fell(k); },
    });
    list.push(k);
  }
  // Every jet of this page on the approach, in line.
  for (const [jet, i] of ownJets()) {
    const at = world(b, -(2600 + 70 * i), 60 * i - 60, HB + 620, ref, { x: 0, y: 0, z: 0 });
    jet.place(at.x, at.y, at.z, b.h, 230);
  }
  call('Overlord', OPEN, PRI);
}

function attack() {
  const b = BASES[0];
  D.attack++;
  S.wave = D.attack;
  S.lull = NEXT;
  const n = Math.min(6, 1 + D.attack + (humans() > 2 ? 1 : 0));
  const at = world(b, 0, 100, HB + 900, S.me ? S.me.pos : b, { x: 0, y: 0, z: 0 });
  const l = squad(n, { at, dist: 7000, alt: HB + 1300 });
  for (let i = 0; i < l.length; i++) if (i % 3 !== 2) l[i].ai.duty = 'base';
  if (D.attack >= 2) {
    wingmenBack();
    call('Overlord', INBOUND, PRI);
  }
}

export function run(dt) {
  fallen(dt);
  for (let i = 0; i < list.length; i++) {
    const k = list[i];
    if (k.prop.alive) continue;
    k.puff += SMOKE_RATE * dt;
    while (k.puff >= 1) {
      k.puff--;
      smoke(k.prop.pos.x, k.prop.pos.y, k.prop.pos.z, null);
    }
  }
  if (closing(dt)) return;
  if (!list.length) return;
  if (standing() * 2 < list.length) {
    call('Overlord', GONE, PRI);
    finish(false, 'The base is gone', 'You held out for ' + D.attack + ' of ' + ROUNDS + ' attacks.');
    return;
  }
  if (!auth() || foesAlive() > 0) return;
  S.lull -= dt;
  if (S.lull > 0) return;
  if (D.attack >= ROUNDS) {
    call('Overlord', SECURE, PRI);
    finish(true, 'Base secure', standing() + ' of ' + list.length + ' buildings still standing.');
  } else attack();
}

// An enemy sent for the buildings goes for one still standing, picked again when it falls.
export function target(p) {
  if (!p || !p.foe || !p.ai || p.ai.duty !== 'base') return undefined;
  const was = p.ai.prey;
  if (was && was.alive) return was;
  const n = standing();
  if (n === 0) { p.ai.prey = null; return undefined; }
  let k = Math.floor(random() * n);
  for (let i = 0; i < list.length; i++) {
    if (!list[i].prop.alive) continue;
    if (k-- === 0) { p.ai.prey = list[i].prop; break; }
  }
  return p.ai.prey;
}

const STATE = [0];
export function state() {
  STATE[0] = D.attack;
  return STATE;
}

// The lead's attack number: a whole number of attacks, else nothing.
export function hear(m) {
  if (!Array.isArray(m)) return;
  const v = m[0];
  if (!Number.isInteger(v) || v < 0 || v > ROUNDS) return;
  D.attack = v;
  S.wave = v;
}

const BASE = new Line((k, a) => 'BASE ' + k + '%   ATTACK ' + a + ' OF ' + ROUNDS);

export function hud(h) {
  if (!list.length || !h) return;
  const k = Math.round((standing() / list.length) * 100);
  topLine(h, 0, BASE.of(k, Math.max(1, D.attack), k < 70 ? 'red' : 'blue'));
  if (!Array.isArray(h.marks)) return;
  for (let i = 0; i < list.length; i++) {
    const b = list[i], p = b.prop;
    if (!p.alive || !(p.hp < p.max)) continue;
    b.mark.p = p.pos;
    b.mark.n = b.line.of(Math.round((p.hp / p.max) * 100), 0, '')[0];
    b.mark.c = 'red';
    h.marks.push(b.mark);
  }
}

export function reset() {
  for (const k of list) dropProp(k.prop);
  list.length = 0;
  D.attack = 0;
  if (S.base && typeof S.base.wreck === 'function') S.base.wreck(-1);
}

// For tests: the buildings and the attack.
export const base = { list, D };

export default {
  id: 'defend',
  name: 'Defend the base',
  short: 'Hold the airfield',
  blurb: 'Four attacks are coming for your own airfield. Save at least half of it.',
  ROUNDS,
  start,
  run,
  hud,
  target,
  state,
  hear,
  reset,
};

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Overlord', pack: 'missions', words: [OPEN, HITS, GONE, SECURE, INBOUND] },
]);
