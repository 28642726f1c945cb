// Where One Take's camera stands: close, low and always moving. `take/shots` says
// what each situation wants to see; here the offsets of the camera and of its look
// point ease toward it, the picture is kept across a change of subject (the jet to
// the body and back glide, they never cut), and only a fall or `snap` cuts. The
// camera is placed upright, rolled and shaken; the shake draws from a source of its
// own, so a seeded run plays the same whether frames are drawn or not. Nothing
// allocates.
import { Vector3, Quaternion } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, X, Y, Z } from '../core/math.js';
import { V } from '../render/clouds.js';
import { K } from './run.js';
import { SHOT, shot } from './shots.js';
import { grain } from '../core/grain.js';

// Farther than this from the new subject, a change of subject cuts instead of gliding.
const KEEP = 120;
const SHAKE = 0.017;
// The fastest the camera moves about its subject, m/s: a long way from the wanted
// place (from the body back to the jet's chase place), a glide, not a whip.
const GLIDE = 150;

const off = new Vector3();
const look = new Vector3();
// The camera's own motion at the last placement, m/s (it carries on through a change
// of subject, whatever became of the old one).
const vel = new Vector3();
const prev = new Vector3();
// Numbers kept across frames live on a record (updated in place, nothing boxed).
const C = { roll: 0 };
let kind = '';
let subj = null;
let jump = true;

// The shake's own random source.
const rnd = grain(0x2545f491);
const held = new Quaternion();
const _at = new Vector3();
const _d = new Vector3();
const _q = new Quaternion();
const _r = new Quaternion();

// The next placement jumps to its shot instead of easing.
export function snap() { jump = true; }

// The kind of shot last placed.
export const kindShown = () => kind;

function cut() {
  off.copy(SHOT.off);
  look.copy(SHOT.look);
  C.roll = SHOT.tilt;
  S.fov = SHOT.fov;
  // The cloud history belongs to the old picture.
  if (V.uReset) V.uReset.value = 1;
}

// A small random turn of strength k; held while time stands.
function shake(q, k, dt) {
  if (dt > 0) {
    if (k > 0) {
      const a = (rnd() * 2 - 1) * k, b = (rnd() * 2 - 1) * k, c = (rnd() * 2 - 1) * 0.6 * k;
      held.setFromAxisAngle(X, a).multiply(_r.setFromAxisAngle(Y, b)).multiply(_r.setFromAxisAngle(Z, c));
    } else held.identity();
  }
  q.multiply(held);
}

// Places S.cam for this frame: true when placed, undefined without a jet to film.
export function camera(dt) {
  const cam = S.cam, me = S.me;
  if (!cam || !me || !me.pos) return undefined;
  const t = S.mode !== 'pause' && dt > 0 && Number.isFinite(dt) ? dt : 0;
  if (!shot(me, t)) return undefined;
  const at = SHOT.at;
  const turned = SHOT.kind !== kind || SHOT.subj !== subj;
  // Out of a fall the next take starts on a cut.
  const fell = turned && kind === 'wipe';
  prev.copy(cam.position);
  // A fall holds the picture still.
  if (turned && SHOT.kind !== 'wipe') cam.position.addScaledVector(vel, t);
  kind = SHOT.kind;
  subj = SHOT.subj;
  if (!Number.isFinite(S.fov)) S.fov = SHOT.fov;
  let cuts = jump || fell;
  jump = false;
  if (cuts) cut();
  else {
    if (turned) {
      // Keep the picture where it is, seen from the new subject, unless far from it.
      off.subVectors(cam.position, at);
      if (!(off.length() <= KEEP)) { cut(); cuts = true; } else {
        cam.getWorldDirection(_d);
        look.copy(off).addScaledVector(_d, Math.max(1, _at.subVectors(SHOT.look, SHOT.off).length()));
      }
    }
    const k = ease(SHOT.rate, t);
    _d.subVectors(SHOT.off, off).multiplyScalar(k);
    const step = _d.length(), most = GLIDE * t;
    if (step > most) _d.multiplyScalar(most / step);
    off.add(_d);
    look.lerp(SHOT.look, k);
    C.roll += (SHOT.tilt - C.roll) * ease(6, t);
    S.fov += (SHOT.fov - S.fov) * ease(kind === 'reel' ? 9 : 5, t);
  }
  cam.position.copy(at).add(off);
  if (cuts) vel.set(0, 0, 0);
  else if (t > 0) vel.subVectors(cam.position, prev).divideScalar(t);
  _at.copy(at).add(look);
  cam.up.set(0, 1, 0);
  cam.lookAt(_at);
  if (C.roll !== 0) cam.quaternion.multiply(_q.setFromAxisAngle(Z, C.roll));
  const k = Math.min(1.2, Number(S.shake) || 0) * SHAKE + (K.ph === 'fly' ? SHOT.wind : 0);
  shake(cam.quaternion, k, t);
  S.fov = clamp(S.fov, 1, 170);
  return true;
}
