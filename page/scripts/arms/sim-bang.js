// How a munition, shell or decoy going off shows: its named explosion, light, sound,
// the film's record of it and the camera's shake. The damage is the caller's.
import { S, rec } from '../core/state.js';
import { emit } from '../core/plug.js';
import { clamp } from '../core/math.js';
import { fx, blowUp } from './look.js';
import { play } from './sound.js';
import { NONE, ZERO, num, nameOf, ext } from './sim-common.js';

const LOUD = Object.freeze({ pop: 0.35, split: 0.3, flak: 0.5, ground: 0.7, bomb: 1.5, snow: 1, flakbig: 1.4, emp: 1 });
const LIGHT_EMP = Object.freeze({ k: 3.2, c: Object.freeze([0.4, 0.7, 1]), r: 160, life: 0.8 });

function camPoint() {
  if (S.cam && S.cam.position) return S.cam.position;
  return S.me ? S.me.pos : null;
}

export function bang(a, p, v, surf = 'air', quiet = false) {
  const L = (a && a.look) || NONE;
  const b = L.boom;
  const name = nameOf(b) || 'fireball';
  const size = Array.isArray(b) ? num(b[1], 1) : b ? 1 : 0.42;
  const vel = v || ZERO;
  if (name === 'fireball') { ext.boom(p, vel, size); return; }
  blowUp(fx, name, p, vel, size, surf || 'air');
  const loud = LOUD[name] !== undefined ? LOUD[name] : 0.6;
  if (name === 'emp') emit('light', p, LIGHT_EMP);
  else emit('boom', p, size * loud);
  rec.event('fx', { p, v: vel, n: name, s: size, sf: surf || 'air' });
  if (!quiet) play((a && a.sound && a.sound.hit) || 'boom', p, size);
  const c = camPoint();
  if (c) {
    const s = clamp(1.3 * size * loud - p.distanceTo(c) / (260 + 200 * loud), 0, 1.6);
    if (s > S.shake) S.shake = s;
  }
}
