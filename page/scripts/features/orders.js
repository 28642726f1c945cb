// The player's standing orders to the wingmen on keys 1 to 4: the order is set, said,
// sent to the squad (event `c`), the wingmen choose again and one of them answers.
import { S, hit } from '../core/state.js';
import { plug } from '../core/plug.js';
import { ev } from '../net/room.js';
import { pick, random } from '../core/math.js';
import { chooseTarget } from '../sim/ai.js';
import { up } from '../sim/plane.js';
import { call } from '../audio/comms.js';

export const ORDERS = Object.freeze(['attack', 'cover', 'form', 'free']);
export const KEYS = Object.freeze(['Digit1', 'Digit2', 'Digit3', 'Digit4']);
export const GIVE = Object.freeze(['Two, attack my target.', 'Cover me!', 'Form up on me.', 'Weapons free. Pick your own.']);
export const REPLY = Object.freeze([
  Object.freeze(['On him.', "Copy, he's mine."]),
  Object.freeze(["I've got your back.", 'Copy, covering.']),
  Object.freeze(['Forming up.', 'Back on your wing.']),
  Object.freeze(['Copy, engaging.']),
]);
// A squad mate's order as the squad link says it in his callsign (voice "Mate").
export const MATE = Object.freeze(['Attack my target!', 'I need cover!', 'Form up on me.', 'Weapons free.']);

const PRI = Object.freeze({ pri: 1 });
const NONE = Object.freeze({});
const idOk = (v) => (typeof v === 'number' && Number.isFinite(v)) || (typeof v === 'string' && v.length > 0 && v.length <= 64);

// Gives order i (0 attack, 1 cover, 2 form, 3 free); false for anything else.
export function give(i) {
  if (!(Number.isInteger(i) && i >= 0 && i < ORDERS.length)) return false;
  S.order = ORDERS[i];
  call('Skarvel One', GIVE[i], PRI);
  const T = S.target;
  ev('c', i, T && idOk(T.id) ? T.id : 0);
  const list = S.planes;
  let first = null;
  for (let k = 0; k < list.length; k++) {
    const p = list[k];
    if (!p.aiAlly || p.remote || !p.alive || !p.ai) continue;
    const A = p.ai;
    const was = A.tgt;
    A.tgt = chooseTarget(p) || null;
    if (A.tgt !== was) A.seen = S.time;
    A.tt = 3 + 3 * random();
    if (!first && up(p)) first = p;
  }
  if (first) call(first.name || 'Skarvel Two', pick(REPLY[i]), NONE);
  return true;
}

export const orders = plug({
  id: 'orders',
  pilot() {
    if (S.mode !== 'play') return;
    for (let i = 0; i < KEYS.length; i++) {
      if (hit[KEYS[i]]) { give(i); return; }
    }
  },
});

// What this module says on the radio, for the voice generator: speaker, pack, calls
// ("|" splits phrases); `twice` for calls made under a key, which get a second take.
export const LINES = Object.freeze([
  { voice: 'Skarvel One', pack: 'wing', words: GIVE },
  ...['Skarvel Two', 'Skarvel Three'].map((voice) => ({ voice, pack: 'wing', words: REPLY.flat() })),
  { voice: 'Mate', pack: 'wing', words: MATE },
]);
