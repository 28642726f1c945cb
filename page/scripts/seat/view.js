// The match's screen, for now nothing drawn: no overlay, map or key list. `results`
// fills the result panel's lines, as plain text.
import { v3 } from '../core/math.js';
import { up } from '../sim/plane.js';
import { links } from '../modes/session.js';
import { agl } from './game.js';

export { agl, up };
export const scratch = v3();

function el(id) {
  if (typeof links.el === 'function') return links.el(id);
  const d = globalThis.document;
  return d && typeof d.getElementById === 'function' ? d.getElementById(id) : null;
}

function put(id, text) {
  const e = el(id);
  if (e) e.textContent = text;
}

export function init() {}
export function frame() {}

const HOW = Object.freeze({
  horn: 'No seat at the horn', jet: 'Went down with the jet', mountain: 'Flew into the mountain',
  storm: 'Lost in the storm', snow: 'Froze in the snow', shot: 'Shot on foot', left: 'Left the match',
});

// The player's place, how it ended, and the record: the new runs and wins, the best
// place before this match.
export function results(P, rec) {
  if (!P) return;
  const win = P.place === 1;
  put('lround', win ? 'Last one flying' : 'Out of the match');
  put('lplace', (win ? 'Winner' : 'Place ' + P.place));
  put('lhow', win ? '' : (HOW[P.how] || 'Out') + (P.by && P.by.name ? ': ' + P.by.name : ''));
  put('lwhat', (P.steals || 0) + ' jets stolen, ' + (P.downs || 0) + ' shot down, ' + (P.kills || 0) + ' finished off');
  if (rec) put('lbest', 'Matches ' + rec.runs + ', wins ' + rec.wins + (rec.place > 0 ? ', best place ' + rec.place : ''));
}
