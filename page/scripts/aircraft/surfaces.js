// Moving surfaces: the angle of every hinged part of a model, each frame, from
// the plane's state and the smoothed stick. Runs for every visible plane every
// frame, so nothing here allocates.
import { clamp } from '../core/math.js';

// Each kind is (p, s, c, o) → radians: p the plane, s the smoothed stick
// { el pull, rl roll right, yw yaw right }, c the hinge, o the turning node.
// Positive turns the trailing edge down, or to the right for upright surfaces.
const gainOf = c => (typeof c.gain === 'number' ? c.gain : 1);

export const SURFACES = Object.freeze({
  flap: (p, s) => clamp(0.02 * p.g, 0, 0.2) + 0.35 * p.gearT,
  // opens far on landing: heavy or straight wings
  bigflap: (p, s) => clamp(0.012 * p.g, 0, 0.12) + 0.62 * p.gearT,
  aileron: (p, s, c) => -c.side * s.rl * 1.1 + 0.02 + 0.35 * p.gearT,
  // deltas and flying wings
  elevon: (p, s, c) => -c.side * s.rl * 1.1 - 0.55 * s.el + 0.1 * p.gearT,
  slat: (p, s) => -clamp(0.05 * Math.max(0, p.g - 1.4) + 0.4 * p.gearT, 0, 0.42),
  // all-moving tail that pulls and helps to roll
  stab: (p, s, c) => -0.55 * s.el - 0.4 * c.side * s.rl,
  // the lancer's tail
  stab0: (p, s, c) => -0.55 * s.el + 0.4 * c.side * s.rl,
  elevator: (p, s) => -0.7 * s.el,
  // turns edge-on while rolling out after landing, to help stop
  canard: (p, s) => 0.7 * s.el + (p.gs === 'roll' ? 0.7 : 0),
  canard0: (p, s) => 0.7 * s.el,
  rudder: (p, s) => 1.2 * s.yw,
  // V-tail
  ruddervator: (p, s, c) => 0.9 * s.yw - 0.6 * c.side * s.el,
  // split tip panels: one side turns the jet, both slow it (gain -1 for the upper half)
  drag: (p, s, c) => clamp(0.8 * p.brakeT + 2.4 * Math.max(0, c.side * s.yw), 0, 0.9),
  // a board that pops up, hinged at its front edge
  airbrake: p => -p.brakeT,
  // steering nozzle, up and down; the gain is already in the angle
  vector: (p, s, c) => clamp(-1.6 * s.el, -1, 1) * gainOf(c) * (0.35 + 0.65 * p.burn),
  // steering nozzle that also turns sideways, about its second axis
  vector3d: (p, s, c, o) => {
    const g = gainOf(c);
    if (o) o.rotation.y = clamp(3 * s.yw + 0.4 * s.rl * c.side, -1, 1) * g;
    return clamp(-1.6 * s.el - 1.2 * c.side * s.rl, -1, 1) * g * (0.35 + 0.65 * p.burn);
  },
});

const surfaceOf = k => (typeof k === 'function' ? k : typeof k === 'string' && Object.hasOwn(SURFACES, k) ? SURFACES[k] : null);

// Sets every moving part of model J for this frame from plane p and stick s.
export function pose(J, p, s) {
  const surf = J.surf;
  if (surf) {
    for (let i = 0; i < surf.length; i++) {
      const c = surf[i], o = c.o;
      const f = surfaceOf(c.kind);
      if (!o || !f) continue;
      const a = f(p, s, c, o);
      o.rotation.x = f === SURFACES.vector || f === SURFACES.vector3d ? a : a * gainOf(c);
    }
  }
  const sw = J.sweep;
  if (sw) {
    const k = typeof p.sweep === 'number' ? p.sweep : 0;
    for (let i = 0; i < sw.length; i++) sw[i].o.rotation.y = -sw[i].side * sw[i].max * k;
  }
  const legs = J.legs;
  if (legs) {
    const down = 1 - clamp(p.gearT, 0, 1);
    for (let i = 0; i < legs.length; i++) legs[i].o.rotation.x = legs[i].a * down;
  }
  const bays = J.bays;
  if (bays) {
    for (const id in bays) {
      const b = bays[id], doors = b.doors;
      if (doors) for (let i = 0; i < doors.length; i++) doors[i].o.rotation.x = doors[i].s * 1.65 * b.open;
      if (b.n) b.n.visible = b.open > 0.02;
    }
  }
}
