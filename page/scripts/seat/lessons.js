// What the player has learned in Last Seat, over every match (the stored `lastKnow`):
// how often he started reeling in ("grab"), left a jet into a fall ("jump") and came
// from a ride into a seat ("steal"), each a whole 0..9. Read once, written on change.
import { store } from '../core/state.js';

export const LESSONS = Object.freeze(['grab', 'jump', 'steal']);
export const KNOWN = 3;
const MOST = 9;

const KNOW = { grab: 0, jump: 0, steal: 0 };
let read = false;

// A stored count as a whole 0..9; anything else is 0.
export function whole(v) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return 0;
  const n = Math.floor(v);
  return n < 0 ? 0 : n > MOST ? MOST : n;
}

export function load() {
  const v = store.get('lastKnow', {});
  const o = v && typeof v === 'object' && !Array.isArray(v) ? v : null;
  for (const id of LESSONS) KNOW[id] = o && Object.hasOwn(o, id) ? whole(o[id]) : 0;
  read = true;
  return KNOW;
}

export function known(id) {
  if (!read) load();
  return Object.hasOwn(KNOW, id) ? KNOW[id] : 0;
}

export function learn(id) {
  if (!read) load();
  if (!Object.hasOwn(KNOW, id) || KNOW[id] >= MOST) return;
  KNOW[id]++;
  store.set('lastKnow', { grab: KNOW.grab, jump: KNOW.jump, steal: KNOW.steal });
}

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
