// The seat camera, for now not placed here: `camera` leaves the camera to the jet's
// own (the dummy's while the player has no jet), and `snap` only notes the cut.
import { L } from './game.js';

export function snap() { L.cut = true; }
export function camera() {
  L.cut = false;
  return undefined;
}
