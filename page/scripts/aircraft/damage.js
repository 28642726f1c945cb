// Damage and break-up. Placeholder until damage is built: the effect and
// break-up names exist so definitions can name them and validation can check
// them, and soak applies armour; nothing breaks or comes apart yet.

const nothing = () => {};

// What a hit zone does, (p, d, argument).
export const EFFECTS = {
  engine: nothing, wing: nothing, tail: nothing, hud: nothing,
  fuel: nothing, fire: nothing, pilot: nothing, none: nothing,
};

// How a destroyed aircraft comes apart, (p, wing index).
export const BREAKUPS = { wing: nothing, fold: nothing, tail: nothing, founder: nothing, shatter: nothing };

// Damage after armour: d × 100 / hull.hp / the divisor for that kind.
export function soak(p, d, how) {
  const hull = p.craft.hull;
  const a = hull.armour && hull.armour[how];
  return d * 100 / hull.hp / (a > 0 ? a : 1);
}

export function breakUp(p, d, info) {}
export function ignite(p, t) {}
export function zonesOf(def) { return (def.hull && def.hull.zones) || []; }
export function struck(p, at) { return []; }
export function apply(p, zone, d, info) {}
export function shed(p, name, sys) {}
export function regrow(p) {}
