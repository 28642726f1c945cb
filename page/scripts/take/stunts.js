// Stunts: what counts as one and what it is worth, the chain that multiplies them,
// banking it, the grades, the director's voice, and what a run is watched for while
// flying (the snow, the walls, buzzing jets, missiles that missed). Points count only
// once a chain is banked. How fast time runs lives in pace.js.
import { S, store } from '../core/state.js';
import { clamp, pick, random } from '../core/math.js';
import { call } from '../audio/comms.js';
import { rumble } from '../ui/pad.js';
import { sting, cash } from './beat.js';
import { K, hold } from './run.js';

export { time } from './pace.js';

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
const BY = Object.freeze(Object.fromEntries(STUNTS.map((r) => [r.id, r])));

// The big ones: louder brass, a boom, and the director always has something to say.
export const BIG = Object.freeze(['gold', 'steal', 'ghost', 'last', 'bomb', 'ram', 'avalanche', 'giant', 'bigSteal', 'goldKill']);

// What the director says after a stunt.
export const CALLS = Object.freeze({
  leap: Object.freeze(['He jumped. He actually jumped!', "I can't watch.", 'Somebody catch him!']),
  steal: Object.freeze(['Did he just steal that?', 'That was in the script, right?', 'Nobody tell the insurance people.']),
  bomb: Object.freeze(['Boom! Yes!', "Oh, that's going in the trailer!"]),
  ghost: Object.freeze(["Oh, that's going in the trailer!", 'Who wrote this? I love it.']),
  last: Object.freeze(["I can't watch.", 'Keep rolling! Keep rolling!']),
  gold: Object.freeze(['He got the gold one!']),
  goldKill: Object.freeze(['Boom! Yes!']),
  giant: Object.freeze(["Oh, that's going in the trailer!"]),
  bigSteal: Object.freeze(['Did he just steal that?']),
  avalanche: Object.freeze(['Who wrote this? I love it.']),
  missile: Object.freeze(['Boom! Yes!', 'Beautiful!']),
  gun: Object.freeze(['Beautiful!', 'Boom! Yes!']),
});
const BANKED = Object.freeze(['Beautiful!', 'Keep rolling! Keep rolling!', "Don't you dare cut!"]);
const LOWER = 'Lower! I want snow on the lens!';
const CLOSER = 'Closer! Get closer!';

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
  const v = Number.isFinite(s) && s > 0 ? s : 0;
  for (const r of GRADES) if (r.v > v) return r;
  return null;
}

// Chain, skimming and watch limits.
const POPS = 5;
const LOW = 30, LOW_SKIM = 0.2, LOW_SCORE = 0.35;
const THREAD_GAP = 34, THREAD_BELOW = 140, THREAD_EVERY = 2.2;
const BUZZ_R2 = 30 * 30, BUZZ_EVERY = 5;
const NEAR = 80, PAST = 50;
const BANK_TALK = 12000;
const QUIET = 5;

// ---- The director ----

let quiet = 0;
const PRI = Object.freeze({ pri: 1 });
// He speaks unless he spoke less than 5 s ago and the line has no priority.
export function say(line, pri) {
  if (typeof line !== 'string' || !line) return false;
  if (!pri && quiet > 0) return false;
  quiet = QUIET;
  call('Director', line, pri ? PRI : undefined);
  return true;
}

// ---- The chain ----

// One chain object and five notices, reused run after run.
const CH = { base: 0, n: 0, t: 0, max: 0, used: {}, pop: 0 };
const NOTES = Array.from({ length: POPS + 1 }, () => ({ id: '', name: '', v: 0, t: 0, big: false }));
// `now` only ever grows: the buzz marks on pack entries are read against it.
let now = 0, lowFor = 0, threadT = 0, hurts = 0, lastHp = 0, lastMe = null, lowerSaid = false, closerSaid = false;

export function reset() {
  quiet = 0;
  K.chain = null;
  if (!Array.isArray(K.pops)) K.pops = [];
  K.pops.length = 0;
  K.banked = 0; K.bankN = 0; K.bankT = 0; K.lostChain = 0; K.bestChain = 0; K.topN = 0; K.lowT = 0;
  K.halfT = 9; K.skim = false;
  lowFor = 0; threadT = THREAD_EVERY; hurts = 0; lastHp = 0; lastMe = null; lowerSaid = false; closerSaid = false;
}

function startChain() {
  CH.base = 0; CH.n = 0; CH.t = 0; CH.max = 0; CH.pop = 0;
  for (const k in CH.used) CH.used[k] = 0;
  K.chain = CH;
}

const tens = (x) => Math.round(x / 10 + 1e-9) * 10;
// The time a new stunt gives a chain of n: a long chain has to be fed faster.
export const feed = (n) => Math.max(1.5, 4.6 - 0.2 * n);
// A stunt's worth on its uses-th time in one chain.
export const worth = (points, count, uses) => tens((points * count) / (1 + 0.3 * (uses - 1)));

function notice(r, name, v) {
  if (!Array.isArray(K.pops)) K.pops = [];
  const list = K.pops;
  let o = null;
  if (list.length >= POPS) o = list.shift();
  else for (let i = 0; i < NOTES.length && !o; i++) if (!list.includes(NOTES[i])) o = NOTES[i];
  o.id = r.id; o.name = name; o.v = v; o.t = 0; o.big = BIG.includes(r.id);
  list.push(o);
}

// Only the jet the player sits in: an empty jet left behind is not his to mend.
function mend(me, v) {
  if (K.ph !== 'fly' || !me || !me.alive || !Number.isFinite(me.hp) || me.hp >= 100) return;
  me.hp = Math.min(100, me.hp + 4 + v / 60);
  const sh = me.J && me.J.shade;
  if (!sh) return;
  const s = clamp(1 - me.hp / 100, 0, 1);
  if (sh.scar && typeof sh.scar === 'object') sh.scar.value = s; else sh.scar = s;
}

// A stunt happened (count of them at once, `o.name` for the notice). Returns its worth.
export function stunt(id, count = 1, o) {
  const r = BY[id];
  if (!r || !K.on || S.mode !== 'play' || K.over === 'done') return 0;
  const c = Number.isFinite(count) && count > 0 ? count : 1;
  if (!K.chain) startChain();
  const ch = K.chain;
  if (!ch.used || typeof ch.used !== 'object') ch.used = {};
  const uses = (ch.used[id] || 0) + 1;
  ch.used[id] = uses;
  const v = worth(r.v, c, uses);
  ch.base += v;
  ch.n += 1;
  ch.max = feed(ch.n);
  ch.t = ch.max;
  ch.pop = 1;
  if (ch.n > K.topN) K.topN = ch.n;
  K.list[id] = (K.list[id] || 0) + 1;
  K.nerve = clamp(K.nerve + r.nerve, 0, 1);
  notice(r, o && typeof o.name === 'string' && o.name ? o.name : r.name, v);
  const big = BIG.includes(id);
  if (r.stop > 0) { hold(r.stop); rumble(0.8, 0.8, 120); }
  if (id !== 'skim') sting(ch.n, big);
  const lines = CALLS[id];
  if (lines && (big || random() < 0.5)) say(pick(lines), id === 'gold');
  mend(S.me, v);
  return v;
}

// Shot down: the chain goes on with half its count (never below one).
export function halve() {
  if (!K.chain) return;
  K.chain.n = Math.max(1, Math.floor(K.chain.n / 2));
  K.halfT = 0;
}

export function chainWorth() {
  const c = K.chain;
  return c && Number.isFinite(c.base) && Number.isFinite(c.n) ? Math.round(c.base * c.n) : 0;
}

// The chain's worth goes to the score and the chain ends.
export function bank() {
  const c = K.chain;
  if (!c) return 0;
  const v = chainWorth();
  K.score += v;
  K.banked = v; K.bankN = c.n; K.bankT = K.run;
  if (v > K.bestChain) K.bestChain = v;
  if (v > BANK_TALK) say(pick(BANKED));
  cash(v);
  K.chain = null;
  return v;
}

// The chain is lost (the snow); its worth stays for the screen.
export function drop() {
  K.lostChain = chainWorth();
  K.chain = null;
}

// Film a boarding adds, called once its stunt is scored: the gold jet 15 s; a steal
// 4, 3, 2, then 1 s each (this one counted); the giant as many as the steals so far.
export function extra(id) {
  const steals = Number.isFinite(K.list.steal) ? K.list.steal : 0;
  return id === 'gold' ? 15 : id === 'steal' || id === 'bigSteal' ? Math.max(1, 5 - steals) : 0;
}
// Adds that film to the clock with its notice; returns the seconds.
export function bonus(id) {
  const s = extra(id);
  if (s > 0) {
    K.clock += s;
    if (!K.bonus) K.bonus = { s: 0, t: 0 };
    K.bonus.s = s;
    K.bonus.t = 0;
  }
  return s;
}

// ---- Watching the run ----

function skimming(dt, me) {
  const low = Number.isFinite(K.agl) && K.agl < LOW;
  lowFor = low ? lowFor + dt : 0;
  K.skim = lowFor > LOW_SKIM;
  if (lowFor > LOW_SCORE) {
    const c = K.chain;
    if (!c || !c.used || !c.used.skim) stunt('skim');
    else {
      c.base += 70 * dt;
      c.t = Math.min(c.max, c.t + 1.1 * dt);
    }
    K.lowT += dt;
    K.nerve = Math.min(1, K.nerve + 0.1 * dt);
  }
  if (!lowerSaid && K.run > 12 && K.lowT === 0 && me) lowerSaid = say(LOWER);
}

function threading(dt) {
  threadT += dt;
  const gap = K.edge ? K.edge[K.lat < 0 ? 0 : 1] : 99;
  if (threadT >= THREAD_EVERY && gap < THREAD_GAP && K.agl < THREAD_BELOW) {
    threadT = 0;
    stunt('thread');
  }
}

function buzzing(me) {
  const list = K.pack;
  for (let i = 0; i < list.length; i++) {
    const e = list[i], p = e.p;
    if (!p || p === me || e.role === 'ghost' || !p.alive || p.gone || !p.pos) continue;
    if (p.pos.distanceToSquared(me.pos) > BUZZ_R2) continue;
    // The mark lives on the entry, so it goes when the jet does.
    if (Number.isFinite(e.buzzAt) && now - e.buzzAt < BUZZ_EVERY) continue;
    e.buzzAt = now;
    stunt('buzz');
    if (!closerSaid) closerSaid = say(CLOSER);
  }
}

// Each munition aimed at the player is watched for its closest pass; the mark lives
// on the munition (0 unseen, 1 watched, 2 decided).
function misses(me) {
  const list = S.msls;
  if (!list) return;
  for (let i = 0; i < list.length; i++) {
    const m = list[i];
    if (!m || !m.pos || m.nearS === 2) continue;
    if (m.nearS !== 1) {
      if (m.tgt !== me) continue;
      m.nearS = 1; m.nearD = Infinity; m.nearH = hurts;
    }
    const d = m.pos.distanceTo(me.pos);
    if (d < m.nearD) m.nearD = d;
    if (m.nearD <= NEAR && d >= m.nearD + PAST) {
      m.nearS = 2;
      if (m.tgt === me && m.nearH === hurts) stunt('close');
    }
  }
}

// Every lost hit point of the player's jet counts, whatever mended it since.
function hurt(me) {
  if (me && me === lastMe && Number.isFinite(me.hp) && me.hp < lastHp) hurts++;
  lastMe = me;
  lastHp = me && Number.isFinite(me.hp) ? me.hp : 0;
}

export function step(dt) {
  if (!(dt > 0)) return;
  now += dt;
  if (quiet > 0) quiet = Math.max(0, quiet - dt);
  const c = K.chain;
  if (c) {
    c.pop *= Math.exp(-9 * dt);
    c.t -= dt * (K.ph !== 'fly' && K.ph !== 'wipe' ? 0.36 : K.slow ? 0.5 : 1);
    if (c.t <= 0) bank();
  }
  const pops = K.pops;
  if (pops) for (let i = 0; i < pops.length; i++) pops[i].t += dt;
  K.halfT += dt;
  if (K.ticked) K.ticked.t += dt;
  const me = S.me;
  hurt(me);
  if (K.ph !== 'fly' || S.mode !== 'play' || !K.on || !me) { K.skim = false; lowFor = 0; return; }
  skimming(dt, me);
  threading(dt);
  buzzing(me);
  misses(me);
}

// ---- The stored record ----

// A count that is not a finite number reads as 0.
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
  'Ten seconds!', 'Best take yet!', 'So close! Again!', "That's a wrap!", "I've seen better. One more?",
  ...new Set(Object.values(CALLS).flat()), ...BANKED, LOWER, CLOSER, "Oh, that's going in the trailer!"] }]);
