// Places the main camera every frame: the menu orbit, the wreck orbit, the service
// orbit at a base, the chase and cockpit views with target and pad looks, unless
// a plug-in answers the question `camera`. Nothing here allocates.
import { Quaternion, Vector3 } from 'three';
import { S, key, camQ, padQ } from '../core/state.js';
import { ask } from '../core/plug.js';
import { clamp, ease, X, Y } from '../core/math.js';
import { air, tremble } from '../sim/air.js';
import { pad } from '../ui/pad.js';
import { groundH } from './world.js';
import { nearest, world, HB, SPOT } from '../world/base.js';

const _v = new Vector3(), _w = new Vector3(), _at = new Vector3(), _up = new Vector3();
const _q = new Quaternion(), _r = new Quaternion(), _t = new Quaternion();
const smooth = (t) => t * t * (3 - 2 * t);
const DEF = { back: 22.5, up: 5.4, look: -0.045, fov: 60, cockpitFov: 68 };

function setFov(cam, fov) {
  if (Math.abs(cam.fov - fov) > 0.01) { cam.fov = fov; cam.updateProjectionMatrix(); }
}

function floor(cam, h) {
  const g = groundH(cam.position.x, cam.position.z) + h;
  if (!(cam.position.y >= g)) cam.position.y = g;
}

// Places S.cam for this frame; true when the cockpit view is on.
export function camera(dt) {
  const cam = S.cam;
  if (!cam || S.mode === 'replay') return false;
  const me = S.me;
  const menu = S.mode === 'demo' || S.mode === 'squad';
  if (!menu && ask('camera', dt) === true) {
    floor(cam, 1.2);
    setFov(cam, S.fov);
    cam.updateMatrixWorld();
    return false;
  }
  // Without a jet there is nothing to follow: the camera stays put.
  if (!me || !me.pos) { cam.updateMatrixWorld(); return false; }
  const c = (me.craft && me.craft.camera) || DEF;
  const half = me.craft && me.craft.size ? me.craft.size.span / 2 : 7.4;
  const big = Math.max(1, half / 7.4);
  const serv = me.gs === 'serv';
  const cp = S.view === 1 && me.alive && !menu && S.mode !== 'load' && !serv;
  if (me.J && me.J.body) me.J.body.visible = !cp;
  const flying = S.mode === 'play' && me.alive && !me.gs;
  const burn = me.burn || 0;
  const shake = 0.02 * (S.shake || 0) + (flying ? 0.0042 * air.load + 0.0011 * air.rough : 0) + 0.0006 * burn;
  const tg = S.target;
  const looking = !!key.KeyV && !!tg && !!tg.alive && !me.gs;
  let ground = me.gs ? 1 : 3;
  if (menu) {
    S.orbit += 0.1 * dt;
    const o = S.orbit;
    cam.position.set(me.pos.x + 21 * Math.sin(o) * big, me.pos.y + (5.5 + 5 * Math.sin(0.7 * o)) * big, me.pos.z + 21 * Math.cos(o) * big);
    _at.set(me.pos.x - 5.5 * Math.cos(o), me.pos.y, me.pos.z + 5.5 * Math.sin(o));
    cam.up.set(0, 1, 0);
    cam.lookAt(_at);
    S.fov = 46;
  } else if (!me.alive) {
    S.orbit += 0.22 * dt;
    const o = S.orbit, r = 55 + 9 * S.deadT;
    _v.set(me.pos.x + r * Math.cos(o), me.pos.y + 20 + 2 * S.deadT, me.pos.z + r * Math.sin(o));
    const g = groundH(_v.x, _v.z) + 14;
    if (_v.y < g) _v.y = g;
    cam.position.lerp(_v, ease(3.5, dt));
    cam.up.set(0, 1, 0);
    cam.lookAt(me.pos);
    S.fov += (55 - S.fov) * ease(2, dt);
  } else if (serv) {
    S.orbit += 0.11 * dt;
    const o = S.orbit;
    const b = me.lb || nearest(me.pos);
    world(b, SPOT[0] + 21 * big * Math.cos(o), SPOT[1] + 17 * big * Math.sin(o), HB + 3.4 + 1.8 * Math.sin(0.6 * o), me.pos, cam.position);
    _at.set(me.pos.x, HB + 2.4, me.pos.z);
    cam.up.set(0, 1, 0);
    cam.lookAt(_at);
    S.fov = 48;
  } else {
    camQ.slerp(me.q, ease(cp ? 60 : flying ? 6.5 - 2.2 * air.hard : 6.5, dt));
    const sp = me.sp || 0;
    const dash = !!(me.mv && me.mv.on && me.craft && me.craft.moves === 'dash');
    const want = (cp ? c.cockpitFov : c.fov) + 7 * burn + clamp(0.03 * (sp - 250), -3, 5) + (dash ? 9 : 0) + (flying ? air.punch || 0 : 0);
    S.fov += (want - S.fov) * ease(flying ? 4.5 : 2.5, dt);
    const q = cam.quaternion;
    if (cp) {
      const eye = me.J && me.J.eye;
      if (eye) _v.copy(eye).applyQuaternion(me.q); else _v.set(0, 1, -4).applyQuaternion(me.q);
      cam.position.copy(me.pos).add(_v);
      q.copy(me.q);
      if (flying) { _t.identity().slerp(air.q, 0.55); q.multiply(_t); }
    } else {
      _v.set(0, c.up - 0.12 * (me.g || 1), c.back + 2.4 * burn + clamp(0.012 * (sp - 240), -1, 2)).applyQuaternion(camQ);
      cam.position.copy(me.pos).add(_v);
      q.copy(camQ).multiply(_q.setFromAxisAngle(X, c.look));
      if (flying) {
        cam.position.add(air.cam);
        cam.position.addScaledVector(me.f, -2.6 * (air.kick || 0));
        q.multiply(_q.setFromAxisAngle(Y, -0.05 * (S.sx || 0))).multiply(_q.setFromAxisAngle(X, 0.035 * (S.sy || 0)));
      }
    }
    // Looking at the target: the look orientation blends in and out at 5 a second.
    S.padK = clamp(S.padK + (looking ? 5 : -5) * dt, 0, 1);
    if (looking) {
      _w.copy(tg.pos).sub(cp ? cam.position : me.pos).normalize();
      if (!cp) {
        _up.copy(me.u || Y);
        _v.copy(me.pos).addScaledVector(_w, 1.5 - c.back).addScaledVector(_up, c.up - 0.4);
        cam.position.lerp(_v, smooth(S.padK));
      }
      _at.copy(cam.position).add(_w);
      _r.copy(cam.quaternion);
      cam.up.copy(me.u || Y);
      cam.lookAt(_at);
      padQ.copy(cam.quaternion);
      cam.quaternion.copy(_r);
    }
    if (S.padK > 0) q.slerp(padQ, smooth(S.padK));
    // Pad look with the right stick.
    const sx = pad.on ? pad.x || 0 : 0, sy = pad.on ? pad.y || 0 : 0;
    S.lookX += (sx * (cp ? 2 : 2.7) - S.lookX) * ease(8, dt);
    S.lookY += (0.9 * sy - S.lookY) * ease(8, dt);
    if (Math.abs(S.lookX) + Math.abs(S.lookY) > 0.01) {
      if (cp) q.multiply(_q.setFromAxisAngle(Y, -S.lookX)).multiply(_q.setFromAxisAngle(X, -S.lookY));
      else {
        q.copy(camQ).multiply(_q.setFromAxisAngle(Y, -S.lookX)).multiply(_q.setFromAxisAngle(X, -0.8 * S.lookY));
        _v.set(0, c.up, c.back + 0.5).applyQuaternion(q);
        cam.position.copy(me.pos).add(_v);
      }
    }
    if (shake > 0) q.multiply(tremble(_t, shake));
    ground = me.gs ? 1 : 3;
  }
  floor(cam, ground);
  setFov(cam, S.fov);
  cam.updateMatrixWorld();
  return cp;
}
