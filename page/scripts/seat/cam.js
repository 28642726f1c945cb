// The seat camera: the camera while the player has no jet and after the match is
// over. `seat/shots` says what each situation wants to see; here the offsets of the
// camera and of its look point ease toward it (or jump on a cut), the camera is
// placed upright, rolled, and shaken. The shake draws from a source of its own, so a
// seeded match runs the same whether frames are drawn or not. Nothing allocates.
import { Vector3, Quaternion } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, X, Y, Z } from '../core/math.js';
import { V } from '../render/clouds.js';
import { L } from './game.js';
import { SHOT, shot } from './shots.js';
import { grain } from '../core/grain.js';

// Farther than this from the new subject, a change of shot cuts instead of gliding.
const KEEP = 70;
const SHAKE = 0.017;

const off = new Vector3();
const look = new Vector3();
// Numbers kept across frames live on a record: a record's number field is updated in
// place, where a module variable would box a fresh number every frame.
const C = { roll: 0 };
let kind = '';
let subj = null;
let jump = true;

// The shake's own random source.
const rnd = grain(0x9e3779b9);
const held = new Quaternion();
const _at = new Vector3();
const _d = new Vector3();
const _q = new Quaternion();
const _r = new Quaternion();

// The kind of shot last shown ('jet' while the jet's own camera had it).
export const kindShown = () => kind;

// The next placement jumps to its shot instead of easing.
export function snap() { jump = true; }

function cut() {
  off.copy(SHOT.off);
  look.copy(SHOT.look);
  C.roll = SHOT.tilt;
  S.fov = SHOT.fov;
  // The cloud history belongs to the old picture.
  if (V.uReset) V.uReset.value = 1;
}

// A random turn of strength k, mostly about the view axis; held while time stands.
function shake(q, k, dt) {
  if (dt > 0) {
    if (k > 0) {
      const a = (rnd() * 2 - 1) * 0.3 * k, b = (rnd() * 2 - 1) * 0.3 * k, c = (rnd() * 2 - 1) * 0.7 * k;
      held.setFromAxisAngle(X, a).multiply(_r.setFromAxisAngle(Y, b)).multiply(_r.setFromAxisAngle(Z, c));
    } else held.identity();
  }
  q.multiply(held);
}

function setFov(cam, fov) {
  if (Math.abs(cam.fov - fov) > 0.01) { cam.fov = fov; cam.updateProjectionMatrix(); }
}

// Places S.cam for this frame: true when placed, undefined to leave it to the jet's
// own camera.
export function camera(dt) {
  const cam = S.cam, me = L.me;
  if (L.cut) { L.cut = false; jump = true; }
  if (!cam || !me || !me.pos) return undefined;
  const t = dt > 0 && Number.isFinite(dt) ? dt : 0;
  const was = jump;
  jump = false;
  if (!shot(me, t)) { kind = 'jet'; subj = null; return undefined; }
  const at = SHOT.at;
  const turned = SHOT.kind !== kind || SHOT.subj !== subj;
  kind = SHOT.kind;
  subj = SHOT.subj;
  if (!Number.isFinite(S.fov)) S.fov = SHOT.fov;
  if (was || (off.lengthSq() < 1e-6 && look.lengthSq() < 1e-6)) cut();
  else {
    if (turned) {
      // Keep the picture where it is, seen from the new subject, unless far from it.
      off.subVectors(cam.position, at);
      if (off.length() > KEEP) cut();
      else {
        cam.getWorldDirection(_d);
        look.copy(off).addScaledVector(_d, _at.subVectors(SHOT.look, SHOT.off).length());
      }
    }
    const k = ease(SHOT.rate, t);
    off.lerp(SHOT.off, k);
    look.lerp(SHOT.look, k);
    C.roll += (SHOT.tilt - C.roll) * ease(7, t);
    S.fov += (SHOT.fov - S.fov) * ease(6, t);
  }
  cam.position.copy(at).add(off);
  _at.copy(at).add(look);
  cam.up.set(0, 1, 0);
  cam.lookAt(_at);
  if (C.roll !== 0) cam.quaternion.multiply(_q.setFromAxisAngle(Z, C.roll));
  shake(cam.quaternion, Math.min(1.3, (S.shake || 0) + SHOT.wind) * SHAKE, t);
  setFov(cam, clamp(S.fov, 1, 170));
  cam.updateMatrixWorld();
  return true;
}
