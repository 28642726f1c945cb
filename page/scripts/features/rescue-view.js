// What the player sees of a rescue: the camera out of the seat, the prompt, the bare
// HUD's marks and lines, and the shadow box. Every answer is a reused record and
// every text is made once (or once per new value), so a frame allocates nothing.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, ease, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { V } from '../render/clouds.js';
import { pad } from '../ui/pad.js';

export const JUMP = 60;          // farther than this from its place the camera jumps
export const MARK_RANGE = 6000;
export const WINDOW = 2.6;       // seconds to eject after being shot down
const NM = 1852;

// ---- The camera ------------------------------------------------------------------

const _want = new Vector3(), _at = new Vector3();
const dirX = (h) => Math.sin(h), dirZ = (h) => -Math.cos(h);

// Places cam for the record R (pilot at R.pos facing R.yaw); sets S.fov.
export function place(R, cam, dt) {
  const look = 1.8 * clamp(Number(pad.lx) || 0, -1, 1);
  R.look += (look - R.look) * ease(5, dt);
  const p = R.pos;
  let fov = 62, rate = 7;
  if (R.ph === 'seat') {
    const h = R.yaw + 0.7;
    _want.set(p.x - 11 * dirX(h), p.y + 1.5, p.z - 11 * dirZ(h));
    _at.copy(p);
    fov = 55; rate = 5;
  } else if (R.ph === 'chute') {
    const h = R.yaw + R.look;
    _want.set(p.x - 15 * dirX(h), p.y + 8.5, p.z - 15 * dirZ(h));
    _at.set(p.x, p.y + 2.8, p.z);
    fov = 58;
  } else if (R.ph === 'aboard' && R.heli) {
    const H = R.heli, h = H.yaw + 0.8 + 0.1 * R.t;
    _want.set(H.pos.x + 22 * dirX(h), 0, H.pos.z + 22 * dirZ(h));
    _want.y = groundH(_want.x, _want.z) + 3.5;
    _at.copy(H.pos);
    fov = 50;
  } else {
    // Over the shoulder, lower when crouched, looking up or down the slope ahead.
    const h = R.yaw + R.look, c = R.crouch;
    const fx = dirX(h), fz = dirZ(h);
    const back = c ? 3.4 : 4.6, up = c ? 1.0 : 1.85, raise = c ? 1.0 : 1.75;
    _want.set(p.x - back * fx + 0.9 * -fz, p.y + up, p.z - back * fz + 0.9 * fx);
    const slope = clamp((groundH(p.x + 26 * fx, p.z + 26 * fz) - groundH(p.x, p.z)) / 26, -0.35, 0.6);
    _at.set(p.x + 12 * fx, p.y + raise + 6 * slope, p.z + 12 * fz);
  }
  if (!R.camOn || R.cam.distanceToSquared(_want) > JUMP * JUMP) {
    R.cam.copy(_want);
    R.camOn = true;
    V.uReset.value = 1;
  } else R.cam.lerp(_want, ease(rate, dt));
  cam.position.copy(R.cam);
  cam.up.set(0, 1, 0);
  cam.lookAt(_at);
  const s = S.shake > 0 ? 0.02 * S.shake : 0;
  if (s > 0) { cam.rotateX(rnd(s)); cam.rotateY(rnd(s)); }
  S.fov = fov;
}

// ---- The prompt ------------------------------------------------------------------

export const TEXT = Object.freeze({
  eject: 'Press Space to eject',
  steer: 'Steer the parachute',
  steerInfo: 'Left and right to turn. Up to glide further.',
  run: 'Run to the helicopter',
  inbound: 'Helicopter inbound',
  trees: 'You are in the trees.',
  open: 'Get into the trees.',
  down: ' Hold Q to stay down.',
  flare: ' E: flare.',
});
const INFO = [[TEXT.open + TEXT.down, TEXT.open + TEXT.down + TEXT.flare],
  [TEXT.trees + TEXT.down, TEXT.trees + TEXT.down + TEXT.flare]];
const PROMPT = { title: '', info: '', bar: null };
let secsN = -1, secsS = '';
export const rescueIn = (n) => 'Rescue in ' + n + ' seconds';

// The prompt while ejection is possible (left the share of the window left), or for
// the record R; null when there is none.
export function prompt(R, left) {
  if (!R) {
    if (!(left >= 0)) return null;
    PROMPT.title = TEXT.eject; PROMPT.info = ''; PROMPT.bar = clamp(left, 0, 1);
    return PROMPT;
  }
  if (R.ph === 'chute') {
    PROMPT.title = TEXT.steer; PROMPT.info = TEXT.steerInfo; PROMPT.bar = null;
    return PROMPT;
  }
  if (R.ph !== 'ground') return null;
  const H = R.heli;
  PROMPT.info = INFO[R.trees ? 1 : 0][R.flares > 0 ? 1 : 0];
  PROMPT.bar = clamp(R.seen, 0, 1);
  if (H && H.ready) { PROMPT.title = TEXT.run; PROMPT.info = ''; PROMPT.bar = null; } else if (H) PROMPT.title = TEXT.inbound;
  else {
    const n = Math.max(0, Math.ceil(R.eta));
    if (n !== secsN) { secsN = n; secsS = rescueIn(n); }
    PROMPT.title = secsS;
  }
  return PROMPT;
}

// ---- The bare HUD ------------------------------------------------------------------

const MARKS = [];
const BARE = { marks: [], lines: [] };
const HELI_MARK = { p: null, n: '', c: 'blue', arrow: true, d: 0, s: null };
const LOOK = Object.freeze({
  seen: Object.freeze(['THEY SEE YOU', 'red']),
  looking: Object.freeze(['THEY ARE LOOKING', 'amb']),
  hidden: Object.freeze(['HIDDEN', 'blue']),
});
const HEALTH = ['', 'red'];
let hpN = -1, heliN = -1;
const TENTHS = Array.from({ length: Math.ceil(MARK_RANGE / NM * 10) + 2 }, (_, i) => (i / 10).toFixed(1));
export const heliText = (m) => 'ANGEL SIX ' + m + ' m';
export const healthText = (n) => 'HEALTH ' + n + '%';

function markOf(i) {
  while (MARKS.length <= i) MARKS.push({ p: null, n: '', c: 'red', arrow: false, d: 0, s: null });
  return MARKS[i];
}

// Marks on the enemies about him (and the helicopter once he is down), and how well
// he is hidden; null in the seat-less moments before he is out.
export function bare(R) {
  if (!R) return null;
  const at = R.pos;
  BARE.marks.length = 0;
  BARE.lines.length = 0;
  const list = S.planes;
  let n = 0;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (!q.foe || !q.alive || q.gone || q.gs || q.away) continue;
    const d = q.pos.distanceTo(at);
    if (!(d <= MARK_RANGE)) continue;
    const m = markOf(n++);
    m.p = q.pos;
    m.n = TENTHS[Math.min(TENTHS.length - 1, Math.round((d / NM) * 10))];
    BARE.marks.push(m);
  }
  const ground = R.ph === 'ground';
  if (ground && R.heli) {
    const m = Math.round(R.heli.pos.distanceTo(at));
    if (m !== heliN) { heliN = m; HELI_MARK.n = heliText(m); }
    HELI_MARK.p = R.heli.pos;
    BARE.marks.push(HELI_MARK);
  }
  if (ground) BARE.lines.push(R.seen > 0.6 ? LOOK.seen : R.seen > 0.2 ? LOOK.looking : LOOK.hidden);
  const hp = R.prop ? R.prop.hp : 100;
  if (R.prop && hp < 100 && R.prop.alive) {
    const k = Math.max(0, Math.round(hp));
    if (k !== hpN) { hpN = k; HEALTH[0] = healthText(k); }
    BARE.lines.push(HEALTH);
  }
  return BARE;
}

// ---- Shadows ----------------------------------------------------------------------

const SHADE = { p: new Vector3(), half: 7 };

// The shadow box round him, or round him and the helicopter once it is close; none
// in the seat or high under the canopy.
export function shadows(R) {
  if (!R || R.ph === 'seat') return undefined;
  if (R.ph === 'chute' && R.pos.y - groundH(R.pos.x, R.pos.z) > 60) return undefined;
  const H = R.heli;
  const d = H ? H.pos.distanceTo(R.pos) : Infinity;
  if (!(d <= 44)) {
    SHADE.p.copy(R.pos);
    SHADE.half = 7;
  } else {
    SHADE.p.addVectors(R.pos, H.pos).multiplyScalar(0.5);
    SHADE.half = Math.max(14, d / 2 + 11);
  }
  return SHADE;
}
