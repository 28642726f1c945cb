// Last Seat's squad link, for now off: every match is played on this machine alone.
// It keeps the final names so the mode and the seat modules call it as they will;
// `here`, `lead` and `mineToRun` answer as for a solo match, the senders send nothing,
// and other machines reach the match only through `link.acts` (the mode's actions).
import { S } from '../core/state.js';
import { L, nerve } from './game.js';

export const link = {
  on: false, host: true, id: 0, seed: null, wreck: new Map(), pend: new Map(), acts: null, played: 0,
  people: [], cast: [], where: null,
};

export const lead = () => true;
export const here = () => true;
export const mineToRun = () => true;
export function own() {}
export function force() {}
export function tell() {}
export function strike() {}
export function hurtBody() {}
export function flares() {}
export function glide() {}
export function state() { return undefined; }
export function tick() {}
export function hearPilot() {}
export function hearLead() {}
export function hearEvent() {}

// The plane with that jet number, not the dummy and not gone.
export function jet(no) {
  if (!Number.isInteger(no)) return null;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.no === no && p !== L.dummy && !p.gone) return p;
  }
  return null;
}

// A stand-in shooter for a pilot without a jet.
export function ghost(P) {
  return { id: 'g' + P.i, pilot: P, name: P.name, foe: P.me ? false : P.side, pos: P.pos, ghost: true };
}

// Nerve for a human: solo, that is the player, here.
export function reward(P, k) { nerve(P, k); }

// Finish a pilot off; solo, every pilot is run here.
export function slay(P, how, by) {
  const acts = link.acts;
  if (P && acts && typeof acts.die === 'function') acts.die(P.i, how, by ? by.i : -1);
}

export function stop() {
  link.on = false;
  link.host = true;
  link.seed = null;
  link.wreck.clear();
  link.pend.clear();
}
