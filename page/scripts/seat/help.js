// A jet sent over: a human stranded on foot, or falling too long, gets the nearest empty
// jet flown to him, or during the scramble a new one out of the storm. Nobody is sent
// for once the siren has gone. Runs on the lead every step; allocates only the rare
// new jet.
import { S } from '../core/state.js';
import { random } from '../core/math.js';
import { groundH } from '../render/world.js';
import { up } from '../sim/plane.js';
import { L, flying, news } from './game.js';
import { make, KINDS } from './seats.js';

export const WAIT = 5;        // s stranded before a jet is sent
const AGAIN = 15;             // s before another is sent
const FAR2 = 9000 * 9000;
const GREEN = '#8ff0a4';

const human = (P) => !!P && (P.me || !!P.peer);

// Whether jet p is already on its way to a human but H.
function sentElsewhere(p, H) {
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (P[i] !== H && P[i].guest === p) return true;
  return false;
}

// The nearest empty jet in the air within 9000 m that will last the round.
function nearestEmpty(H) {
  const list = S.planes;
  let best = null, bd = FAR2;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === L.dummy || p.pilot || !up(p) || p.doom || sentElsewhere(p, H)) continue;
    const d = p.pos.distanceToSquared(H.pos);
    if (d <= bd) { bd = d; best = p; }
  }
  return best;
}

// A new empty jet out of the storm, 1900 m off, heading straight for him.
function bring(H) {
  const p = make(KINDS[Math.floor(random() * KINDS.length)]);
  const b = random() * 2 * Math.PI;
  const x = H.pos.x + Math.sin(b) * 1900, z = H.pos.z - Math.cos(b) * 1900;
  const y = Math.max(H.pos.y, groundH(x, z) + 350);
  p.place(x, y, z, Math.atan2(H.pos.x - x, -(H.pos.z - z)), 190);
  return p;
}

function one(H, dt) {
  const g = H.guest;
  if (g && (!H.alive || flying(H) || !up(g) || g.pilot)) H.guest = null;
  if (!(typeof H.wait === 'number' && H.wait === H.wait)) H.wait = WAIT;
  const lost = H.alive && (H.ph === 'foot' || (H.ph === 'fall' && H.t > 5 && L.t > 15));
  if (!lost) {
    H.wait = WAIT;
    H.guest = null;
    H.adrift = false;
    return;
  }
  // He has fallen for 5 s already: a fall does not wait the whole time again.
  if (!H.adrift && H.ph === 'fall' && H.wait >= WAIT) H.wait = 0.5;
  H.adrift = true;
  H.wait -= dt;
  if (H.wait > 0 || H.guest) return;
  let p = nearestEmpty(H);
  if (!p && L.ro && L.ro.ph === 'scramble') p = bring(H);
  if (!p) return;
  H.guest = p;
  H.wait = AGAIN;
  if (H.me) news('An empty one is coming your way', true, GREEN);
}

// For every human of the match.
export function help(dt) {
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (human(P[i])) one(P[i], dt);
}
