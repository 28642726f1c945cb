// Stopped time, for now never started: `freeze` does nothing, so `L.still` stays 0
// and every held jet is already flying. `step` and `clear` keep the clock tidy.
import { L } from './game.js';

export const LONG = 4;
export function freeze() {}
export function thaw() {}
export function step(dt) {
  if (L.still > 0) L.still = Math.max(0, L.still - dt);
  if (!(L.still > 0)) L.freezer = null;
}
export function clear() {
  L.still = 0;
  L.freezer = null;
}
