// The lines of Last Seat's result panel, as plain text: the place, how it ended, what
// the player did, the round, and the record. Callsigns can be anything: they only
// ever go into text.
import { memory } from './minds.js';

// How much the player remembers a rival: his stored grudge, 0 when there is none.
export function grudge(name) {
  if (typeof name !== 'string') return 0;
  const v = typeof memory === 'function' ? memory(name) : memory && Object.hasOwn(memory, name) ? memory[name] : 0;
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

export function ordinal(n) {
  const k = Math.floor(Math.abs(Number(n) || 0));
  const t = k % 100, o = k % 10;
  const end = t >= 11 && t <= 13 ? 'th' : o === 1 ? 'st' : o === 2 ? 'nd' : o === 3 ? 'rd' : 'th';
  return k + end;
}

const HOW = Object.freeze({
  mountain: 'You flew into the mountain.',
  horn: 'The horn went, and you had no seat.',
  storm: 'The storm took you.',
  snow: 'You froze out there.',
  shot: 'They got you on the ground.',
});
const JET = 'Your jet went, and you went with it.';

const COUNTS = Object.freeze([
  ['steals', 'jet stolen', 'jets stolen'],
  ['kills', 'pilot finished', 'pilots finished'],
  ['downs', 'jet shot down', 'jets shot down'],
]);

const count = (v) => (Number.isInteger(v) && v > 0 ? v : 0);
const rival = (K) => !!K && !K.me && !K.peer && typeof K.name === 'string';

// The five lines for pilot P and the record (runs and wins with this match, the best
// place before it) and the round state the match ended in.
export function words(P, rec, ro, grudgeOf = grudge) {
  const r = rec || {};
  const win = P.place === 1;
  const place = count(P.place);
  let how;
  if (win) how = 'Everybody else is walking home.';
  else if (rival(P.by)) how = P.by.name + ' got you. ' + (Number(grudgeOf(P.by.name)) > 1 ? 'Again.' : 'Remember that name.');
  else how = Object.hasOwn(HOW, P.how) ? HOW[P.how] : JET;
  const what = [];
  for (const [k, one, many] of COUNTS) {
    const n = count(P[k]);
    if (n > 0) what.push([n, n === 1 ? one : many]);
  }
  const ph = ro ? ro.ph : '';
  const round = win ? '' : ph === 'intro' || ph === 'final' ? 'Out in the final' : 'Out in round ' + (ro && Number.isInteger(ro.n) ? ro.n : 1);
  let best = '';
  const runs = count(r.runs), wins = count(r.wins), old = count(r.place);
  if (win) best = wins > 1 ? wins + ' wins so far.' : 'Your first win.';
  else if (old > 0 && place > 0 && old < place) best = 'Your best is ' + ordinal(old) + '.';
  else if (runs > 1) best = 'Your best yet.';
  return { place: win ? 'Last one flying' : place > 0 ? ordinal(place) : '', how, what, round, best };
}
