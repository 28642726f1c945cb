// Leviathan's rough shape and its parts' places, in its own frame (x right, y up, the
// nose toward −z, metres): what rounds stop on and jets fly into, and where the
// engines, turrets and reactor sit on the model.

// Engine pods, from the inboard pair out.
export const ENGINES = Object.freeze([[44, -7, 52], [-44, -7, 52], [76, -5, 60], [-76, -5, 60], [108, -2, 70], [-108, -2, 70]]
  .map((a) => Object.freeze(a)));

// Turret barrel pivots and their side: 1 on the top of the hull, −1 underneath.
export const TURRETS = Object.freeze([[0, 13.6, -58, 1], [34, 13.6, -4, 1], [-34, 13.6, -4, 1], [92, 8.6, 48, 1],
  [-92, 8.6, 48, 1], [24, -14.6, -30, -1], [-24, -14.6, -30, -1], [0, -15.6, 60, -1]].map((a) => Object.freeze(a)));

export const CORE = Object.freeze([0, -16, 14]);

// Whether the point v (in the carrier's frame) is inside the body or a wing, grown by
// the margin m.
export function inHull(v, m = 0) {
  const x = v.x, y = v.y, z = v.z;
  const ax = Math.abs(x);
  if (ax < 30 + m && Math.abs(y) < 11 + m && z > -70 && z < 92 + m) return true;
  return ax > 20 && ax < 148 && z > -46 + 0.72 * ax && z < 70 + 0.19 * ax + m && Math.abs(y) < 6 - 0.03 * ax + m;
}
