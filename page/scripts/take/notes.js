// The director's three wishes of the day: one note from each group, chosen by the
// day, and the ones done that day from the stored record. For now `check` ticks
// nothing off.
import { best } from './stunts.js';

const note = (id, text) => Object.freeze({ id, text });
export const POOL = Object.freeze([
  Object.freeze([note('steal3', 'Steal three jets in one run'), note('low', 'Fifteen seconds with snow on the lens'),
    note('bomb2', 'Blow up two jets from their own backs'), note('x8', 'A chain of eight stunts')]),
  Object.freeze([note('gold', 'Get me the golden jet'), note('hop4', 'Go jet to jet four times'),
    note('ghost3', 'Three ghost rides'), note('dodge5', 'Shake off five missiles'), note('giant', 'Bring down the giant')]),
  Object.freeze([note('last2', 'Two last-second catches'), note('x20', 'A chain of twenty stunts'),
    note('c100', 'A chain worth 100,000'), note('clean', 'Steal eight jets without being shot down'),
    note('stole', 'Steal the giant')]),
]);

// The three notes wanted on that day.
export function list(day) {
  const d = Number.isFinite(day) ? Math.floor(day) : 0;
  return POOL.map((g, i) => g[(((d * 7919 + i * 104729) >>> 0) >>> 3) % g.length]);
}

// The ids done on that day.
export function done(day) {
  const b = best.get();
  return b.nd === day ? b.notes : [];
}

export function check() {}
