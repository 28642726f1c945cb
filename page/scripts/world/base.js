// Airbases: the four sites with their runway headings, the strip constants, the
// buildings, the coordinate functions and glide path that landing and the missions
// use, and the levelling of the height field under every strip. The painted runway
// and the base models come with the bases themselves.
import { Group } from 'three';
import { near } from '../core/math.js';

export const HB = 829;
export const HL = 1150;
export const TD = -850;
export const SLOPE = Math.tan(4.5 * Math.PI / 180);
export const SPOT = Object.freeze([0, 95]);

const site = (name, x, z, h) => Object.freeze({ name, x, z, h, c: Math.sin(h), s: -Math.cos(h) });
export const BASES = Object.freeze([
  site('Northlight', 6560, 12940, 1.83),
  site('Glacier', 18200, 34800, 5.06),
  site('Anvil', 24420, 6540, 0.93),
  site('Frostgate', 39500, 37560, 5.99),
]);

// Buildings, the same at every base: along, right, half length, half width, height, kind.
const bld = (a, r, l, w, h, kind) => Object.freeze({ a, r, l, w, h, kind });
export const BLD = Object.freeze([
  bld(-250, 168, 17, 13, 9, 'arch'),
  bld(-195, 168, 17, 13, 9, 'arch'),
  bld(-140, 168, 17, 13, 9, 'arch'),
  bld(-85, 168, 17, 13, 9, 'arch'),
  bld(60, 190, 34, 24, 15, 'hangar'),
  bld(140, 186, 7, 7, 27, 'tower'),
  bld(185, 190, 20, 9, 7, 'block'),
  bld(235, 175, 8, 8, 8, 'tank'),
  bld(262, 175, 8, 8, 8, 'tank'),
  bld(300, 200, 10, 10, 19, 'dome'),
  bld(-8, 113, 4.2, 1.5, 3, 'truck'),
  bld(-24, 99, 2.6, 1.3, 2.2, 'truck2'),
]);

// Offset from base b's site to p, wrapped into ±half a tile.
const dx = (b, p) => near(p.x, b.x) - b.x;
const dz = (b, p) => near(p.z, b.z) - b.z;

// The base nearest p across the world tile.
export function nearest(p) {
  let best = BASES[0], bd = Infinity;
  for (let i = 0; i < BASES.length; i++) {
    const b = BASES[i];
    const x = dx(b, p), z = dz(b, p);
    const d = x * x + z * z;
    if (d < bd) { bd = d; best = b; }
  }
  return best;
}

// Point p in base b's coordinates: a along the runway, r to its right.
export function local(b, p, out = { a: 0, r: 0 }) {
  const x = dx(b, p), z = dz(b, p);
  out.a = x * b.c + z * b.s;
  out.r = -x * b.s + z * b.c;
  return out;
}

// The world point of base coordinates (a, r) at height y, at the copy of base b
// nearest ref (the site itself without one); written into out.
export function world(b, a, r, y, ref, out) {
  const x = a * b.c - r * b.s, z = a * b.s + r * b.c;
  const bx = ref ? near(b.x, ref.x) : b.x, bz = ref ? near(b.z, ref.z) : b.z;
  out.x = bx + x;
  out.y = y;
  out.z = bz + z;
  return out;
}

// Height of the glide path at a metres along: 1.95 m above the strip at and past
// the touchdown point, rising at the glide slope before it.
export function pathY(a) {
  return HB + 1.95 + Math.max(0, TD - a) * SLOPE;
}

const FLAT = 150;          // metres over which the strip blends into the land
const REACH = 1700;        // metres from the site that a strip may touch
const A0 = HL + 80, R0 = -90, R1 = 260;

// Levels the height field H (side N, cells of `cell` metres) under every strip, in
// place: HB inside the strip's rectangle, blending smoothly to the natural height
// 150 m outside it. Cells wrap across the field.
export function flatten(H, N, cell) {
  const mask = N - 1;
  const n = Math.ceil(REACH / cell);
  const tile = N * cell;
  for (const b of BASES) {
    const ci = Math.round(b.x / cell), cj = Math.round(b.z / cell);
    for (let j = cj - n; j <= cj + n; j++) {
      for (let i = ci - n; i <= ci + n; i++) {
        // The cell's offset from the site, taken at the copy of the cell nearest it.
        let x = i * cell - b.x, z = j * cell - b.z;
        x -= Math.round(x / tile) * tile;
        z -= Math.round(z / tile) * tile;
        const a = x * b.c + z * b.s, r = -x * b.s + z * b.c;
        const ea = Math.max(0, Math.abs(a) - A0);
        const er = Math.max(0, R0 - r, r - R1);
        const d = Math.hypot(ea, er);
        if (d >= FLAT) continue;
        const k = d / FLAT;
        const t = k * k * (3 - 2 * k);
        const at = (j & mask) * N + (i & mask);
        H[at] = HB + (H[at] - HB) * t;
      }
    }
  }
  return H;
}

// The terrain shader's runway paint: leaves albedo, shadow and ice as they are.
export const G_BASE = /* glsl */ `
void basePaint(vec3 P, float d, vec4 b, vec4 e, inout vec3 albedo, inout float shadow, inout float ice) {}
`;

// The base models. Stand-in until the bases are built: an empty group that follows
// nothing, no wrecks and no lights.
export function makeBase(scene, env, haze, jet) {
  const g = new Group();
  if (scene) scene.add(g);
  return { g, wreck() {}, update() {}, lights() {} };
}
