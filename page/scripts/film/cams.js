// The film's camera: the replay's cameras or the film's own placed for the shot, an
// operator on the hand-held ones who lags, overshoots and settles, the hand-held wobble
// and the shake, a focus puller who is a touch late, the push-in of the blows, and the
// viewer's own orbiting camera. Everything works on the film's fields and on scratch
// made once per film; a frame allocates nothing.
import { Vector3, Quaternion, Matrix4 } from 'three';
import { clamp, lerp, rnd } from '../core/math.js';
import { groundH } from '../render/world.js';
import { Replay } from '../features/replay-director.js';
import { ss } from '../features/replay-world.js';
import { pad } from '../ui/pad.js';
import { OWN, HAND, place, handle, closest } from './cams-place.js';

export { OWN, HAND };

const UP = Object.freeze(new Vector3(0, 1, 0));
const NEG_Z = Object.freeze(new Vector3(0, 0, -1));
const EMPTY = Object.freeze({});
const SUB = 0.012;          // the operator's longest integration step
const ZOOMS = Object.freeze(['wall', 'tele', 'afar', 'wide']);
const FREE_KEYS = Object.freeze(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'KeyW', 'KeyS']);
const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const finV = (v) => !!v && fin(v.x) && fin(v.y) && fin(v.z);
const shown = (j) => !!j && !!j.J && !!j.J.root && j.J.root.visible !== false;
// The man outside is drawn (his figure's mesh shown).
const manOn = (m) => !!m && (m.mesh ? m.mesh.visible !== false : m.visible !== false);

// Scratch, used within one call only.
const _m = new Matrix4(), _q = new Quaternion(), _e = new Quaternion(), _d = new Quaternion();
const _v = new Vector3(), _w = new Vector3();

// ---- Pure pieces -----------------------------------------------------------------------

// A new operator, on a cut: already turned (fov / 57.3) × 0.22 rad about the vertical
// against the side, at rest, so he swings onto the picture.
export function startOp(op, want, fov, side) {
  const a = -(side < 0 ? -1 : 1) * (fov / 57.3) * 0.22;
  op.q.setFromAxisAngle(UP, a).multiply(want).normalize();
  op.w.set(0, 0, 0);
  op.tq.copy(want);
  op.tw.set(0, 0, 0);
  op.on = true;
  return op;
}

// The rotation from a to b as a world-frame angular velocity over dt (the short way).
// A change of more than RETARGET in one frame is the camera looking at something
// else (a new look point), not the subject turning: no velocity.
const RETARGET = 0.5;
function rate(a, b, dt, out) {
  _d.copy(a).invert().premultiply(b);
  if (_d.w < 0) { _d.x = -_d.x; _d.y = -_d.y; _d.z = -_d.z; _d.w = -_d.w; }
  const s = Math.sqrt(_d.x * _d.x + _d.y * _d.y + _d.z * _d.z);
  if (s < 1e-12 || !(dt > 0)) return out.set(0, 0, 0);
  const ang = 2 * Math.atan2(s, _d.w);
  if (ang > RETARGET) return out.set(0, 0, 0);
  return out.set(_d.x, _d.y, _d.z).multiplyScalar(ang / (s * dt));
}

// One frame of the operator: a damped spring toward `want` (angular acceleration
// 2 × stiffness × the error's vector part, damping relative to the subject's own
// angular velocity), in sub-steps of at most 0.012 s. The error is taken with w >= 0,
// so the spring never swings the long way round.
export function operate(op, want, stiff, dt) {
  if (!(dt > 0)) return op;
  const k = fin(stiff) && stiff > 0 ? stiff : 26;
  // The subject's own turning, from the change of the wanted orientation.
  rate(op.tq, want, dt, _v).multiplyScalar(0.93);
  op.tw.lerp(_v, 1 - Math.exp(-14 * dt));
  op.tq.copy(want);
  const n = Math.ceil(dt / SUB - 1e-9), h = dt / n;
  const damp = Math.exp(-2 * Math.sqrt(k) * 0.66 * h);
  const q = op.q, w = op.w, tw = op.tw;
  for (let i = 0; i < n; i++) {
    _e.copy(q).invert().premultiply(want);
    const s = _e.w < 0 ? -1 : 1;
    w.x += 2 * k * s * _e.x * h; w.y += 2 * k * s * _e.y * h; w.z += 2 * k * s * _e.z * h;
    w.x = tw.x + (w.x - tw.x) * damp; w.y = tw.y + (w.y - tw.y) * damp; w.z = tw.z + (w.z - tw.z) * damp;
    const l = w.length() * h;
    if (l > 1e-12) {
      _d.setFromAxisAngle(_w.copy(w).normalize(), l);
      q.premultiply(_d).normalize();
    }
  }
  return op;
}

// w(f, p) of the hand-held wobble.
const wave = (a, f, p, T) => a * Math.sin(f * T + p) + 0.45 * a * Math.sin(2.7 * f * T + 3 * p);

// The hand-held wobble and the shake as a camera-frame rotation, T the screen time.
export function wobble(out, wob, shake, roll, fov, T) {
  const a = wob * 0.0034 * fov / 50, j = shake * 0.019 * fov / 50;
  return out.set(wave(a, 2.9, 0, T) + (j > 0 ? rnd(j) : 0), wave(a, 2.1, 1, T) + (j > 0 ? rnd(j) : 0),
    0.8 * wave(a, 1.5, 2, T) + (j > 0 ? rnd(0.6 * j) : 0) + 0.5 * roll, 1).normalize();
}

// The focus puller: 0.8 of the wanted distance on a cut, else eased in inverse distance.
export function focusPull(foc, want, dt, cut) {
  const w = Math.max(1.5, fin(want) ? want : 100);
  if (cut || !(foc > 0) || !fin(foc)) return 0.8 * w;
  return 1 / lerp(1 / foc, 1 / w, 1 - Math.exp(-7 * dt));
}

// The field of view of a long hand-held shot that zooms in suddenly when it matters.
export function zoomIn(g, d) {
  const x = g - 0.42 * d;
  return lerp(1.5, 1, ss(0, 0.22, x)) * (1 + 0.05 * Math.exp(-6 * Math.max(0, x - 0.2)));
}

// The push-in of the blows: field of view × (1 − 0.13 × push-in), held to 2..100.
export const pushIn = (fov, punch) => clamp(fov * (1 - 0.13 * (fin(punch) ? punch : 0)), 2, 100);

// ---- The film's camera ----------------------------------------------------------------

// The film's camera scratch, made on its first frame.
function rigOf(F) {
  if (F.rig_) return F.rig_;
  F.rig_ = {
    K: {
      A: null, B: null, v: null, m: null, S: null, side: 1, g: 0, d: 0, x: 0, T: 0, aspect: 1,
      pp: null, drift: null, lv: null, man: null, jump: null, jh: 0,
      tw: null, pic: null, near: false, fear: false, cross: { p: new Vector3(), t: 0 },
    },
    seen: new Vector3(), seenOf: null,       // the subject's last seen position
    lvOf: null, zero: new Vector3(),
    lv: new Vector3(), pic: new Vector3(), man: new Vector3(), tw: new Vector3(),
    cross: -1,                                // the shot index the pass was found for
    sa: { p: new Vector3(), v: new Vector3(), row: null }, sb: { p: new Vector3(), v: new Vector3(), row: null },
    want: new Quaternion(), wq: new Quaternion(),
  };
  return F.rig_;
}

// The camera's scratch, made with the film.
export function init(F) { rigOf(F); }

// The shot's camera name: the shot's own, else the replay's.
const nameOf = (F) => (F.cur && (typeof F.cur.n === 'string' || typeof F.cur.n === 'function') ? F.cur.n : F.name);

// The plane of id `id` among the film's copies, or null.
const copy = (F, id) => (id === undefined || id === null || !F.a ? null : F.a.get(id) || null);

// Fills the rig's cast for the shot now playing.
function cast(F, R) {
  const K = R.K, s = F.cur || EMPTY;
  const v = F.V;
  const A = copy(F, s.id) || v;
  K.A = A; K.v = v;
  const B = copy(F, s.look);
  K.B = B && B !== A ? B : null;
  K.S = (F.withS && F.shooter) || v;
  const mr = F.mun && F.mun.rec;
  K.m = mr && mr.shown ? mr : null;
  K.side = s.side === 1 || s.side === -1 ? s.side : F.side === 1 || F.side === -1 ? F.side : 1;
  K.g = fin(F.g) ? F.g : fin(F.age) ? F.age : 0;
  K.d = fin(s.d) && s.d > 0 ? s.d : fin(s.b) && fin(F.beat) ? s.b * F.beat : 0;
  K.x = K.g - (fin(s.hit) ? s.hit : 0) * (fin(F.beat) ? F.beat : 0.5);
  K.T = fin(F.T) ? F.T : 0;
  const cam = F.ctx && F.ctx.cam;
  K.aspect = cam && fin(cam.aspect) ? cam.aspect : 1;
  K.near = !!s.near; K.fear = !!s.fear;
  // Last seen places: the victim's (the film's own when it keeps one), the subject's.
  if (v && (shown(v) || R.lvOf !== v)) { R.lv.copy(v.pos); R.lvOf = v; }
  K.lv = R.lv;
  K.pp = F.pp || R.zero; K.drift = F.drift || R.zero;
  if (A && (shown(A) || R.seenOf !== A)) { R.seen.copy(A.pos); R.seenOf = A; }
  K.pic = Array.isArray(s.p) && s.p.length >= 3 && fin(s.p[0]) && fin(s.p[1]) && fin(s.p[2])
    ? R.pic.set(s.p[0] - (F.ox || 0), s.p[1], s.p[2] - (F.oz || 0)) : null;
  K.man = manOn(F.man) && finV(F.mp) ? R.man.copy(F.mp) : null;
  const J = F.jump;
  if (J && finV(J.pos)) {
    K.jump = J;
    const vx = J.vel ? J.vel.x : 0, vz = J.vel ? J.vel.z : 0;
    if (vx * vx + vz * vz > 0.25) K.jh = Math.atan2(vx, -vz);
  } else K.jump = null;
  const tw = F.tw;
  K.tw = tw && tw.on && tw.of === v && tw.mesh && finV(tw.mesh.position) ? R.tw.copy(tw.mesh.position) : null;
  return K;
}

// Fixes the cross shot's pass on its first frame: where the subject and the watched
// plane (or the victim) come closest in the shot's flight.
function crossing(F, R, K) {
  if (R.cross === F.fi && F.fi !== undefined) return;
  R.cross = F.fi;
  const s = F.cur || EMPTY, A = K.A, other = K.B || (K.v !== A ? K.v : null);
  const t0 = fin(s.t) ? s.t : K.T;
  const span = Math.max(1, (fin(K.d) ? K.d : 2) * (fin(s.sp) && s.sp > 0 ? s.sp : 1) + 1);
  const st = (id, t, out) => F.state(id, t, out);
  if (!closest(st, A.id, other ? other.id : null, t0 - 0.5, t0 + span, K.side, K.cross, R.sa, R.sb)) {
    K.cross.t = t0;
    K.cross.p.copy(A.pos).addScaledVector(UP, -6).addScaledVector(A.r, 13 * K.side).addScaledVector(A.f, 9);
  }
}

// Places the camera for the shot now playing (then `finish` adds the push-in).
export function camera(F, dt) {
  const cam = F.ctx && F.ctx.cam;
  if (!cam || !F.V) return;
  const live = fin(dt) && dt > 0 ? dt : 0;
  if (F.free && F.free.on) { orbit(F, live); return; }
  // Paused, the picture stands: no time for the operator or the focus, no new shake.
  const h = F.held ? 0 : live;
  const name = nameOf(F);
  const own = typeof name === 'string' && OWN.includes(name);
  const hand = typeof name === 'string' && HAND.includes(name);
  const R = rigOf(F), o = F.view;
  if (!own) {
    // The replay places its own cameras; the film only takes over the hand-held ones.
    if (F.name !== name) F.name = name;
    if (fin(F.g)) F.age = F.g;
    still(F, h);
    if (!hand) { F.op.on = false; finish(F); return; }
  }
  const K = cast(F, R);
  if (!K.A || !K.v) return;
  // What the replay's own camera would have set, for whoever reads it after.
  F.S = K.S; F.mm = K.m; F.d = K.T - (fin(F.kill) ? F.kill : 0);
  let ok = true;
  if (own) {
    if (name === 'cross') crossing(F, R, K);
    ok = place(name, K, o);
  } else handle(name, K, o);
  if (!ok) {
    // Without its subject (no leaving pilot for the chute) the replay's camera stands.
    if (F.name !== name) F.name = name;
    still(F, h);
    F.op.on = false; finish(F); return;
  }
  frame(F, R, K, name, h, hand);
}

// The replay's own camera; paused, without the shake's random jolts.
function still(F, h) {
  const sh = F.shake;
  if (F.held) F.shake = 0;
  try { Replay.prototype.camera.call(F, h); } finally { F.shake = sh; }
}

// Steps 3 to 6: the terrain, the orientation (at once, or through the operator), the
// sudden zoom, the wobble and shake, the focus puller and the push-in.
function frame(F, R, K, name, h, hand) {
  const o = F.view, cam = F.ctx.cam, cur = F.cur || EMPTY;
  const p = o.p, at = o.at;
  if (!finV(p)) p.copy(finV(F.cp) ? F.cp : K.A.pos);
  if (!finV(at) || at.distanceToSquared(p) < 1e-6) at.copy(p).add(NEG_Z);
  if (!finV(o.up) || o.up.lengthSq() < 1e-9) o.up.copy(UP);
  const floor = groundH(p.x, p.z) + 2;
  if (!(p.y >= floor)) p.y = floor;
  let fov = fin(o.fov) ? o.fov : 40;
  if (hand && ZOOMS.includes(name) && K.d > 3 && !fin(cur.hit)) fov *= zoomIn(K.g, K.d);
  o.fov = fov;
  _m.lookAt(p, at, o.up);
  const want = R.want.setFromRotationMatrix(_m);
  if (!fin(want.x + want.y + want.z + want.w)) want.identity();
  F.cp.copy(p);
  const op = F.op;
  if (o.hard) { F.cq.copy(want); op.on = false; } else {
    if (F.cut || !op.on || !fin(op.q.w)) startOp(op, want, fov, K.side);
    operate(op, want, o.k, h);
    F.cq.copy(op.q);
  }
  wobble(R.wq, o.wob, fin(F.shake) && !F.held ? F.shake : 0, o.roll, fov, fin(F.time) ? F.time : 0);
  if (F.wq) F.wq.copy(R.wq);
  cam.position.copy(F.cp);
  cam.quaternion.copy(F.cq).multiply(R.wq);
  F.vis = 0; F.dof = o.dof; F.focus = o.focus;
  // The focus: the look point's distance (the rack shot racks to the munition).
  let want2 = o.keep > 0 ? o.keep : p.distanceTo(at);
  if (name === 'rack' && K.m) want2 = lerp(want2, K.m.pos.distanceTo(p), ss(0.4, 0.6, K.d > 0 ? K.g / K.d : 0));
  F.foc = o.keep > 0 ? o.keep : focusPull(F.foc, want2, h, F.cut);
  finish(F);
}

// The push-in of the last blow on the shot's field of view.
export function finish(F) {
  const cam = F.ctx && F.ctx.cam;
  if (!cam) return;
  const fov = pushIn(fin(F.view.fov) ? F.view.fov : cam.fov, F.punch);
  if (Math.abs(cam.fov - fov) > 1e-4) { cam.fov = fov; if (typeof cam.updateProjectionMatrix === 'function') cam.updateProjectionMatrix(); }
  if (typeof cam.updateMatrixWorld === 'function') cam.updateMatrixWorld();
}

// ---- The viewer's own camera ----------------------------------------------------------

// The free camera's subject: the shot's subject, its last seen place when hidden.
function subject(F, out) {
  const s = F.cur || EMPTY;
  const A = copy(F, s.id) || F.V;
  const R = rigOf(F);
  if (A && (shown(A) || R.seenOf !== A)) { R.seen.copy(A.pos); R.seenOf = A; }
  return out.copy(A ? R.seen : F.cp);
}

// Orbits the shot's subject by the keys held, the sticks, the pointer and the wheel.
export function orbit(F, dt) {
  const cam = F.ctx && F.ctx.cam, fr = F.free;
  if (!cam || !fr) return;
  const h = fin(dt) && dt > 0 ? dt : 0;
  const k = fr.keys || EMPTY;
  const on = pad && pad.on;
  const sx = on ? clamp(Number(pad.x) || 0, -1, 1) : 0, sy = on ? clamp(Number(pad.y) || 0, -1, 1) : 0;
  const ry = on ? clamp(Number(pad.ly) || 0, -1, 1) : 0;
  fr.a = (fin(fr.a) ? fr.a : 0) + h * ((k.ArrowLeft ? 1.4 : 0) - (k.ArrowRight ? 1.4 : 0) - 2.2 * sx);
  fr.e = clamp((fin(fr.e) ? fr.e : 0) + h * ((k.ArrowUp ? 1 : 0) - (k.ArrowDown ? 1 : 0) - 1.6 * sy), -1.35, 1.45);
  fr.d = clamp((fin(fr.d) ? fr.d : 60) * (1 + h * ((k.KeyS ? 1.2 : 0) - (k.KeyW ? 1.2 : 0) + 1.3 * ry)), 6, 900);
  const at = subject(F, F.view.at);
  const c = Math.cos(fr.e);
  const p = F.view.p.set(c * Math.cos(fr.a), Math.sin(fr.e), c * Math.sin(fr.a)).multiplyScalar(fr.d).add(at);
  const floor = groundH(p.x, p.z) + 2;
  if (!(p.y >= floor)) p.y = floor;
  F.view.up.copy(UP);
  _m.lookAt(p, at, UP);
  F.cq.setFromRotationMatrix(_m);
  F.cp.copy(p);
  F.op.on = false;
  cam.position.copy(p);
  cam.quaternion.copy(F.cq);
  F.view.fov = 46;
  F.dof = 0; F.vis = 0;
  F.focus = copy(F, (F.cur || EMPTY).id) || F.V;
  F.foc = Math.max(1.5, p.distanceTo(at));
  if (Math.abs(cam.fov - 46) > 1e-4) { cam.fov = 46; if (typeof cam.updateProjectionMatrix === 'function') cam.updateProjectionMatrix(); }
  if (typeof cam.updateMatrixWorld === 'function') cam.updateMatrixWorld();
}

// The free camera's listeners, made once per film.
function hands(F) {
  const fr = F.free;
  if (fr.h) return fr.h;
  const keyOf = (e, down) => {
    if (e && FREE_KEYS.includes(e.code)) { fr.keys[e.code] = down; }
  };
  fr.h = {
    down: (e) => keyOf(e, true),
    up: (e) => keyOf(e, false),
    move: (e) => {
      if (!e || !e.buttons) return;
      const dx = Number(e.movementX) || 0, dy = Number(e.movementY) || 0;
      fr.a -= 0.006 * dx;
      fr.e = clamp(fr.e + 0.005 * dy, -1.35, 1.45);
    },
    wheel: (e) => {
      const w = e ? Number(e.deltaY) || 0 : 0;
      fr.d = clamp(fr.d * Math.exp(0.0012 * clamp(w, -2000, 2000)), 6, 900);
    },
  };
  return fr.h;
}

function listen(F, on) {
  const t = globalThis.window;
  if (!t || typeof t.addEventListener !== 'function') return;
  const h = hands(F);
  const f = on ? 'addEventListener' : 'removeEventListener';
  t[f]('keydown', h.down); t[f]('keyup', h.up); t[f]('pointermove', h.move);
  t[f]('wheel', h.wheel, on ? { passive: true } : undefined);
}

// Turns the viewer's camera on (from where the camera stands now) or off.
export function toggleFree(F, on) {
  const fr = F.free;
  if (!fr) return;
  const want = on === undefined ? !fr.on : !!on;
  if (want === !!fr.on) return;
  if (!fr.keys) fr.keys = {};
  if (want) {
    const cam = F.ctx && F.ctx.cam;
    const at = subject(F, _v);
    _w.copy(cam && finV(cam.position) ? cam.position : F.cp).sub(at);
    const l = _w.length();
    fr.d = clamp(fin(l) ? l : 60, 14, 260);
    fr.a = l > 1e-6 ? Math.atan2(_w.z, _w.x) : 0;
    fr.e = l > 1e-6 ? Math.asin(clamp(_w.y / l, -0.9, 0.9)) : 0;
    fr.on = true;
    listen(F, true);
  } else {
    fr.on = false;
    listen(F, false);
    for (const c of FREE_KEYS) fr.keys[c] = false;
  }
}
