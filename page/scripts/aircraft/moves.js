// Signature moves. Placeholder until the manoeuvres are built: the eight move
// names exist so definitions can name them, and the `moves` plug-in holds its
// place in the registration order, but no move does anything yet.
import { plug } from '../core/plug.js';

const none = () => ({ name: '', hint: '', time: 0, cool: 1e9, use: () => false, step() {}, end() {}, ai: () => false });

export const MOVES = {
  snap: none(), flick: none(), dash: none(), mend: none(),
  cloak: none(), flip: none(), jam: none(), blink: none(),
};

const NO_MOVE = none();

// The move of a definition; for now always "no move".
export function moveOf(def) { return NO_MOVE; }
// Starting a move is refused until moves exist.
export function use(p) { return false; }
// Nothing runs inside the flight step yet.
export function runMove(p, dt, I) {}

export const moves = plug({ id: 'moves' });
