// Where One Take's camera stands. For now a plain chase camera: behind the jet along
// its velocity, a little above, looking ahead, easing after the jet (jumping after
// `snap`); during a wipe it stays where it was and looks at the jet's last place.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { ease } from '../core/math.js';
import { V } from '../render/clouds.js';
import { K } from './run.js';

const _want = new Vector3(), _at = new Vector3(), _d = new Vector3();
let jump = true;

export function snap() { jump = true; }

export function camera(dt) {
  const cam = S.cam, me = S.me;
  if (!cam || !me) return undefined;
  if (K.ph === 'wipe') {
    cam.up.set(0, 1, 0);
    _at.copy(me.pos); _at.y += 4;
    cam.lookAt(_at);
    return true;
  }
  const half = me.craft && me.craft.size ? me.craft.size.span / 2 : 7.4;
  const big = Math.max(1, half / 7.4);
  _d.copy(me.vel);
  if (!(_d.lengthSq() > 1e-6)) _d.copy(me.f);
  _d.normalize();
  const back = (20 + 4 * (me.burn || 0)) * big;
  _want.copy(me.pos).addScaledVector(_d, -back);
  _want.y += 7.4 * big;
  if (jump) {
    cam.position.copy(_want);
    jump = false;
    // A cut: the picture's history starts again.
    if (V.uReset) V.uReset.value = 1;
  } else cam.position.lerp(_want, ease(16, dt));
  _at.copy(me.pos).addScaledVector(_d, 70);
  _at.y += 3.5;
  cam.up.set(0, 1, 0);
  cam.lookAt(_at);
  S.fov += (68 + 13 * (me.burn || 0) - S.fov) * ease(5, dt);
  return true;
}
