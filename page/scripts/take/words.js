// The words One Take's screen shows: numbers with their digits grouped, the clock,
// the result lines and what the result page says of a take. Texts drawn every frame
// come from caches keyed by their value, so a frame makes no new strings once warm.
import { GRADES } from './stunts.js';
import { memo, memo2 } from '../core/memo.js';

export const commas = (v) => String(Math.round(Number.isFinite(v) ? v : 0)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');

export { memo, memo2 };

// ---- The clock ----

// Below this many seconds the clock shows tenths, in hot.
export const HOT_BELOW = 10.5;
const TENTHS = [];
const SECONDS = [];
// The clock's text for t seconds left: under 10.5 s tenths ("9.9"), else minutes and
// seconds rounded up ("0:11"). The rounding comes first, so 59.5 s reads "1:00".
export function clock(t) {
  const v = Number.isFinite(t) && t > 0 ? t : 0;
  if (v < HOT_BELOW) {
    const k = Math.round(v * 10);
    let s = TENTHS[k];
    if (s === undefined) s = TENTHS[k] = (k / 10).toFixed(1);
    return s;
  }
  const n = Math.min(5999, Math.ceil(v));
  let s = SECONDS[n];
  if (s === undefined) {
    const m = Math.floor(n / 60), r = n % 60;
    s = SECONDS[n] = m + ':' + (r < 10 ? '0' : '') + r;
  }
  return s;
}
export const hotClock = (t) => Number.isFinite(t) && t < HOT_BELOW;

// ---- Grades ----

// The grade above s, or null at the top.
export function nextGrade(s) {
  const v = Number.isFinite(s) ? s : 0;
  for (const r of GRADES) if (r.v > v) return r;
  return null;
}

// ---- The result page ----

// The result lines: stunt id, one, several (in the order they are listed).
export const COUNT = Object.freeze([
  ['giant', 'giant brought down', 'giants brought down'],
  ['steal', 'jet stolen', 'jets stolen'],
  ['bomb', 'jet blown up from its own back', 'jets blown up from their own backs'],
  ['ghost', 'ghost ride', 'ghost rides'],
  ['gold', 'golden jet', 'golden jets'],
  ['last', 'last-second catch', 'last-second catches'],
  ['gun', 'shot down with the cannon', 'shot down with the cannon'],
  ['missile', 'hit with a missile', 'hit with missiles'],
  ['avalanche', 'buried in snow', 'buried in snow'],
  ['dodge', 'missile shaken off', 'missiles shaken off'],
].map((r) => Object.freeze(r)));

// "So close" holds while the gap is at most this share of the best.
export const CLOSE = 0.15;
const num = (v) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0);

// How the take compares: with the day's earlier best, else with the next grade.
export function how(r) {
  const score = num(r && r.score), before = num(r && r.before);
  if (before > 0) {
    if (score > before) return 'Your best take today, by ' + commas(score - before) + '.';
    const gap = before - score;
    if (!(Math.round(gap) > 0)) return 'Level with your best take today.';
    if (gap <= CLOSE * before) return 'So close: ' + commas(gap) + ' short of your best today.';
    return commas(gap) + ' short of your best today, ' + commas(before) + '.';
  }
  const next = nextGrade(score);
  if (next) return commas(next.v - score) + " more and you're the " + next.name.toLowerCase() + '.';
  return 'Nobody has ever filmed anything like it.';
}

// Up to four result lines [count, words] for the stunts in `list`, then the best
// chain when it was not (nearly) the whole score.
export function what(list, score, bestChain) {
  const out = [];
  const l = list && typeof list === 'object' ? list : {};
  for (const [id, one, several] of COUNT) {
    if (out.length >= 4) break;
    const n = Object.hasOwn(l, id) ? Math.floor(num(l[id])) : 0;
    if (n > 0) out.push([commas(n), n === 1 ? one : several]);
  }
  const c = num(bestChain), s = num(score);
  if (c > 0 && c < 0.98 * s) out.push([commas(c), 'best chain']);
  return out;
}

export const single = (r) => (r && r.takes === 1 && num(r.score) > 10000 ? 'In a single take.' : '');
