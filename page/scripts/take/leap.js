// Leaving the jet, the cable, riding and the next take. For now the player never
// leaves the jet: `leap` does nothing and `step` only runs the phase and safety
// clocks; a wipe (a wall, the snow) is cut and, 0.36 s later, the next take starts
// with a whole jet 90 m above the line.
import { S } from '../core/state.js';
import { boom } from '../sim/plane.js';
import { K, phase } from './run.js';
import { spot } from './route.js';
import { say, drop } from './stunts.js';
import { blow, entry } from './pack.js';
import { reset as steer, headingOf } from './fly.js';

export { blow };

const A = spot();
let wipeAt = null;

export function leap() {}

// The take is cut at point; a hard wipe takes the jet with it.
export function wipe(point, hard) {
  if (K.ph === 'wipe') return;
  drop();
  const me = S.me;
  const at = point || (me ? me.pos : null);
  if (at) boom(at, null, hard ? 1.7 : 0.5);
  if (hard && me && me.J && me.J.root) me.J.root.visible = false;
  wipeAt = at;
  phase('wipe');
  if (K.stop < 0.12) K.stop = 0.12;
  say('Cut!', 1);
}

export function clear() { wipeAt = null; }

// A fresh jet, straight back in: 90 m above the line at the player's place.
function nextTake() {
  const me = S.me, R = K.R;
  if (!me || !R) return;
  K.takes++;
  const e = entry(me);
  if (e) K.pack.splice(K.pack.indexOf(e), 1);
  me.alive = true; me.gone = false; me.away = false;
  me.hp = 100; me.fireT = 0; me.stunT = 0; me.spin = null; me.wingOff = -1; me.leak = false; me.dead = 0;
  if (me.sys) for (const k of Object.keys(me.sys)) me.sys[k] = 1;
  if (me.J && me.J.root) me.J.root.visible = true;
  const a = R.at(K.s, me.pos, A);
  me.pos.set(a.p.x, a.p.y + 90, a.p.z);
  me.sp = 300;
  me.psi = headingOf(a.d);
  steer(me);
  phase('fly');
  K.safe = 2;
  K.cutT = 0;
  say(K.clock < 12 ? 'Action!' : 'Okay. Going again.', 1);
}

// True while the player is not flying a jet.
export function step(dt) {
  K.t += dt;
  if (K.safe > 0) K.safe = Math.max(0, K.safe - dt);
  if (K.ph === 'wipe') {
    if (K.t > 0.36 && K.over !== 'done') nextTake();
    return K.ph !== 'fly';
  }
  return K.ph !== 'fly';
}

export function lights() {}
export function shift(x, z) { if (wipeAt && wipeAt !== (S.me && S.me.pos)) { wipeAt.x -= x; wipeAt.z -= z; } }
export function seen() { return null; }
export function swept() { return null; }
