// What the player has learned in One Take, over every run (the stored `takeKnow`): a
// count per hint, each a whole 0..9, so the screen's hints step aside once known.
// Entering the air counts "jump", the cable "hook", climbing in "steal"; starting slow
// motion "slow", a roll "roll"; holding the afterburner for a second "burn".
import { S } from '../core/state.js';
import { counts, whole } from '../core/counts.js';
import { K } from './run.js';

export const HINTS = Object.freeze(['jump', 'hook', 'steal', 'slow', 'roll', 'burn']);
const BURN = 1;

const KNOW = counts('takeKnow', HINTS);
export { whole };
export const { load, known, learn } = KNOW;

// Watches the run each frame of play for what counts as learned.
const W = { ph: '', slow: false, roll: false, burnT: 0, burnt: false, armed: false };
export function forget() { W.armed = false; }
export function watch(dt) {
  const ph = K.ph, slow = !!K.slow, roll = !!K.roll;
  const me = S.me, burn = K.ph === 'fly' && !!me && me.burn > 0.5;
  if (!W.armed) {
    W.armed = true; W.ph = ph; W.slow = slow; W.roll = roll; W.burnT = 0; W.burnt = false;
    return;
  }
  if (ph !== W.ph) {
    if (ph === 'leap') learn('jump');
    else if (ph === 'reel') learn('hook');
    else if (ph === 'take') learn('steal');
    W.ph = ph;
  }
  if (slow && !W.slow) learn('slow');
  if (roll && !W.roll) learn('roll');
  W.slow = slow; W.roll = roll;
  // The afterburner counts once per hold, after a second of it.
  if (burn) {
    W.burnT += Number.isFinite(dt) && dt > 0 ? dt : 0;
    if (!W.burnt && W.burnT >= BURN) { W.burnt = true; learn('burn'); }
  } else { W.burnT = 0; W.burnt = false; }
}
