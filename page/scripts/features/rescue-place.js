// Where a downed pilot can come down and a helicopter can set down: open, gentle
// ground, with trees near it when he has to hide. Chosen once per landing, so the
// search may take its time; nothing here runs every frame.
import { random } from '../core/math.js';
import { groundH, forestAt } from '../render/world.js';

export const TRIES = 420;
export const STEEP = 0.3;      // steeper than this is no place to land
export const OPEN = 0.25;      // more forest than this is no clearing
export const RING = 130;       // trees are looked for this far around
export const WOODS = 0.4;      // forest above this counts as trees
const SPAN = 18;
const DIAG = Math.SQRT1_2 * SPAN;
const AROUND = [[SPAN, 0], [-SPAN, 0], [0, SPAN], [0, -SPAN], [DIAG, DIAG], [DIAG, -DIAG], [-DIAG, DIAG], [-DIAG, -DIAG]];

// The largest height difference over 18 m around (x, z), per metre.
export function steepness(x, z) {
  const h = groundH(x, z);
  let most = 0;
  for (let i = 0; i < AROUND.length; i++) {
    const d = Math.abs(groundH(x + AROUND[i][0], z + AROUND[i][1]) - h);
    if (d > most) most = d;
  }
  return most / SPAN;
}

// How many of the eight points 130 m around (x, z), every 45°, stand in trees.
export function treesAround(x, z) {
  let n = 0;
  for (let i = 0; i < 8; i++) {
    const a = (i * Math.PI) / 4;
    if (forestAt(x + RING * Math.cos(a), z + RING * Math.sin(a)) > WOODS) n++;
  }
  return n;
}

// The best clearing within r of (x, z) into out { x, z }: the nearest, flattest, and
// with `trees` the one most ringed by forest. None found: the centre itself.
export function clearing(x, z, r, trees, out) {
  const reach = r > 1 ? r : 1;
  let best = Infinity;
  out.x = x;
  out.z = z;
  for (let i = 0; i < TRIES; i++) {
    // Evenly over the disc: the radius goes with the square root.
    const d = reach * Math.sqrt(random()), a = 2 * Math.PI * random();
    const px = x + d * Math.cos(a), pz = z + d * Math.sin(a);
    const s = steepness(px, pz);
    if (s > STEEP || forestAt(px, pz) > OPEN) continue;
    let cost = d / reach + 3 * s;
    if (trees) cost -= 0.55 * Math.min(treesAround(px, pz), 4);
    if (cost < best) { best = cost; out.x = px; out.z = pz; }
  }
  return out;
}
