// Starting and stopping replays and films. Stand-in until replays are built: a
// replay after a fight goes as one does with films switched off (the recorder's
// clips are dropped and nothing starts), and stopping only returns to the menu mode.
import { S, rec } from '../core/state.js';

export const HOW = {};

export function startReplay() {
  rec.reset();
  return false;
}
export function playFilm() { return false; }
export function stopReplay() {
  S.rep = null;
  if (S.mode === 'replay') S.mode = 'demo';
}
