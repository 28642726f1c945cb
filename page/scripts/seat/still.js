// Stopped time: one pilot moves, every other plane stands where it is. A held plane
// keeps its velocity aside in a field of its own (made once per plane) and is marked
// `held`, which the world's step skips; thawing gives the velocity back. Only planes
// held here are thawed here, so a plane somebody else holds stays held.
import { Vector3 } from 'three';
import { S, net } from '../core/state.js';
import { L } from './game.js';
import { link } from './link.js';

// Seconds of stopped time alone, and in a squad (where it stops everybody's game).
export const LONG = 5;
export const LONG_SQUAD = 3.5;

// The planes held now, in the order they were held.
const HELD = [];
let tick = 0;

const squad = () => !!(net.on || link.on);

// Pilot P stops time; true when it did. While time already stands still nothing
// changes, so nobody can hold a match still by stopping it over and over.
export function freeze(P) {
  if (!P || L.still > 0) return false;
  L.still = squad() ? LONG_SQUAD : LONG;
  L.freezer = P;
  S.still = true;
  // At once: the world's step moves the planes before the match's step comes round.
  tick++;
  holdAll();
  return true;
}

function hold(p) {
  if (!p.stilled) {
    if (!p.heldV) p.heldV = new Vector3();
    p.heldV.copy(p.vel);
    p.stilled = true;
    p.held = true;
    HELD.push(p);
  }
  p.vel.set(0, 0, 0);
  p.gun = false;
  if (p.ai) p.ai.gun = 0;
  p.stillT = tick;
}

// A held plane gets its velocity back and flies on.
export function thaw(p) {
  if (!p || !p.stilled) return;
  p.stilled = false;
  p.held = false;
  if (p.heldV) p.vel.copy(p.heldV);
  const i = HELD.indexOf(p);
  if (i >= 0) HELD.splice(i, 1);
}

// Every step of a match: the clock, and who is held.
export function step(dt) {
  tick++;
  if (L.still > 0) L.still = Math.max(0, L.still - (dt > 0 ? dt : 0));
  if (!(L.still > 0)) {
    // Only the end of stopped time lets time run: a world held still by somebody
    // else's hand (a test, a console) is left as it is.
    if (L.freezer || HELD.length) clear();
    return;
  }
  S.still = true;
  holdAll();
}

function holdAll() {
  const F = L.freezer;
  const mine = F && F.alive && F.ph === 'fly' ? F.plane : null;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === mine || p === L.dummy || p.gone) continue;
    hold(p);
  }
  // Held planes not held this step (the freezer sat in one, it went, it left the list).
  for (let i = HELD.length - 1; i >= 0; i--) {
    const p = HELD[i];
    if (p.stillT !== tick) thaw(p);
  }
}

// Time runs again: every plane still held gets its velocity back.
export function clear() {
  L.still = 0;
  L.freezer = null;
  S.still = false;
  while (HELD.length) thaw(HELD[HELD.length - 1]);
}

// How many planes stopped time holds (the tests and the console read it).
export const heldCount = () => HELD.length;
