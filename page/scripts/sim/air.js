// The air around the player's jet: roughness, lift, shock waves.
// Stand-in until the air is built: still air, the airframe sitting exactly in its
// flight path; the `air` plug-in holds its place in the registration order.
import { Quaternion, Vector3 } from 'three';
import { plug } from '../core/plug.js';

export const WIND = Object.freeze(new Vector3(13, 0, 6));
export const LEVEL = Object.freeze({ calm: 0.3, normal: 1, wild: 1.7 });

export const air = {
  rough: 0, load: 0, slip: 0, hard: 0, stored: 0, kick: 0, lift: 0, agl: 10000, level: 'normal',
  q: new Quaternion(), off: new Vector3(), cam: new Vector3(), punch: 0,
};

export function law(p, dt, I) {}
export function feel(p, dt, pull = 0, calm = false, I = null) {}
export function knock(k, dir) {}
export function reset() {
  air.rough = air.load = air.slip = air.hard = air.stored = air.kick = air.lift = air.punch = 0;
  air.agl = 10000;
  air.q.identity();
  air.off.set(0, 0, 0);
  air.cam.set(0, 0, 0);
}
// The camera's tremble of strength k: none in still air.
export function tremble(out, k) { return out.identity(); }

plug({ id: 'air', reset });
