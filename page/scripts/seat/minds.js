// The computer rivals of a Last Seat match: who they are and what they say (seat/lines),
// whom they remember between matches (seat/grudges), whom they chase (seat/chase), how
// jets fly before anybody fights in them (seat/drive), the jets sent to stranded humans
// (seat/help), and here the records made at the drop, the small decisions taken three
// times a second, and the truces. Only the lead runs the rivals; every machine says
// their lines for itself.
import { S } from '../core/state.js';
import { clamp, random, rnd } from '../core/math.js';
import { up } from '../sim/plane.js';
import { PILOTS, L, agl, live, alive, flying, news, nerve } from './game.js';
import { out } from './seats.js';
import { lead } from './link.js';
import { ROLL, WAY, SAY, LINES, talk, say, resetGap } from './lines.js';
import { memory, remember, draw, load, grudge } from './grudges.js';
import { target, rival } from './chase.js';
import { drive } from './drive.js';
import { help } from './help.js';

export { out, agl, live };
export { ROLL, WAY, SAY, LINES, talk, say, memory, remember, draw, target, drive, help };

// Skill added on easy, normal and hard.
const DIFF = Object.freeze([-0.14, 0, 0.12]);
const NAP = 0.33;

// The rivals' records for those roll indices, after the humans: never more than the
// places left, an unknown index read as the roll's first.
export function cast(rolls, humans) {
  resetGap();
  load();
  const h = clamp(Math.floor(Number(humans)) || 0, 0, PILOTS);
  const list = Array.isArray(rolls) ? rolls : [];
  const n = Math.min(list.length, PILOTS - h);
  const extra = Number.isInteger(S.diff) && DIFF[S.diff] !== undefined ? DIFF[S.diff] : 0;
  const made = [];
  for (let j = 0; j < n; j++) {
    const k = list[j];
    const r = Number.isInteger(k) && k >= 0 && k < ROLL.length ? ROLL[k] : ROLL[0];
    const w = WAY[r.who];
    const i = j + h;
    made.push({
      i, side: 99 + i, name: r.name, who: r.who,
      skill: clamp(w.skill + rnd(0.08) + extra, 0.36, 1), jumpy: w.jumpy, beg: w.beg,
      hate: Math.min(1, grudge(r.name) * 0.34), nerve: 0.15 + random() * 0.35,
      met: false, want: null, eyes: null, hop: false, hunt: 0, prey: null, run: '', acc: 0,
      nap: random(), ally: false, asked: false, home: false,
    });
  }
  return made;
}

const human = (P) => !!P && (P.me || !!P.peer);

// Whether rival P offers a truce now.
export function beg(P) {
  if (!rival(P) || P.ally || P.asked) return false;
  const w = WAY[P.who];
  return !!w && random() < w.beg;
}

// Somebody reeling in to or riding jet q.
function ridden(q) {
  const R = q.rider;
  return !!R && R.alive && R.host === q && (R.ph === 'reel' || R.ph === 'ride');
}

// The hunting target: a random human on foot, or the player.
function quarry() {
  const P = L.P;
  let n = 0;
  for (let i = 0; i < P.length; i++) if (human(P[i]) && P[i].alive && P[i].ph === 'foot') n++;
  if (!n) return L.me;
  let k = Math.floor(random() * n);
  for (let i = 0; i < P.length; i++) {
    if (!(human(P[i]) && P[i].alive && P[i].ph === 'foot')) continue;
    if (k-- === 0) return P[i];
  }
  return L.me;
}

function jump(R, q, cool) {
  out(R, 'jump');
  R.eyes = q;
  R.cool = cool;
}

function betray(R) {
  R.ally = false;
  const p = R.plane;
  if (p) {
    p.foe = R.side;
    if (p.ai) p.ai.tt = 0;
  }
  R.hate = 1;
  talk(R, 'betray', 1);
  news(R.name + ' has turned on you', true);
}

let hunting = 0;

// One decision of rival R; T is the hunting target, n the pilots alive.
function decide(R, T, n) {
  const p = R.plane;
  const seated = flying(R);
  const ph = L.ro ? L.ro.ph : '';
  if (seated) {
    nerve(R, 0.0025);
    // A condemned jet at last call: over to the one he wants.
    if (ph === 'call' && p.doom) {
      const q = R.want;
      if (q && up(q) && q.pos.distanceToSquared(p.pos) <= 290 * 290) {
        if (random() < 0.62) jump(R, q, 0.05);
        return;
      }
    }
    // Onto the jet he chases, when it is close ahead.
    const q = p.ai ? p.ai.tgt : null;
    const final = ph === 'intro' || ph === 'final';
    if (q && up(q) && !R.hop && L.t > 26 && !final) {
      const dx = q.pos.x - p.pos.x, dy = q.pos.y - p.pos.y, dz = q.pos.z - p.pos.z;
      if (dx * dx + dy * dy + dz * dz <= 190 * 190 && dx * p.f.x + dy * p.f.y + dz * p.f.z > 0) {
        const man = !!q.pilot && human(q.pilot);
        const weak = p.hp < 40 || (!!p.arms && p.arms.empty);
        if (!(man && (ridden(q) || L.t < 45)) && random() < 0.33 * 0.075 * R.jumpy * (weak ? 3 : 1)) {
          R.hop = true;
          jump(R, q, 0.1);
          return;
        }
      }
    }
    // Hunting a pilot on foot.
    if (T && T.alive && T.ph === 'foot' && !R.ally && !(R.hunt > 0)
      && T.pos.distanceToSquared(p.pos) <= 5200 * 5200) {
      const lit = T.lit > 0;
      const hate = Number.isFinite(R.hate) ? R.hate : 0;
      if (hunting < (lit ? 2 : 1) && random() < 0.33 * (lit ? 0.6 : 0.11 + 0.1 * hate)) {
        R.hunt = 26;
        R.prey = T;
        R.run = 'in';
        R.acc = 0;
        hunting++;
      }
    }
  }
  // A truce lasts while there are others to fight.
  if (R.ally && n <= 2) betray(R);
}

// The decisions, every step of the lead unless time is stopped.
export function think(dt) {
  if (!L.on || !lead() || !(dt > 0)) return;
  help(dt);
  const T = quarry();
  const P = L.P;
  const n = alive().length;
  hunting = 0;
  for (let i = 0; i < P.length; i++) if (P[i].alive && P[i].hunt > 0) hunting++;
  for (let i = 0; i < P.length; i++) {
    const R = P[i];
    if (!R.alive || !rival(R)) continue;
    if (R.hunt > 0) R.hunt = Math.max(0, R.hunt - dt);
    if (!(typeof R.nap === 'number' && R.nap === R.nap)) R.nap = random();
    R.nap -= dt;
    if (R.nap > 0) continue;
    R.nap = R.nap + NAP > 0 ? R.nap + NAP : NAP;
    decide(R, T, n);
  }
}
