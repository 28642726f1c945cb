// What nerve buys: four powers on the number keys (ride a missile, swap jets, bring
// down the mountain, stop time), the swaps a desperate rival forces on the player,
// and the time scale of the whole simulation (hit-stop, slow motion on X, the breath
// after letting go of a jet). The step allocates nothing.
import { Vector3 } from 'three';
import { S, key, hit, av, rec, net } from '../core/state.js';
import { clamp, lerp, ease, random, near, wrap, pick } from '../core/math.js';
import { up } from '../sim/plane.js';
import { ev } from '../net/room.js';
import { groundH } from '../render/world.js';
import { V } from '../render/clouds.js';
import { sfx } from '../audio/audio.js';
import { rumble } from '../ui/pad.js';
import { L, flying, where, agl, hold, news, nerve } from './game.js';
import { swap } from './seats.js';
import { link, lead, tell, slay } from './link.js';
import { say, talk } from './minds.js';
import { ending } from './rounds.js';
import { freeze } from './still.js';
import * as R from './ride.js';

export { pick };
export { riding } from './ride.js';

const ICE = '#9fd8ff';
const HOT = '#ff6a3d';
const SWAP_R = 3500;
const FORCED = Object.freeze({ after: 60, most: 3, hp: 60, his: 45, nerve: 0.42, r: 1800, rate: 0.35 });
const MOUNTAIN = Object.freeze({ most: 9, tries: 90, climb: 360, r0: 350, r1: 3050, reach: 3100, low: 420, mid: 900 });
const SNOW = { life: 8, s0: 22, s1: 150, a: 0.85, alb: 0.96, drag: 0.7, grav: -1.5 };
const SLOW = 0.28;
const SLOW_COST = 0.16;
const HIT_STOP = 0.03;
const TWO_PI = 2 * Math.PI;

// The phase in which no power may be used: the breather, the introduction, the final.
const atEnd = () => ending() || (!!L.ro && L.ro.ph === 'rest');
const inJet = () => flying(L.me);
const squad = () => !!(net.on || link.on);

// The pilot whose jet the swap would take: the chosen target, flown, up and near.
function swapTarget() {
  const me = L.me, p = S.target;
  if (!me || !flying(me) || !p || p === L.dummy || !up(p)) return null;
  const Q = p.pilot;
  if (!Q || Q === me || !Q.alive || Q.plane !== p) return null;
  return p.pos.distanceToSquared(me.plane.pos) <= SWAP_R * SWAP_R ? Q : null;
}

// For the voice generator: the Director's calls of the powers and the storm (the
// freeze is recorded with the match's own lines).
export const LINES = Object.freeze([Object.freeze({ voice: 'Director', pack: 'more', words: Object.freeze([
  "He's riding the missile!", 'They swapped! They swapped planes!', 'The whole mountain!', "The storm's moving in!",
]) })]);

export const POWERS = Object.freeze([
  Object.freeze({ id: 'ride', key: 'Digit1', n: 1, name: 'Ride a missile', cost: 0.35, can: () => inJet() && !atEnd() }),
  Object.freeze({ id: 'swap', key: 'Digit2', n: 2, name: 'Swap jets', cost: 0.55, can: () => !!swapTarget() && !atEnd() }),
  Object.freeze({ id: 'mountain', key: 'Digit3', n: 3, name: 'Bring down the mountain', cost: 1, can: () => !atEnd() }),
  Object.freeze({ id: 'still', key: 'Digit4', n: 4, name: 'Stop time', cost: 0.75, can: () => !atEnd() && !(L.still > 0) }),
]);

// ---- Feel ----

const _w = new Vector3();
// A point d metres ahead of the camera, relative to it (where a sound is placed).
function ahead(d, down = 0) {
  if (S.cam && typeof S.cam.getWorldDirection === 'function') S.cam.getWorldDirection(_w).multiplyScalar(d);
  else _w.set(0, 0, -d);
  _w.y -= down;
  return _w;
}

// The flash of a swap: white screen, the cloud history restarted, a thump.
function flash() {
  L.flash = 1;
  V.uReset.value = 1;
  hold(0.09);
  S.shake = Math.max(S.shake, 1.2);
  sfx.boom(ahead(30), 0.6);
  sfx.whoosh(ahead(4));
  rumble(1, 0.6, 220);
}

// The refusal: one record, reused, which the screen draws for a moment.
const SHORT = { t: 0, W: null, text: '', nerve: false };
function refuse(W, short) {
  sfx.ratchet();
  SHORT.t = 0;
  SHORT.W = W;
  SHORT.nerve = short;
  SHORT.text = short ? 'Not enough nerve' : 'Not now';
  L.short = SHORT;
}

// ---- The powers ----

function swapJets() {
  const me = L.me, Q = swapTarget();
  if (!Q) return;
  if (!lead()) {
    tell('s', Q.i);
    flash();
    return;
  }
  const mine = me.plane.hp, his = Q.plane.hp;
  swap(me, Q);
  flash();
  Q.hate = 1;
  talk(Q, 'lost', 1);
  say('They swapped! They swapped planes!', 1);
  news(mine < his ? Q.name + ' has your wreck now' : 'Swapped with ' + Q.name, true);
}

function stopTime() {
  if (!freeze(L.me)) return;
  tell('f');
  L.flash = 0.7;
  S.shake = Math.max(S.shake, 0.8);
  sfx.whoosh(ahead(4));
  rumble(1, 0.4, 260);
  say('Everybody freeze!', 1);
  news('Time stopped. Nobody moves but you', true, ICE);
}

// Nine slides round the player at once, a wall of snow cloud, and everybody near and
// low under it. Returns how many were buried.
export function mountain() {
  const me = L.me;
  if (!me) return 0;
  const at = where(me);
  const cx = at.x, cz = at.z;
  const M = MOUNTAIN;
  av.most = M.most;
  let n = 0;
  for (let k = 0; k < M.tries && n < M.most; k++) {
    const b = random() * TWO_PI, d = M.r0 + random() * (M.r1 - M.r0);
    const x = cx + Math.sin(b) * d, z = cz - Math.cos(b) * d;
    // 'me' credits whichever jet the player flies when the snow arrives.
    if (!av.trigger(x, z, 'me', M.climb)) continue;
    n++;
    rec.event('av', { p: [x, groundH(x, z), z], c: M.climb });
    ev('a', Math.round(wrap(x)), Math.round(wrap(z)), M.climb);
  }
  const parts = S.parts;
  if (parts && typeof parts.add === 'function') {
    for (let i = 0; i < 150; i++) {
      const b = random() * TWO_PI, d = 200 + random() * 2600;
      const x = cx + Math.sin(b) * d, z = cz - Math.cos(b) * d;
      SNOW.life = 6 + random() * 5;
      parts.add(x, groundH(x, z) + 8, z, (random() * 2 - 1) * 12, 22 + random() * 50, (random() * 2 - 1) * 12, SNOW);
    }
  }
  sfx.thunder(1);
  sfx.boom(ahead(600, 300), 3);
  S.shake = Math.max(S.shake, 1.6);
  rumble(1, 1, 900);
  hold(0.14);
  const by = R.shooter();
  let buried = 0;
  const P = L.P;
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    if (Q === me || !Q.alive || Q.ally) continue;
    const w = where(Q);
    const dx = near(w.x, cx) - cx, dz = near(w.z, cz) - cz;
    if (dx * dx + dz * dz > M.reach * M.reach) continue;
    if (Q.ph === 'foot') {
      slay(Q, 'mountain', me);
      buried++;
    } else if (flying(Q)) {
      const h = agl(Q.plane.pos);
      if (h < M.low) { Q.plane.hurt(500, by, 'avalanche'); buried++; }
      else if (h < M.mid) Q.plane.hurt(35, by, 'blast');
    }
  }
  say('The whole mountain!', 1);
  news(buried > 0 ? 'The whole mountain: ' + buried + ' buried' : 'The whole mountain', true);
  return buried;
}

function use(W, held) {
  const me = L.me;
  const short = !(me.nerve >= W.cost);
  if (short || held || !W.can()) {
    refuse(W, short);
    return false;
  }
  nerve(me, -W.cost);
  if (W.id === 'ride') R.mount(me);
  else if (W.id === 'swap') swapJets();
  else if (W.id === 'mountain') mountain();
  else stopTime();
  return true;
}

// A rival low on health and high on nerve takes the player's jet for his own.
function forced(dt) {
  const me = L.me, ro = L.ro, F = FORCED;
  if (!lead() || !ro || L.t <= F.after || L.swapped >= F.most || L.still > 0) return;
  if (ro.ph === 'rest' || ro.ph === 'intro' || ro.ph === 'final' || (ro.ph === 'call' && ro.t < 10)) return;
  if (!flying(me) || !(me.plane.hp > F.hp)) return;
  const at = me.plane.pos;
  const P = L.P;
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    if (Q === me || Q.me || Q.peer || Q.ally || !flying(Q)) continue;
    if (!(Q.plane.hp < F.his) || !(Q.nerve > F.nerve) || Q.plane.pos.distanceToSquared(at) > F.r * F.r) continue;
    if (!(random() < F.rate * dt)) continue;
    L.swapped++;
    Q.nerve = 0;
    swap(Q, me);
    flash();
    talk(Q, 'mine', 1);
    say('They swapped! They swapped planes!', 1);
    news(Q.name + ' swapped jets with you', true, HOT);
    return;
  }
}

// ---- The step and the time scale ----

export function reset() {
  R.clear();
  av.most = 1;
  L.short = null;
  L.slow = false;
  L.air = 0;
}

// Every step while playing.
export function step(dt) {
  const me = L.me;
  if (!L.on || !me) return;
  if (L.short) {
    L.short.t += dt / Math.max(0.2, L.ts);
    if (L.short.t > 1.4) L.short = null;
  }
  if (squad()) { L.slow = false; L.ts = 1; }
  // Somebody else stopped time: the player and what he sent stand still too.
  const held = L.still > 0 && L.freezer !== me;
  if (!(L.still > 0)) R.fly(dt);
  if (R.riding() && !held) R.guide(me, dt);
  if (!me.alive) return;
  for (let i = 0; i < POWERS.length; i++) if (hit[POWERS[i].key]) use(POWERS[i], held);
  forced(dt);
}

// The time scale for a frame of `real` seconds (the mode's answer to `time`). Without
// a finite real time the scale stays as it is.
export function time(real) {
  if (typeof real !== 'number' || !Number.isFinite(real) || real < 0) return L.ts;
  if (S.mode === 'over') {
    L.ts += (0.45 - L.ts) * ease(3, real);
    return L.ts;
  }
  if (S.mode !== 'play') return 1;
  const me = L.me;
  if (!me) { L.ts = 1; return 1; }
  const falling = me.alive && me.ph === 'fall' && !me.chute;
  L.air = falling ? L.air + real : 0;
  if (L.stop > 0) {
    L.stop = Math.max(0, L.stop - real);
    L.ts = HIT_STOP;
    return L.ts;
  }
  L.slow = !squad() && !!(key.KeyX || key.PadLB) && me.alive && me.nerve > (L.slow ? 0 : 0.05);
  if (L.slow) nerve(me, -SLOW_COST * real);
  let want = L.slow ? SLOW : 1;
  if (falling && me.cand && L.t > 4 && L.air > 0.7) want = Math.min(want, lerp(0.5, 0.95, clamp((L.air - 1.5) / 0.9, 0, 1)));
  if (me.ph === 'ride' && me.fin) want = 0.16;
  if (me.ph === 'reel') want = Math.min(want, 0.75);
  if (me.ph === 'missile') want = Math.min(want, 0.7);
  if (!me.alive) want = 0.3;
  const ts = Number.isFinite(L.ts) ? L.ts : 1;
  L.ts = ts + (want - ts) * Math.min(1, real * (want < ts ? 13 : 6));
  return L.ts;
}

export function shift(x, z) { R.shift(x, z); }
