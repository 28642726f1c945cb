// Drawing the Last Seat pilots who are out of a jet: a few borrowed figures with
// their round parachutes, the cables being reeled in, and the player's pose for the
// flight recorder. Nothing here changes the match.
import { Vector3, Quaternion, Euler } from 'three';
import { S } from '../core/state.js';
import { clamp, ease } from '../core/math.js';
import { survivor, free } from '../things/models.js';
import { L } from './game.js';

// Figures lent at once; the player gets one even beyond these.
export const MOST = 7;
const NEAR2 = 1500 * 1500;
const CHUTE_T = 0.6;

// How a figure is made: the survivor model. Tests without the pilot model hand in
// their own maker; a maker that fails is not asked again.
export const figures = { make: () => survivor(S.env), broken: false, made: 0 };
const pool = [];     // figures not lent
let lent = 0;

const _v = new Vector3();
const _q = new Quaternion();
const _e = new Euler();
const _s = new Vector3();

function borrow(P) {
  if (P.doll) return P.doll;
  if (lent >= MOST && !P.me) return null;
  if (pool.length) { P.doll = pool.pop(); lent++; return P.doll; }
  if (figures.broken) return null;
  try {
    const g = figures.make();
    if (!g) return null;
    figures.made++;
    P.doll = g;
    lent++;
  } catch (err) {
    figures.broken = true;
    console.error('no pilot figure:', err);
    return null;
  }
  if (S.scene && typeof S.scene.add === 'function') S.scene.add(P.doll);
  return P.doll;
}

// A pilot's figure goes back to the pool, hidden.
export function giveBack(P) {
  const g = P.doll;
  if (!g) return;
  P.doll = null;
  lent--;
  g.visible = false;
  pool.push(g);
}

// Every figure freed (the match is over).
export function clearFigures() {
  for (const P of L.P) if (P.doll) giveBack(P);
  for (const g of pool) {
    try { free(g); } catch { /* a figure that cannot be freed is dropped */ }
  }
  pool.length = 0;
  lent = 0;
}

const person = (g) => (g.userData && g.userData.person) || null;

function chute(g, P, dt) {
  const c = g.userData && g.userData.chute;
  if (!c) return;
  const want = P.chute && P.alive ? 1 : 0;
  P.chO = clamp((P.chO || 0) + (want ? dt / CHUTE_T : -dt / CHUTE_T), 0, 1);
  const o = P.chO;
  c.visible = o > 0.01;
  c.scale.set(0.12 + 0.88 * o, 0.35 + 0.65 * o, 0.12 + 0.88 * o);
}

function pose(g, P, dt) {
  const man = person(g);
  const t = L.t;
  g.position.copy(P.pos);
  const h = P.yaw || 0;
  if (!P.alive) {
    if (man) man.play('fall', t, 0, 5);
    return;
  }
  if (P.ph === 'foot') {
    g.quaternion.setFromAxisAngle(_v.set(0, 1, 0), -h);
    if (man) man.play('move', t, P.sp || 0);
  } else if (P.ph === 'ride' && P.host) {
    const k = P.buck && P.buck.on && P.buck.t > 0.42 ? 0.5 * P.buck.d : 0;
    g.quaternion.copy(P.host.q).multiply(_q.setFromEuler(_e.set(0, 0, k + Math.sin(7 * t) * 0.1)));
    if (man) man.play('kneel', t);
  } else if (P.chute) {
    g.quaternion.setFromEuler(_e.set(0, -h, -0.3 * (P.lean || 0) + Math.sin(1.3 * t) * 0.08, 'YXZ'));
    if (man) man.play('hang', t);
  } else {
    let pitch = -1.2 + clamp((P.vel.y + 20) * -0.006, -0.35, 0.4) * -1;
    let twist = -0.6 * (P.lean || 0);
    if (P.why !== 'drop' && P.t < 1.3) {
      const r = 1 - P.t / 1.3;
      pitch += -15 * r * r;
      twist += 7 * r * r * (P.spin || 0);
    }
    _q.setFromEuler(_e.set(pitch, -h, twist, 'YXZ'));
    if (P.ph === 'reel' && P.host) g.quaternion.slerp(P.host.q, ease(4, dt));
    else g.quaternion.copy(_q);
    if (man) man.play('fall', t);
  }
}

// Every frame: figures for the pilots out of a jet near the camera (the player always).
export function show(dt) {
  const cam = S.cam ? S.cam.position : null;
  const P = L.P;
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    const out = Q.alive ? Q.ph !== 'fly' && Q.ph !== 'missile' : Q.gone > 0;
    const near = Q.me || !cam || Q.pos.distanceToSquared(cam) < NEAR2;
    if (!out || !near) { if (Q.doll) giveBack(Q); continue; }
    const g = borrow(Q);
    if (!g) continue;
    g.visible = true;
    chute(g, Q, dt);
    pose(g, Q, dt);
  }
}

// The cables being reeled in, near the camera.
export function lights(trc) {
  if (!trc || typeof trc.put !== 'function') return;
  const cam = S.cam ? S.cam.position : null;
  const P = L.P;
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    if (!Q.alive || Q.ph !== 'reel' || !Q.host || !Q.seat) continue;
    if (cam && Q.pos.distanceToSquared(cam) > NEAR2) continue;
    _s.copy(Q.seat).applyQuaternion(Q.host.q).add(Q.host.pos);
    trc.put(Q.pos.x, Q.pos.y + 0.8, Q.pos.z, _s.x, _s.y, _s.z, 0.035, 9, 8, 6);
  }
}

const SEEN = [0, 0, 0, 0, 0, 0, 1, 0];
// The player's figure for the recorder (which adds its own re-centring offsets), or
// nothing while the player is in a jet or has no figure.
export function seen() {
  const me = L.me;
  if (!L.on || !me || !me.alive || me.ph === 'fly' || !me.doll) return null;
  const g = me.doll;
  SEEN[0] = g.position.x; SEEN[1] = g.position.y; SEEN[2] = g.position.z;
  SEEN[3] = g.quaternion.x; SEEN[4] = g.quaternion.y; SEEN[5] = g.quaternion.z; SEEN[6] = g.quaternion.w;
  SEEN[7] = me.ph === 'ride' ? 1 : 0;
  return SEEN;
}
