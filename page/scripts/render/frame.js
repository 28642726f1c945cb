// The frame loop: one display frame (`advance`), the world's pass order (`render`)
// and the render resolution (`tune`, `maxS`, `size`).
import { Vector3, Quaternion, WebGLRenderTarget, DepthTexture, HalfFloatType, FloatType } from 'three';
import { S, key, hit, net, cpShade, TEST, $ } from '../core/state.js';
import { each, ask } from '../core/plug.js';
import { ease, clamp } from '../core/math.js';
import { U, SUN } from './gl.js';
import { V } from './clouds.js';
import { PU } from './post.js';
import { camera } from './camera.js';
import { groundH } from './world.js';
import { step } from '../sim/step.js';
import { pollPad } from '../ui/pad.js';
import { sizeHud, hud, sound } from '../ui/hud.js';
import * as hall from '../ui/hall.js';
import { netTick } from '../net/coop.js';
import { HOW, stopReplay } from '../features/replays.js';

// Seam for the menu's handlers: the loop reaches them without importing the menu,
// which imports this module (set by the menu when it loads).
export const input = { press: null, nav: null };

const MAX_DT = 0.05;
const SPLIT = 0.022;

// ---- One frame -------------------------------------------------------------

// A panel other than hidden ones is showing (the gamepad is then in menus).
function panelShowing() {
  const d = globalThis.document;
  if (!d) return false;
  const l = d.getElementsByClassName('panel');
  for (let i = 0; i < l.length; i++) if (!l[i].hidden) return true;
  return false;
}

const padArgs = { key, press: (c) => input.press && input.press(c), menu: panelShowing, nav: (a) => input.nav && input.nav(a) };

function clearHit() {
  for (const k in hit) delete hit[k];
}

// The picture fades toward black while `fadeTo` is unset; at black the pending
// action runs once and the picture comes back.
function fade(dt) {
  S.fade = clamp(S.fade + (S.fadeTo ? dt : -dt) * 3.2, 0, 1);
  if (S.fade === 0 && S.fadeFn) {
    const fn = S.fadeFn;
    S.fadeFn = null;
    S.fadeTo = 1;
    fn();
  }
}

export const frozen = () => S.mode === 'pause' && !net.on;

// The time factor of the mode in play for a frame of `real` seconds: only a finite,
// non-negative answer bends time.
export function timeScale(real) {
  if (net.on) return 1;
  const k = ask('time', real);
  return typeof k === 'number' && Number.isFinite(k) && k >= 0 ? k : 1;
}

// Simulated time dt as one step, or two equal ones when it exceeds 22 ms; a step
// that starts a replay ends the frame's simulation.
function simulate(t) {
  const n = t > SPLIT ? 2 : 1, d = t / n;
  for (let i = 0; i < n; i++) {
    step(d);
    clearHit();
    if (S.mode === 'replay') break;
  }
}

// The replay strip's caption for the clip now playing.
export function caption(rep, planes = S.planes, me = S.me) {
  if (typeof rep.caption === 'string') return rep.caption;
  const reel = Array.isArray(rep.reel) ? rep.reel : [];
  const c = rep.c || {};
  let s = reel.length > 1 ? (rep.n + 1) + ' of ' + reel.length + '   ' : '';
  s += c.title || HOW[c.how] || 'Kill';
  const by = c.by !== undefined && c.by !== -99 ? planes.find((p) => p.id === c.by) : null;
  if (by) s += ': ' + (by === me ? 'you' : by.name);
  return s;
}

function replay(dt) {
  const rep = S.rep;
  if (S.cleared) S.cleared += dt;
  // The lull runs on in a squad, on the page that decides the shared world.
  if (net.on && net.host) S.lull -= dt;
  const moved = rep.step(dt);
  if (rep.cut) {
    V.uReset.value = 1;
    const el = $('rtext');
    if (el) el.textContent = caption(rep);
  }
  camera(0);
  if (S.parts && S.cam) S.parts.update(Number.isFinite(moved) ? moved : 0, S.cam.position, camDir());
  if (rep.keys) rep.keys(hit);
  if (rep.done || (!rep.keys && (hit.Space || hit.Enter || hit.Escape))) stopReplay();
  clearHit();
}

const _fwd = new Vector3();
function camDir() {
  return S.cam.getWorldDirection(_fwd);
}

// Planes gone or away draw no new trail points; their trails only age away.
function fadeTrails(p, t) {
  if (p.tr) for (let i = 0; i < p.tr.length; i++) p.tr[i].update(t, null, 0, 0, 0, 0, 0, 1.15, 0.02);
  if (p.con) p.con.update(t, null, 0, 0, 0, 0.7, 6, 11, 0.11);
}

function models(t) {
  const cam = S.cam ? S.cam.position : null;
  for (const p of S.planes) {
    if (!p.gone && !p.away) {
      if (p.sync) p.sync(t, cam);
    } else fadeTrails(p, t);
  }
  if (S.parts && S.cam) S.parts.update(S.still ? t * 0.04 : t, S.cam.position, camDir());
}

export function advance(dt) {
  pollPad(dt, padArgs);
  const still = frozen();
  fade(dt);
  let t = 0;
  if (S.mode === 'replay' && S.rep) {
    replay(dt);
  } else if (!still) {
    t = dt * timeScale(dt);
    simulate(t);
  }
  const cp = camera(still ? 0 : dt);
  if (S.mode !== 'replay' && !still) models(t);
  each('frame', dt);
  if (S.R) render(dt, cp);
  hud(dt, cp);
  sound(dt, cp);
  netTick(dt);
}

// ---- The loop --------------------------------------------------------------

// A frame never simulates more than 50 ms, nor less than nothing (a clock that
// stepped back or a bad stamp).
export const frameDt = (real) => (real > 0 ? (real < MAX_DT ? real : MAX_DT) : 0);

export function tick(now) {
  globalThis.requestAnimationFrame(tick);
  if (S.mode === 'load' || !Number.isFinite(now)) return;
  if (S.last === 0) { S.last = now; return; }
  const real = (now - S.last) / 1000;
  S.last = now;
  advance(frameDt(real));
  const d = globalThis.document;
  // Long frames count too: a machine where every frame is slow must still lower the scale.
  if ((!d || d.visibilityState !== 'hidden') && real > 0) tune(real);
}

// The test console's rounds without drawing: fade, replay or one step, models,
// particles, camera and the squad presence.
export function quietRounds(n, dt) {
  for (let i = 0; i < n; i++) {
    fade(dt);
    if (S.mode === 'replay' && S.rep) {
      S.rep.step(dt);
      if (S.rep.done) stopReplay();
    } else step(dt);
    clearHit();
    if (S.mode !== 'replay') {
      const cam = S.cam ? S.cam.position : null;
      for (const p of S.planes) if (!p.gone && !p.away && p.sync) p.sync(dt, cam);
    }
    if (S.parts && S.cam) S.parts.update(S.still ? dt * 0.04 : dt, S.cam.position, camDir());
    camera(dt);
    netTick(dt);
  }
}

// ---- Resolution ------------------------------------------------------------

export function maxS() {
  const r = Number(globalThis.devicePixelRatio);
  const ratio = Number.isFinite(r) && r > 0 ? Math.min(r, 2) : 1;
  // Never below tune's floor: a tiny ratio must not make raising the scale shrink it.
  return Math.max(0.5, ratio * 0.95);
}

// The smallest render scale the tuning reaches.
export const FLOOR = 0.5;
// "Low" is the cheapest picture: the tuning's smallest scale with the fewest cloud
// steps, so the slow-machine notice that offers it never offers a larger frame.
const FIXED = { low: FLOOR, high: 1.15 };
// A window of frame times closes at 50 frames, or at one second of frames once it
// holds three: a fast machine decides every 50 frames, a slow one every second or
// so, and a lone long frame (a hitch, a page coming back) is outvoted by its neighbours.
const WINDOW_N = 50, WINDOW_S = 1, WINDOW_MIN = 3;
// Under 20 frames a second the game is slow; over 25 it is fine again.
const SLOW_MS = 50, FINE_MS = 40;

// Seam for the slow-machine notice, which the menu shows: called with the window's
// median frame time in ms while the game stays slow where the tuning can do no more,
// and with 0 once it runs well again (set by the menu when it loads).
export const notices = { slow: null };

const byValue = (a, b) => a - b;
let windowS = 0;

// Whether the scale can go no lower: at the floor under "auto", or fixed above "low".
const stuck = (scale) => (S.quality === 'auto' ? scale <= FLOOR + 1e-9 : S.quality === 'high' || S.quality === 'ultra');

export function tune(real) {
  if (!(real > 0) || !Number.isFinite(real)) return;
  const list = S.slow;
  if (list.length === 0) windowS = 0;
  list.push(real);
  windowS += real;
  if (list.length < WINDOW_N && (windowS < WINDOW_S || list.length < WINDOW_MIN)) return;
  list.sort(byValue);
  const s = list[list.length >> 1] * 1000;
  list.length = 0;
  const was = S.scale;
  if (notices.slow) {
    if (s > SLOW_MS && stuck(was)) notices.slow(s);
    else if (s < FINE_MS || S.quality === 'low') notices.slow(0);
  }
  if (S.quality !== 'auto') return;
  const top = maxS();
  let k = was;
  if (s > 21) k = Math.max(FLOOR, was * (s > 30 ? 0.8 : 0.9));
  else if (s < 14 && was < top) k = Math.min(top, was * 1.06);
  S.scale = k;
  if (Math.abs(k - was) > 0.02) size();
}

// The scene target: half floats, multisampled, with a float depth texture the
// later passes read; and the composite target beside it.
function targets(w, h) {
  if (S.rtA) { if (S.rtA.depthTexture) S.rtA.depthTexture.dispose(); S.rtA.dispose(); }
  if (S.rtB) S.rtB.dispose();
  const aa = TEST && !String(globalThis.location && globalThis.location.search).includes('aa') ? 0 : 4;
  const depth = new DepthTexture(w, h, FloatType);
  S.rtA = new WebGLRenderTarget(w, h, { type: HalfFloatType, samples: aa, depthTexture: depth, depthBuffer: true });
  S.rtB = new WebGLRenderTarget(w, h, { type: HalfFloatType, depthBuffer: true });
  U.tDepth.value = depth;
  U.uRes.value.set(w, h);
}

// The render size for a window of W x H at the present quality and scale.
export function renderSize(W, H, quality = S.quality, scale = S.scale) {
  const k = quality === 'ultra' ? maxS() : FIXED[quality] || scale;
  return { scale: k, rw: Math.max(320, Math.round(W * k)), rh: Math.max(200, Math.round(H * k)) };
}

export function size() {
  const g = globalThis;
  S.W = g.innerWidth || 1;
  S.H = g.innerHeight || 1;
  const r = renderSize(S.W, S.H);
  S.scale = r.scale;
  S.rw = r.rw;
  S.rh = r.rh;
  if (S.R) {
    S.R.setPixelRatio(1);
    S.R.setSize(S.rw, S.rh, false);
    targets(S.rw, S.rh);
  }
  const c = S.quality === 'ultra' ? 0.5 : 0.42;
  if (S.clouds) S.clouds.resize(S.rw * c, S.rh * c);
  if (S.post) S.post.resize(S.rw, S.rh);
  if (S.cam) { S.cam.aspect = S.W / S.H; S.cam.updateProjectionMatrix(); }
  sizeHud(S.W, S.H);
  V.uSteps.value = S.quality === 'low' ? 44 : S.quality === 'ultra' ? 90 : 64;
}

// ---- The world pass ---------------------------------------------------------

const _c = new Vector3(), _v = new Vector3(), _q = new Quaternion();
let shadowHalf = 0;

// The followed plane's own shadow box: 12 m, or more for a big airframe.
function halfSize(p) {
  const sz = p && p.craft && p.craft.size;
  if (!sz) return 12;
  const plan = p.J && p.J.air && p.J.air.plan;
  const tail = plan && Number.isFinite(plan.tail) ? plan.tail : (sz.length || 0) / 2;
  return Math.max(12, 1.15 * (sz.span / 2 || 0), 1.1 * tail);
}

const set = (name, v) => { if (U[name]) U[name].value = v; };

function shadows(f) {
  const sun = S.sunL;
  if (!sun) return;
  let at = null, half = 0;
  if (S.mode === 'play') {
    const a = ask('shadows');
    if (a && a.p && Number.isFinite(a.half)) { at = a.p; half = a.half; }
  }
  const own = halfSize(f);
  if (!at) at = f ? f.pos : S.cam.position;
  if (!half) {
    if (S.mode === 'play' && f && f.gs) half = (f.sp || 0) < 12 ? 68 : 24;
    else half = own;
  }
  if (half !== shadowHalf) {
    const c = sun.shadow.camera;
    c.left = -half; c.right = half; c.top = half; c.bottom = -half;
    c.updateProjectionMatrix();
    shadowHalf = half;
  }
  sun.target.position.copy(at);
  sun.position.copy(at).addScaledVector(SUN, 40);
  sun.target.updateMatrixWorld();
  sun.updateMatrixWorld();
  const map = sun.shadow.map;
  U.uShOn.value = map && half !== own ? 1 : 0;
  if (map) {
    U.tShadow.value = map.texture;
    U.uShM.value.multiplyMatrices(sun.shadow.camera.projectionMatrix, sun.shadow.camera.matrixWorldInverse);
  }
}

function jetShadow(f) {
  const on = !U.uShOn.value && f && f.alive && !f.gone && f.pos.y - groundH(f.pos.x, f.pos.z) < 700;
  set('uJetOn', on ? 1 : 0);
  if (on && f.J && f.J.outline) { set('tJet', f.J.outline.tex); set('uJetS', f.J.outline.size); }
  if (f && f.J && f.J.root && U.uJetM) U.uJetM.value.copy(f.J.root.matrixWorld).invert();
}

function screen(p, out) {
  _v.copy(p).project(S.cam);
  out.x = _v.x * 0.5 + 0.5;
  out.y = _v.y * 0.5 + 0.5;
  return _v.z < 1 && _c.copy(p).applyMatrix4(S.cam.matrixWorldInverse).z < 0;
}

function postUniforms(dt, f, cp) {
  const own = S.mode === 'play' || S.mode === 'pause';
  const me = S.me, rep = S.mode === 'replay' ? S.rep : null;
  _c.copy(S.cam.position).addScaledVector(SUN, 50000);
  _v.copy(_c).project(S.cam);
  const front = _c.applyMatrix4(S.cam.matrixWorldInverse).z < 0;
  PU.uSunS.value.set(_v.x * 0.5 + 0.5, _v.y * 0.5 + 0.5, front ? 1 : -1);
  const alive = me && me.alive, air = alive && !me.gs;
  PU.uG.value = own ? S.black || 0 : 0;
  PU.uRed.value = own && air ? clamp(-(me.g || 0) - 0.5, 0, 2) * 0.2 : 0;
  PU.uHit.value = own ? S.dmgFx || 0 : 0;
  PU.uIce.value = own && air ? S.ice || 0 : 0;
  PU.uAsp.value = S.W / S.H;
  PU.uBlur.value = clamp(0.0165 / Math.max(dt, 0.004), 0.3, 2);
  PU.uFade.value = S.fade;
  PU.uMode.value = own ? [0, 2, 1][S.vision] || 0 : rep ? rep.vis || 0 : 0;
  PU.uDof.value = rep ? rep.dof || 0 : 0;
  PU.uFoc.value = rep && rep.foc ? rep.foc : 100;
  PU.uRet.value = rep ? 1 : 0;
  const bar = rep ? (rep.bar === undefined ? 0.105 : rep.bar) : 0;
  PU.uBar.value += (bar - PU.uBar.value) * ease(6, dt);
  // Heat haze behind the followed jet's nozzle.
  PU.uHeat.value = 0;
  if (!cp && f && f.alive && !f.gs) {
    const e = f.craft && f.craft.engines && f.craft.engines[0];
    const z = e && e.at ? e.at[2] : 8;
    _c.set(0, 0, z).applyQuaternion(f.q).add(f.pos);
    const a = screen(_c, PU.uHeatA.value);
    _c.set(0, 0, 40).applyQuaternion(f.q).add(f.pos);
    const b = screen(_c, PU.uHeatB.value);
    if (a && b) PU.uHeat.value = 0.35 + 0.65 * (f.burn || 0);
  }
}

function cockpit(f) {
  const R = S.R, cc = S.cpCam, me = S.me;
  if (!cc || !me || !S.cpScene) return;
  cc.fov = S.cam.fov;
  cc.aspect = S.cam.aspect;
  cc.updateProjectionMatrix();
  cc.quaternion.copy(me.q).invert().multiply(S.cam.quaternion);
  const k = 0.004 * (S.shake || 0);
  cc.position.set((Math.random() * 2 - 1) * k, (Math.random() * 2 - 1) * k,
    0).add(me.J && me.J.eye ? me.J.eye : _c.set(0, 0, 0));
  cc.position.y -= 0.0016 * clamp((me.g || 1) - 1, 0, 8);
  cc.updateMatrixWorld();
  if (S.cpSun) S.cpSun.position.copy(SUN).applyQuaternion(_q.copy(me.q).invert()).multiplyScalar(5);
  if (me.shade) cpShade.value = 0.8 * me.shade.value;
  const cam = U.uCam.value;
  _v.copy(cam);
  cam.copy(cc.position);
  R.setRenderTarget(S.rtB);
  R.clearDepth();
  R.render(S.cpScene, cc);
  cam.copy(_v);
}

let first = true;

// The hangar's pictures: one world frame without the cockpit.
S.photo = (dt) => world(dt, false);

// Draws the hangar when it is showing, else the world through the post chain.
export function render(dt, cp) {
  if (hall.inside()) hall.render(dt);
  else world(dt, cp);
}

// One world frame: scene, clouds, effects, cockpit, post chain.
export function world(dt, cp) {
  const R = S.R, cam = S.cam;
  S.frame++;
  const f = S.mode === 'replay' && S.rep && S.rep.focus ? S.rep.focus : S.me;
  S.focus = f || null;
  U.uFrame.value = S.frame;
  // Wrapped where the wind-moved noise tiles come round whole, so the wrap never jumps.
  U.uTime.value = S.time % 4096;
  U.uCam.value.copy(cam.position);
  V.uInvP.value.copy(cam.projectionMatrixInverse);
  V.uCamW.value.copy(cam.matrixWorld);
  if (first) { V.uPrevVP.value.multiplyMatrices(cam.projectionMatrix, cam.matrixWorldInverse); first = false; }
  if (S.terrain) S.terrain.update(cam.position);
  if (S.base && S.base.update) S.base.update(cam.position);
  shadows(S.focus);
  jetShadow(S.focus);
  V.uSee.value = S.vision === 1 ? 0.3 : 1;
  R.shadowMap.needsUpdate = true;
  R.setRenderTarget(S.rtA);
  R.render(S.scene, cam);
  if (S.clouds) { S.clouds.render(R); S.clouds.composite(R, S.rtA.texture, S.rtB); }
  R.autoClear = false;
  R.setRenderTarget(S.rtB);
  R.render(S.fxs, cam);
  if (cp) cockpit(S.focus);
  R.autoClear = true;
  postUniforms(dt, S.focus, cp);
  if (S.post) S.post.render(R, S.rtB, S.rw, S.rh);
  V.uPrevVP.value.multiplyMatrices(cam.projectionMatrix, cam.matrixWorldInverse);
  if (S.mode === 'replay') ask('drawn');
}
