// The player's weapon control and everything in the air that is not a jet.
// Stand-in until weapons are built: no shots, no munitions; a plane that goes into
// the ground is hidden and explodes.
import { Vector3 } from 'three';
import { boom } from './plane.js';

export function weapons() {}
export function pickTarget() { return null; }

// Where a's gun must aim to hit b; the stand-in aims at b itself.
export function leadPoint(a, b, out = new Vector3()) { return out.copy(b.pos); }
export function shootGun() {}
export function dropFlares() {}
export function fireMissile() { return null; }
export function warnMissile() {}
export function smoke() {}
export function projectiles() {}
export function dropMissile() {}
export function slide() { return false; }
export function shootFrom() {}

// A plane goes into the ground: the wreck is hidden and the explosion made once.
export function crash(p) {
  if (p.gone) return;
  p.gone = true;
  p.gt = 0;
  if (p.J && p.J.root) p.J.root.visible = false;
  boom(p.pos, p.vel, 1.4);
}
