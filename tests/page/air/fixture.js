// What the air tests share: the headless world with the air cleared, a flight
// table filled as the integrator fills it, the air law run on a jet held still,
// and a record of the knocks heard (the thud and the light-up sound).
import * as W from '../fixtures/world.js';
import { air, law, reset as airReset } from '../../../page/scripts/sim/air.js';
import { sfx } from '../../../page/scripts/audio/audio.js';
import { setRandom } from '../../../page/scripts/core/math.js';

export { W, air };

export const thuds = [];
export const lights = [];
sfx.thud = (k) => { thuds.push({ k, t: W.S.time }); };
sfx.light = (k) => { lights.push(k); };

// An empty sky at a level; `still` makes every random draw 0.999, so no pocket
// ever knocks and a knock's random parts repeat exactly.
export function fresh({ level = 'normal', still = false, height, seed = 1 } = {}) {
  W.reset(height ? { seed, height } : { seed });
  airReset();
  air.level = level;
  if (still) setRandom(() => 0.999);
  thuds.length = 0;
  lights.length = 0;
}

// The flight table the integrator hands the air law: the aircraft's own, with this
// step's input.
export function table(p, input = {}) {
  const F = p.craft.flight;
  return { ...F, p: 0, e: 0, y: 0, wy: 0, burn: false, slow: F.brake, brake: false, ...input };
}

// The air law on a jet that does not move by itself, for s seconds at the fixed dt;
// input is a table input or a function of the step giving one. Returns the last table.
export function hold(p, s, input = {}, each) {
  let I = null;
  const n = Math.round(s / W.DT);
  for (let i = 0; i < n; i++) {
    I = table(p, typeof input === 'function' ? input(i) : input);
    W.S.time += W.DT;
    law(p, W.DT, I);
    if (each) each(I, i);
  }
  return I;
}
