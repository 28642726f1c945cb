// What the player has learned in Last Seat, over every match (the stored `lastKnow`):
// how often he started reeling in ("grab"), left a jet into a fall ("jump") and came
// from a ride into a seat ("steal"), each a whole 0..9. Read once, written on change.
import { counts, whole } from '../core/counts.js';

export const LESSONS = Object.freeze(['grab', 'jump', 'steal']);
export const KNOWN = 3;

const KNOW = counts('lastKnow', LESSONS);
export { whole };
export const { load, known, learn } = KNOW;

// Watches the player's phase each frame: entering "reel" counts "grab", "fly" to
// "fall" counts "jump", "ride" to "fly" counts "steal".
let who = null, was = '';
export function watch(P) {
  if (!P) { who = null; was = ''; return; }
  const ph = P.ph;
  if (P !== who) { who = P; was = ph; return; }
  if (ph === was) return;
  if (ph === 'reel') learn('grab');
  else if (ph === 'fall' && was === 'fly') learn('jump');
  else if (ph === 'fly' && was === 'ride') learn('steal');
  was = ph;
}
