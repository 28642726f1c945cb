// Stunts, chains, grades, the director's voice and how fast time runs. For now this
// module holds the tables, `grade`, the stored record (`best`) and the director's
// `say`; `stunt` scores nothing, there is never a chain to bank, and time runs at
// the pace `K.ts` already has.
import { S, store } from '../core/state.js';
import { call } from '../audio/comms.js';
import { K } from './run.js';

const row = (id, v, name, stop, nerve) => Object.freeze({ id, v, name, stop, nerve });
export const STUNTS = Object.freeze([
  row('skim', 40, 'Snow on the lens', 0, 0), row('thread', 150, 'Threaded', 0, 0.08),
  row('buzz', 120, 'Buzzed him', 0, 0.1), row('dodge', 250, 'Shook the missile', 0.03, 0.2),
  row('close', 200, 'Missile missed', 0, 0.15), row('gun', 150, 'Guns', 0.05, 0.12),
  row('missile', 120, 'Missile', 0.05, 0.08), row('avalanche', 800, 'Buried him', 0.08, 0.3),
  row('fire', 100, 'Through the fire', 0.03, 0.15), row('ram', 500, 'Head first', 0.1, 0.2),
  row('leap', 150, 'Jumped', 0, 0.06), row('bail', 250, 'Not dead yet', 0, 0.25),
  row('hook', 200, 'Hooked', 0.05, 0.08), row('long', 350, 'Long hook', 0.06, 0.12),
  row('last', 600, 'Last second', 0.09, 0.3), row('steal', 600, 'Stole it', 0.08, 0.2),
  row('bomb', 450, 'Special delivery', 0.09, 0.15), row('back', 250, 'Never left', 0.04, 0.1),
  row('hop', 300, 'Jet to jet', 0.04, 0.12), row('ghost', 900, 'Ghost ride', 0.1, 0.25),
  row('gold', 2500, 'The golden jet', 0.16, 0.5), row('giant', 2000, 'Brought down the giant', 0.18, 0.5),
  row('bigSteal', 1500, 'Stole the giant', 0.14, 0.4), row('goldKill', 1200, 'Broke the golden jet', 0.12, 0.3),
]);

export const GRADES = Object.freeze([[0, 'Extra'], [25000, 'Stunt double'], [100000, 'Lead'], [500000, 'Star'],
  [2000000, 'Legend']].map(([v, name]) => Object.freeze({ v, name })));

// The last grade whose score is not above s.
export function grade(s) {
  const v = Number.isFinite(s) ? s : 0;
  let g = GRADES[0];
  for (const r of GRADES) if (r.v <= v) g = r;
  return g;
}
// The grade above s, or null at the top.
export function nextGrade(s) {
  const v = Number.isFinite(s) ? s : 0;
  for (const r of GRADES) if (r.v > v) return r;
  return null;
}

// The director speaks, unless he spoke less than 5 s ago and this has no priority.
let saidAt = -Infinity;
const PRI = Object.freeze({ pri: 1 });
export function say(line, pri) {
  if (typeof line !== 'string' || !line) return false;
  if (!pri && S.time - saidAt < 5) return false;
  saidAt = S.time;
  call('Director', line, pri ? PRI : undefined);
  return true;
}

export function reset() { saidAt = -Infinity; K.chain = null; }
export function stunt() {}
export function halve() {}
export function chainWorth() { const c = K.chain; return c ? Math.round(c.base * c.n) : 0; }
export function bank() {
  const v = chainWorth();
  if (v > 0) K.score += v;
  K.chain = null;
}
export function drop() { K.chain = null; }
export function step() {}
export function time() { return Number.isFinite(K.ts) && K.ts > 0 ? K.ts : 1; }

// The stored One Take record; a count that is not a finite number reads as 0.
const count = (v) => (typeof v === 'number' && Number.isFinite(v) && v >= 0 ? v : 0);
export const best = {
  get() {
    const o = store.get('take', {});
    const r = o && typeof o === 'object' && !Array.isArray(o) ? o : {};
    return {
      all: count(r.all), day: count(r.day), d: count(r.d), runs: count(r.runs), leaps: count(r.leaps),
      nd: count(r.nd), notes: Array.isArray(r.notes) ? r.notes.filter((n) => typeof n === 'string').slice(0, 3) : [],
    };
  },
  set(o) {
    const r = best.get();
    if (o && typeof o === 'object') for (const k of Object.keys(o)) r[k] = o[k];
    store.set('take', r);
    return r;
  },
};

// What this module says on the radio, for the voice generator.
export const LINES = Object.freeze([{ voice: 'Director', pack: 'take', words: ['Action!', 'Cut!', 'Okay. Going again.',
  'Ten seconds!', 'Best take yet!', 'So close! Again!', "That's a wrap!", "I've seen better. One more?"] }]);
