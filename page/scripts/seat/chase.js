// Whom a rival in a jet chases: the nearest worthwhile jet of another side, weighed by
// how much he has it in for the player, a bounty, weakness and the target he has. The
// humans get the first seconds of a match to themselves, and a crowd of three chasers
// (two in the final) is enough for any of them. Allocates nothing.
import { S } from '../core/state.js';
import { rnd } from '../core/math.js';
import { up } from '../sim/plane.js';
import { other } from '../arms/warhead.js';
import { L } from './game.js';
import { talk } from './lines.js';

export const QUIET = 26;     // s of a match a human's jet is left alone
const FAR2 = 9000 * 9000;

const human = (P) => !!P && (P.me || !!P.peer);
export const rival = (P) => !!P && !P.me && !P.peer && typeof P.who === 'string' && P.who !== '';

// How many jets but p are after q.
function chasers(p, q) {
  const list = S.planes;
  let n = 0;
  for (let i = 0; i < list.length; i++) {
    const e = list[i];
    if (e !== p && e.alive && e.ai && e.ai.tgt === q) n++;
  }
  return n;
}

// The target for jet p (null for none), or undefined when p is no rival's jet.
export function target(p) {
  if (!p || !L.on) return undefined;
  const P = p.pilot;
  if (!P) return null;
  if (!rival(P)) return undefined;
  const was = p.ai ? p.ai.tgt : null;
  const hate = Number.isFinite(P.hate) ? P.hate : 0;
  const most = L.ro && L.ro.ph === 'final' ? 2 : 3;
  const list = S.planes;
  let best = null, bs = Infinity;
  for (let i = 0; i < list.length; i++) {
    const q = list[i];
    if (q === p || q === L.dummy || !up(q) || !q.pilot || !other(q, p)) continue;
    const d2 = q.pos.distanceToSquared(p.pos);
    if (!(d2 <= FAR2)) continue;
    const Q = q.pilot;
    const man = human(Q);
    if (man) {
      if (L.t < QUIET) continue;
      if (q !== was && hate < 0.5 && chasers(p, q) >= most) continue;
    }
    let s = Math.sqrt(d2);
    if (man) s *= 1.05 - 0.55 * hate - 0.25 * (Number.isFinite(Q.nerve) ? Q.nerve : 0);
    if (Q.bounty) s *= 0.5;
    s += rnd(500);
    if (q.hp < 50) s -= 500;
    if (q === was) s -= 700;
    if (s < bs) { bs = s; best = q; }
  }
  if (best && best.pilot === L.me && hate > 0.3 && !P.met && talk(P, 'again', 1)) P.met = true;
  return best;
}
