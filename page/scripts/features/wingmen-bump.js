// Friendly jets that come too close slide apart like two boats bumping; the player's
// jet feels it, and a hard bump costs both jets health. `bumps` runs every step for
// every pair of friendly jets in the air: it allocates nothing.
import { Vector3 } from 'three';
import { S } from '../core/state.js';
import { clamp, rnd, X } from '../core/math.js';
import { up } from '../sim/plane.js';
import { call } from '../audio/comms.js';
import { sfx } from '../audio/audio.js';

export const SPACING = 'Whoa, watch your spacing!';
const BUMP = Object.freeze({ key: 'bump', gap: 20, pri: 1 });
const SPARK = Object.freeze({ life: 0.09, s0: 0.5, s1: 1.4, heat: 16 });
const EVERY = 1.5;     // seconds between felt bumps
const HARD = 12;       // closing speed that does damage, m/s

const _n = new Vector3();
const _m = new Vector3();
let last = -Infinity;

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const spanOf = (p) => {
  const s = p.craft && p.craft.size ? p.craft.size.span : NaN;
  return fin(s) && s > 0 ? s : 10;
};

// The health a bump at `closing` m/s costs, or 0 below the hard bump.
export const bumpDamage = (closing) => (closing > HARD ? clamp(0.35 * closing, 3, 26) : 0);

export function bumpReset() { last = -Infinity; }

export function bumps(dt, playing) {
  const list = S.planes;
  const me = S.me;
  const k = Math.min(1, 9 * dt);
  for (let i = 0; i < list.length; i++) {
    const a = list[i];
    if (a.foe || !up(a)) continue;
    for (let j = i + 1; j < list.length; j++) {
      const b = list[j];
      if (b.foe || !up(b) || (a.remote && b.remote)) continue;
      const room = 0.86 * 0.5 * (spanOf(a) + spanOf(b));
      _n.subVectors(a.pos, b.pos);
      const d = _n.length();
      if (!(d < room)) continue;
      // On top of each other there is no line between them: part along a's right axis.
      if (d > 1e-6) _n.multiplyScalar(1 / d);
      else if (fin(a.r.x) && fin(a.r.y) && fin(a.r.z) && a.r.lengthSq() > 1e-12) _n.copy(a.r).normalize();
      else _n.copy(X);
      const ka = a.remote ? 0 : b.remote ? 1 : 0.5;
      const kb = b.remote ? 0 : a.remote ? 1 : 0.5;
      const push = (room - d) * k;
      a.pos.addScaledVector(_n, push * ka);
      b.pos.addScaledVector(_n, -push * kb);
      const closing = -(_m.subVectors(a.vel, b.vel).dot(_n));
      if (closing > 0) {
        const J = 0.6 * closing;
        a.vel.addScaledVector(_n, J * ka);
        b.vel.addScaledVector(_n, -J * kb);
      }
      if (playing && me && (a === me || b === me)) felt(me, a === me ? b : a, closing);
    }
  }
}

// The player's jet in a bump with mate.
function felt(me, mate, closing) {
  if (S.shake < 0.5) S.shake = 0.5;
  const since = S.time - last;
  if (since < EVERY && since >= 0) return;
  last = S.time;
  sfx.hit();
  const P = S.parts;
  if (P && typeof P.add === 'function') {
    _m.addVectors(me.pos, mate.pos).multiplyScalar(0.5);
    for (let i = 0; i < 14; i++) P.add(_m.x, _m.y, _m.z, rnd(12), rnd(12), rnd(12), SPARK);
  }
  const d = bumpDamage(closing);
  if (!(d > 0)) return;
  me.hurt(d, mate, 'collision');
  if (!mate.remote && fin(mate.hp)) mate.hp = Math.max(Math.min(mate.hp, 8), mate.hp - d);
  if (mate.aiAlly) call(mate.name || 'Skarvel Two', SPACING, BUMP);
}
