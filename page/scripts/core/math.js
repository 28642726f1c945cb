// Small shared maths: axes, scratch objects, spoken numbers, wire rounding and the
// two functions of the repeating world tile.
import { Vector3, Quaternion } from 'three';

const TILE = 40960;

// Random source. The game draws through `random`; tests swap in a seeded one.
let source = Math.random;
export function random() { return source(); }
export function setRandom(fn) { source = typeof fn === 'function' ? fn : Math.random; }
// The source in use, so a caller that swaps its own in can put this one back.
export function getRandom() { return source; }
// Park–Miller minimal standard generator (16807, 2^31 − 1), values in [0, 1).
export function seeded(seed) {
  let s = Math.abs(Math.floor(Number(seed) || 0)) % 2147483647;
  if (s === 0) s = 1;
  return () => {
    s = (s * 16807) % 2147483647;
    return (s - 1) / 2147483646;
  };
}

export const v3 = (x = 0, y = 0, z = 0) => new Vector3(x, y, z);
// NaN compares false both ways and passes through unchanged.
export const clamp = (x, a, b) => (x < a ? a : x > b ? b : x);
export const lerp = (a, b, t) => a + (b - a) * t;
export const rnd = (a) => (source() * 2 - 1) * a;
export const ease = (k, dt) => 1 - Math.exp(-k * dt);
export const pick = (list) => list[Math.floor(source() * list.length)];

export const X = Object.freeze(new Vector3(1, 0, 0));
export const Y = Object.freeze(new Vector3(0, 1, 0));
export const Z = Object.freeze(new Vector3(0, 0, 1));

// Scratch: use within one call only, never across calls or frames.
export const t1 = new Vector3();
export const t2 = new Vector3();
export const t3 = new Vector3();
export const t4 = new Vector3();
export const t5 = new Vector3();
export const q1 = new Quaternion();
export const qi = new Quaternion();

export const NUMS = Object.freeze(['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven',
  'eight', 'nine', 'ten', 'eleven', 'twelve']);
export const TENS = Object.freeze(['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy',
  'eighty', 'ninety']);

export const cap = (s) => (s ? s.charAt(0).toUpperCase() + s.slice(1) : s);

// Held to lo..hi; a NaN index falls to lo so a bad time still says something.
const hold = (i, lo, hi) => (i >= lo ? (i <= hi ? i : hi) : lo);

export function dur(s) {
  if (s < 105) return TENS[hold(Math.round(s / 10), 2, 9)] + ' seconds';
  const h = hold(Math.round(s / 30), 4, 10);
  return NUMS[Math.floor(h / 2)] + (h % 2 ? ' and a half' : '') + ' minutes';
}

export function secs(s) {
  const n = hold(5 * Math.ceil(s / 5), 5, 70);
  const word = n === 5 ? 'five' : n === 10 ? 'ten' : n === 15 ? 'fifteen'
    : TENS[Math.floor(n / 10)] + (n % 10 ? ' five' : '');
  return cap(word);
}

export const wrap = (v) => ((v % TILE) + TILE) % TILE;

// Math.round takes halves towards positive infinity, so at exactly half a tile the
// copy below r is chosen.
export function near(v, r) {
  const d = v - r;
  return r + d - Math.round(d / TILE) * TILE;
}

export const r1 = (x) => Math.round(x * 10) / 10;
export const r3 = (x) => Math.round(x * 1000) / 1000;
