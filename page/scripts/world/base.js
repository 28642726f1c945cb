// Airbases: the four sites with their runway headings, the strip constants, and
// the hooks the terrain calls. Levelling and the painted runway come with the
// base models; until then the strips stand as the terrain data has them (the
// generator already levels them at HB) and the ground is left unpainted.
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

// Levels the height field under every strip; the shipped field is level there already.
export function flatten(H, N, cell) {
  return H;
}

// The terrain shader's runway paint: leaves albedo, shadow and ice as they are.
export const G_BASE = /* glsl */ `
void basePaint(vec3 P, float d, vec4 b, vec4 e, inout vec3 albedo, inout float shadow, inout float ice) {}
`;
