// Nerve powers, for now none: nerve fills (the seat modules add to it) but buys
// nothing, time runs at 1, and nobody rides a missile.
import { pick } from '../core/math.js';

export { pick };
export const POWERS = Object.freeze([]);
export function reset() {}
export function riding() { return null; }
export function mountain() { return false; }
export function step() {}
export function time() { return 1; }
export function shift() {}
