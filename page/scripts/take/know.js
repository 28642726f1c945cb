// What the player has learned in One Take, over every run (the stored `takeKnow`): a
// count per hint, each a whole 0..9, so the screen's hints step aside once known.
// Entering the air counts "jump", the cable "hook", climbing in "steal"; starting slow
// motion "slow", a roll "roll"; holding the afterburner for a second "burn".
import { S, store } from '../core/state.js';
import { K } from './run.js';

export const HINTS = Object.freeze(['jump', 'hook', 'steal', 'slow', 'roll', 'burn']);
const MOST = 9;
const BURN = 1;

const KNOW = { jump: 0, hook: 0, steal: 0, slow: 0, roll: 0, burn: 0 };
let read = false;

// A stored count as a whole 0..9; anything else (absent, not finite) is 0.
export function whole(v) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return 0;
  const n = Math.floor(v);
  return n < 0 ? 0 : n > MOST ? MOST : n;
}

export function load() {
  const v = store.get('takeKnow', {});
  const o = v && typeof v === 'object' && !Array.isArray(v) ? v : null;
  for (const id of HINTS) KNOW[id] = o && Object.hasOwn(o, id) ? whole(o[id]) : 0;
  read = true;
  return KNOW;
}

export function known(id) {
  if (!read) load();
  return Object.hasOwn(KNOW, id) ? KNOW[id] : 0;
}

// Counts a hint once more (up to 9) and stores the counts.
export function learn(id) {
  if (!read) load();
  if (!Object.hasOwn(KNOW, id) || KNOW[id] >= MOST) return;
  KNOW[id]++;
  const o = {};
  for (const k of HINTS) o[k] = KNOW[k];
  store.set('takeKnow', o);
}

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
