// Starting and stopping replays and films. Stand-in until replays are built:
// nothing starts, and stopping only returns to the menu mode.
import { S } from '../core/state.js';

export const HOW = {};

export function startReplay() { return false; }
export function playFilm() { return false; }
export function stopReplay() {
  S.rep = null;
  if (S.mode === 'replay') S.mode = 'demo';
}
