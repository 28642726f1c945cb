// Sky feature: time of day, weather, lightning and snow.
// For now only `relight` works, over the day sky; the skies, their blending, the
// lightning and the snow are still to come. The `sky` plug-in holds its place in the
// registration order and has no hooks yet.
import { Color } from 'three';
import { plug } from '../core/plug.js';
import { S } from '../core/state.js';
import { U } from '../render/gl.js';

// The day sky's own light, taken from the shared uniforms the first time it is
// re-lit (after start-up has baked the sky): every look is laid over these.
const base = { taken: false, sunE: new Color(), amb: new Color(), hor: new Color(), sky: new Color(), haz: 1 };

function take() {
  if (base.taken) return;
  base.taken = true;
  base.sunE.copy(U.uSunE.value);
  base.amb.copy(U.uAmb.value);
  base.hor.copy(U.uHor.value);
  base.sky.copy(U.uSkyMul.value);
  base.haz = U.uHaz.value;
}

// Channel i of a multiplier: an RGB list, one number for all three, or 1 when missing.
function k(m, i) {
  const v = Array.isArray(m) ? m[i] : m;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

function times(out, from, m) {
  out.setRGB(from.r * k(m, 0), from.g * k(m, 1), from.b * k(m, 2));
}

// Lays a look's light multipliers { sun, amb, sky (RGB each), haz } over the sky;
// null puts the sky's own light back. Allocates nothing.
export function relight(l) {
  take();
  const on = !!l && typeof l === 'object';
  times(U.uSunE.value, base.sunE, on ? l.sun : 1);
  times(U.uAmb.value, base.amb, on ? l.amb : 1);
  times(U.uHor.value, base.hor, on ? l.sky : 1);
  times(U.uSkyMul.value, base.sky, on ? l.sky : 1);
  U.uHaz.value = base.haz * k(on ? l.haz : 1, 0);
  if (S.sunL) S.sunL.color.copy(U.uSunE.value);
  if (S.cpSun) S.cpSun.color.copy(U.uSunE.value);
}

plug({ id: 'sky' });
