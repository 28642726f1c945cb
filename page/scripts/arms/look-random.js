// The looks' own random source (the seeded generator of core/math), so that smoke and
// sparks never change how a fight goes; tests reseed it.
import { seeded } from '../core/math.js';

let source = seeded(7919);
export const random = () => source();
export function reseedLooks(seed) { source = seeded(seed); }
