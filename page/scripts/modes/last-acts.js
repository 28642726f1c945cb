// Last Seat's actions for the squad link: another machine's orders carried out here.
// Every argument comes from another machine, so each is checked before use: pilots by
// index into the match, jets by number, kinds from their lists; anything else is
// ignored and nothing moves.
import { L, news } from '../seat/game.js';
import { KINDS, make, sit, empty, out, swap } from '../seat/seats.js';
import { take, die, tidy, shotAt } from '../seat/bodies.js';
import { fix, mirror, sky } from '../seat/rounds.js';
import { freeze as stopTime } from '../seat/still.js';
import { jet, ghost, HOW } from '../seat/link.js';
import { say } from '../seat/minds.js';

const OUTS = Object.freeze(['jump', 'shot', 'thrown', 'missile']);
export { HOW };
const fin = (v) => typeof v === 'number' && Number.isFinite(v);

// The pilot at that index of the match, or null.
function pilotAt(i) {
  if (!L.on || !Number.isInteger(i) || i < 0 || i >= L.P.length) return null;
  return L.P[i];
}
function liveJet(no) {
  if (!L.on) return null;
  const p = jet(no);
  return p && p.alive ? p : null;
}
// A kind given as its text or its index in the list.
function oneOf(list, v, d) {
  if (typeof v === 'string' && list.includes(v) && v) return v;
  if (Number.isInteger(v) && v > 0 && v < list.length) return list[v];
  return d;
}

export const acts = Object.freeze({
  out(i, why) {
    const P = pilotAt(i);
    if (P && P.alive && P.plane) out(P, oneOf(OUTS, why, 'thrown'));
  },
  sit(i, no) {
    const P = pilotAt(i), p = liveJet(no);
    if (P && P.alive && p) sit(P, p);
  },
  swap(a, b) {
    const A = pilotAt(a), B = pilotAt(b);
    if (A && B && A !== B && A.alive && B.alive && A.plane && B.plane && A.plane.alive && B.plane.alive) swap(A, B);
  },
  empty(no) {
    const p = liveJet(no);
    if (p) empty(p);
  },
  take(i, no) {
    const P = pilotAt(i), p = liveJet(no);
    if (P && P.alive && p && P.plane !== p) take(P, p);
  },
  die(i, how, by, quiet) {
    const P = pilotAt(i);
    if (P && P.alive) die(P, oneOf(HOW, how, 'mountain'), pilotAt(by), quiet === true);
  },
  tidy(i) {
    const P = pilotAt(i);
    if (P && P.alive) tidy(P);
  },
  shotAt(i, d, by) {
    const P = pilotAt(i), K = pilotAt(by);
    if (!P || !fin(d) || d <= 0) return;
    shotAt(P, Math.min(200, d), K ? ghost(K) : null);
  },
  fix(no) {
    const p = liveJet(no);
    if (p) fix(p);
  },
  round(r, tw) {
    if (!L.on || !Array.isArray(r) || r.length !== 10 || !r.every((v, k) => (k === 1 ? typeof v === 'string' : fin(v)))) return;
    mirror(r, Array.isArray(tw) ? tw.filter((v) => typeof v === 'string').slice(0, 4) : []);
  },
  sky(letter, ...args) {
    if (!L.on || (letter !== 'b' && letter !== 'g') || args.length > 4 || !args.every(fin)) return;
    sky(letter, ...args);
  },
  freeze(i) {
    const P = pilotAt(i);
    // While time already stands still a repeated order changes nothing, shown or not.
    if (!P || !P.alive || !stopTime(P)) return;
    L.flash = 0.7;
    say('Everybody freeze!', 1);
    news(P.name + ' stopped time', true, '#9fd8ff');
  },
});

// A jet the lead has and this machine has not yet: empty, with the lead's number.
export function made(kind, skin, no) {
  if (!L.on || !Number.isInteger(no) || no < 0 || no > 32767 || jet(no)) return null;
  const p = make(KINDS.includes(kind) ? kind : KINDS[0], typeof skin === 'string' ? skin : 'grey');
  p.no = no;
  p.id = 'j' + no;
  p.foe = 900 + no;
  return p;
}
