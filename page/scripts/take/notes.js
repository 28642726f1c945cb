// The director's three wishes of the day: one note from each group, chosen by the day,
// ticked off during a run the moment it has done what a note asks, and kept done for
// the rest of that day over any number of runs.
import { best, say } from './stunts.js';
import { sting } from './beat.js';
import { K } from './run.js';

// What a ticked note is worth, and the line when all three are done.
export const NOTE_POINTS = 5000;
const ALL_DONE = "Oh, that's going in the trailer!";

const n = (id) => (K.list && Number.isFinite(K.list[id]) ? K.list[id] : 0);
const steals = () => n('steal') + n('gold');
const note = (id, text, test) => Object.freeze({ id, text, test });
export const POOL = Object.freeze([
  Object.freeze([
    note('steal3', 'Steal three jets in one run', () => steals() >= 3),
    note('low', 'Fifteen seconds with snow on the lens', () => K.lowT >= 15),
    note('bomb2', 'Blow up two jets from their own backs', () => n('bomb') + n('giant') >= 2),
    note('x8', 'A chain of eight stunts', () => K.topN >= 8),
  ]),
  Object.freeze([
    note('gold', 'Get me the golden jet', () => n('gold') >= 1),
    note('hop4', 'Go jet to jet four times', () => n('hop') >= 4),
    note('ghost3', 'Three ghost rides', () => n('ghost') >= 3),
    note('dodge5', 'Shake off five missiles', () => n('dodge') >= 5),
    note('giant', 'Bring down the giant', () => n('giant') >= 1),
  ]),
  Object.freeze([
    note('last2', 'Two last-second catches', () => n('last') >= 2),
    note('x20', 'A chain of twenty stunts', () => K.topN >= 20),
    note('c100', 'A chain worth 100,000', () => K.bestChain >= 100000),
    note('clean', 'Steal eight jets without being shot down', () => steals() >= 8 && n('bail') === 0),
    note('stole', 'Steal the giant', () => n('bigSteal') >= 1),
  ]),
]);

// The note of group i on that day. The product is taken as its low 32 bits unsigned
// and shifted unsigned: a signed shift turns the large days negative.
export function pickOf(day, i) {
  const d = Number.isFinite(day) ? Math.floor(day) : 0;
  const g = POOL[i];
  return g[((d * 7919 + i * 104729) >>> 0 >>> 3) % g.length];
}

// The three notes wanted on that day.
export function list(day) {
  return [pickOf(day, 0), pickOf(day, 1), pickOf(day, 2)];
}

// The ids done on that day.
export function done(day) {
  const b = best.get();
  return b.nd === day ? b.notes : [];
}

// The day's notes and what is done, read once per run (a run's start takes a fresh
// copy of the stored record into K.best).
let seen = null, day = NaN, want = null, ids = null;
function load() {
  if (seen === K.best && want && K.R && K.R.seed === day) return;
  seen = K.best;
  day = K.R.seed;
  want = list(day);
  ids = done(day).slice();
}

// Ticks off each note of the day not done yet whose wish this run has met.
export function check() {
  if (!K.on || !K.R) return;
  load();
  for (let i = 0; i < want.length; i++) {
    const w = want[i];
    if (ids.includes(w.id) || !w.test()) continue;
    ids.push(w.id);
    best.set({ nd: day, notes: ids.slice() });
    K.score += NOTE_POINTS;
    K.ticked = { text: w.text, t: 0, n: ids.length };
    sting(ids.length, true);
    if (ids.length >= 3) say(ALL_DONE, true);
  }
}
