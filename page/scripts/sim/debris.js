// The list of falling pieces: torn-off parts and burning bits. Its own module so the
// damage path can add pieces without importing the projectile step.
import { S } from '../core/state.js';

export const MAX_DEBRIS = 240;

// A falling piece, added by the damage path; the list is capped, oldest first.
export function addDebris(d) {
  S.debris.push(d);
  while (S.debris.length > MAX_DEBRIS) endDebris(S.debris.shift());
  return d;
}

// A part leaves the scene with its piece.
export function endDebris(d) {
  if (d && d.big && d.o && d.o.parent) d.o.parent.remove(d.o);
}
