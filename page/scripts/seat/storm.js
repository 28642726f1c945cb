// The storm, for now only its eye: `start` puts the eye at the match's centre and the
// rounds set its radius. No wall is drawn, the eye never walks, and the look is the
// base light as it stands.
import { SIZE } from '../render/gl.js';
import { V } from '../render/clouds.js';
import { L } from './game.js';

export { SIZE, V };

export function start(x, z) {
  L.zone.x = Number.isFinite(x) ? x : 0;
  L.zone.z = Number.isFinite(z) ? z : 0;
}
export function settle() {}
export function stop() {}
export function step() {}
export function frame() {}
// How deep the camera is in the storm, 0..1: nothing to see yet.
export function inside() { return 0; }
