// Pilots leaving their jets: bail-outs waiting for the handle, and the jumpers under
// their canopies or standing in the snow until they are out of sight. `jumpStep` runs
// every step: it allocates nothing unless a pilot leaves his jet.
import { S } from '../core/state.js';
import { call } from '../audio/comms.js';
import { groundH } from '../render/world.js';
import { Jumper } from '../film/cast.js';

// Pending bail-outs { p, t seconds until the handle } and jumpers { j, ally, name, p,
// since seconds since landing, down }. Both lists are bounded: a sky full of wrecks
// never makes a crowd of parachutes.
export const bails = [];
export const jumpers = [];
export const MOST_BAILS = 16;
export const MOST_JUMPERS = 12;
const CROWD = 5;                 // bail-outs wait while this many hang in the air

export const DOWN = "I'm down. I'm okay.";
const NONE = Object.freeze({});
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// A bail-out of plane p in t seconds; false when the list is full.
export function bail(p, t) {
  if (!p || bails.length >= MOST_BAILS) return false;
  bails.push({ p, t: fin(t) ? t : 1 });
  return true;
}

function airborne() {
  let n = 0;
  for (let i = 0; i < jumpers.length; i++) if (!jumpers[i].down) n++;
  return n;
}

// The pilot leaves plane p, unless it has gone in, is no longer in the world or is
// too low for a parachute.
function leave(p) {
  if (!p || p.gone || !p.pos || S.planes.indexOf(p) < 0) return null;
  if (!(p.pos.y - groundH(p.pos.x, p.pos.z) >= 40)) return null;
  if (jumpers.length >= MOST_JUMPERS) drop(0);
  const j = new Jumper(p.pos, p.vel, p.u, !!p.foe);
  if (p.J && p.J.pilot) p.J.pilot.visible = false;
  const e = { j, ally: !p.foe, name: p.name || '', p, since: 0, down: false };
  jumpers.push(e);
  return e;
}

function drop(i) {
  const e = jumpers[i];
  jumpers.splice(i, 1);
  try { e.j.dispose(); } catch (err) { console.error(err); }
}

// Where distances to the jumpers are measured: the camera, else the player's jet.
function eye() {
  if (S.cam && S.cam.position) return S.cam.position;
  return S.me ? S.me.pos : null;
}

export function jumpStep(dt) {
  // Due bail-outs wait while the sky is crowded; the rest keep their place.
  let k = 0;
  for (let i = 0; i < bails.length; i++) {
    const b = bails[i];
    b.t -= dt;
    if (b.t > 0 || airborne() >= CROWD) { bails[k++] = b; continue; }
    leave(b.p);
  }
  bails.length = k;
  const c = eye();
  const me = S.me;
  for (let i = jumpers.length - 1; i >= 0; i--) {
    const e = jumpers[i];
    const j = e.j;
    j.update(dt, S.parts);
    if (!e.down && (j.down || j.pos.y - groundH(j.pos.x, j.pos.z) < 0.4)) {
      j.land();
      e.down = true;
      e.since = 0;
      if (e.ally && me && me.pos.distanceToSquared(j.pos) < 9000 * 9000) call(e.name || 'Skarvel Two', DOWN, NONE);
    } else if (e.down) e.since += dt;
    const d2 = c ? c.distanceToSquared(j.pos) : 0;
    if (e.down ? e.since > 60 || d2 > 5000 * 5000 : d2 > 14000 * 14000) drop(i);
  }
}

// Hidden while a replay plays: the film has its own people.
export function jumpFrame() {
  const show = S.mode !== 'replay';
  for (let i = 0; i < jumpers.length; i++) {
    const g = jumpers[i].j.g;
    if (g) g.visible = show;
  }
}

export function jumpShift(x, z) {
  for (let i = 0; i < jumpers.length; i++) {
    const j = jumpers[i].j;
    j.pos.x -= x;
    j.pos.z -= z;
    if (j.g) { j.g.position.x -= x; j.g.position.z -= z; }
  }
}

export function jumpReset() {
  bails.length = 0;
  for (let i = jumpers.length - 1; i >= 0; i--) drop(i);
}
