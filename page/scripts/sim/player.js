// The player's flying: keys and pad, easy flying, the landing autopilot, touchdown,
// the roll-out, service on the apron and take-off, and the obstacle avoidance that
// computer pilots use too.
import { S, key } from '../core/state.js';

export function axis(a, b) {
  const A = !!key[a], B = !!key[b];
  return A === B ? 0 : A ? 1 : -1;
}
export function flyMe(dt) {
  const p = S.me;
  p.fly(dt, 0, 0, 0, 0, false, false);
}
export function autopilot(dt, b, l, burn) {}
export function apart(p, dir) { return dir; }
export function avoid(p, dir, min) { return Infinity; }
export function touchdown() { return false; }
export function ground(dt, burn, brake) {}
export function park() {}
export function lineUp() {}
export function shock(p) {}
export function fadeOut(fn) { S.fadeTo = 0; S.fadeFn = fn; }
