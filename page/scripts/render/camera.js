// Places the main camera every frame. Stand-in until the cameras are built: the
// slow orbit round the jet in the menus and a plain chase view otherwise.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { groundH } from './world.js';

const _at = new Vector3();

export function camera(dt) {
  const cam = S.cam, me = S.me;
  if (!cam || S.mode === 'replay') return false;
  if (!me || !me.pos) { cam.updateMatrixWorld(); return false; }
  const half = me.craft && me.craft.span ? me.craft.span / 2 : 7.4;
  const big = Math.max(1, half / 7.4);
  const menu = S.mode === 'demo' || S.mode === 'squad';
  let fov = 60;
  if (menu || !me.f) {
    S.orbit += 0.1 * dt;
    const o = S.orbit;
    // Far enough that the jet sits beside the menu's cards, not behind them.
    cam.position.set(me.pos.x + 46 * Math.sin(o) * big, me.pos.y + (9 + 7 * Math.sin(0.7 * o)) * big,
      me.pos.z + 46 * Math.cos(o) * big);
    _at.set(me.pos.x - 16 * Math.cos(o) * big, me.pos.y, me.pos.z + 16 * Math.sin(o) * big);
    cam.lookAt(_at);
    fov = 46;
  } else {
    const back = (me.craft && me.craft.back) || 22.5, up = (me.craft && me.craft.up) || 5.4;
    cam.position.copy(me.pos).addScaledVector(me.f, -back).addScaledVector(me.u, up);
    _at.copy(me.pos).addScaledVector(me.f, 60);
    cam.up.copy(me.u);
    cam.lookAt(_at);
    cam.up.set(0, 1, 0);
    fov = (me.craft && me.craft.fov) || 60;
  }
  const floor = groundH(cam.position.x, cam.position.z) + 3;
  if (cam.position.y < floor) cam.position.y = floor;
  if (Math.abs(cam.fov - fov) > 0.01) { cam.fov = fov; cam.updateProjectionMatrix(); }
  cam.updateMatrixWorld();
  return false;
}
