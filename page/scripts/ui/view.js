// Screen helpers shared by the HUD and the menus: projecting world points, a radio
// speaker's signal quality and the minutes-and-seconds text.
// Stand-in until the HUD is built: `proj` and `mmss` are whole, `sigQ` answers 1.
import { Vector3 } from 'three';
import { S } from '../core/state.js';

const _p = new Vector3();

// A world point as [x, y, in front] in CSS pixels of the window.
export function proj(p, out = [0, 0, false]) {
  const cam = S.cam;
  if (!cam) { out[0] = 0; out[1] = 0; out[2] = false; return out; }
  _p.copy(p).applyMatrix4(cam.matrixWorldInverse);
  const front = _p.z < -1;
  _p.applyMatrix4(cam.projectionMatrix);
  out[0] = (_p.x * 0.5 + 0.5) * (S.W || 0);
  out[1] = (0.5 - _p.y * 0.5) * (S.H || 0);
  out[2] = front;
  return out;
}

export function sigQ() { return 1; }

// Seconds rounded up, never below 0, as m:ss.
export function mmss(s) {
  const t = Math.max(0, Math.ceil(Number.isFinite(s) ? s : 0));
  const m = Math.floor(t / 60), r = t % 60;
  return m + ':' + (r < 10 ? '0' : '') + r;
}
