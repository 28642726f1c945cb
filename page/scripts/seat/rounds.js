// The match clock of Last Seat: four rounds of musical chairs (the scramble, last
// call, the horn, the breather) and then the final, the twists each round draws, the
// storm's radius from round to round, the announcements and the music's energy. On a
// squad match the lead decides; every other machine follows the lead's record and
// announces for itself. The step allocates nothing: the lists below are reused.
import { S, rec, av } from '../core/state.js';
import { ease, clamp, lerp, random, rnd } from '../core/math.js';
import { boom, freshSys, up } from '../sim/plane.js';
import { groundH } from '../render/world.js';
import { V } from '../render/clouds.js';
import { rumble } from '../ui/pad.js';
import * as beat from '../take/beat.js';
import { L, alive, jets, flying, where, eye, hold, news, nerve } from './game.js';
import { KINDS, make, sit, empty } from './seats.js';
import { die, tidy } from './bodies.js';
import { link, lead, here, force, slay } from './link.js';
import { say, talk } from './minds.js';
import { settle } from './storm.js';
import * as tw from './twists.js';

export { boom, empty, ease, rec };
export { has } from './twists.js';
const { has } = tw;

export const PLAN = Object.freeze([
  Object.freeze({ r: 5000, len: 36, keep: 21 }), Object.freeze({ r: 3700, len: 33, keep: 16 }),
  Object.freeze({ r: 2800, len: 30, keep: 11 }), Object.freeze({ r: 2100, len: 28, keep: 6 }),
]);
export const CALL = 20;
export const REST = 6;
export const INTRO = 7;
// Seconds the storm takes to close from one round's radius to the next.
export const CLOSE = 26;
export const RING = 2100;
export const PHASES = Object.freeze(['scramble', 'call', 'rest', 'intro', 'final']);
const ROUND_CALLS = Object.freeze(['Round one!', 'Round two!', 'Round three!', 'Round four!']);

const twist = (name, text, line) => Object.freeze({ name, text, line });
export const TWISTS = Object.freeze({
  bounty: twist('Bounty', 'Shoot down the marked pilot for a full bar of nerve', "There's a price on your head!"),
  bolts: twist('Lightning', 'It strikes high flyers. Stay low', 'Lightning! Stay low!'),
  reload: twist('Everybody reloads', 'Weapons never run dry', 'Everybody reloads! Go wild!'),
  slides: twist('Avalanches', 'The mountains are coming down. Stay high', 'The mountains are coming down! Stay high!'),
  glass: twist('Glass jets', 'Everything hits more than twice as hard', 'Glass jets! One good hit!'),
  dark: twist('Lights out', 'Pitch black. Follow the flames', 'Lights out!'),
  guns: twist('Bombardment', 'The carrier is shelling you. Fly out of the red rings', "The carrier's shooting at us! Move!"),
  shuffle: twist('Switch', 'Everybody trades jets, ready or not', 'Everybody switch seats!'),
  rush: twist('Nerve rush', 'Nerve fills by itself. Use it', 'Nerve for everyone!'),
});
const IDS = Object.freeze(Object.keys(TWISTS));
// Lightning and avalanches never share a round: each is the other's exclusion.
export const NOT = Object.freeze({ bolts: 'slides', slides: 'bolts' });

// For the voice generator: the Director's calls of the clock, the horn and the twists.
export const LINES = Object.freeze([Object.freeze({ voice: 'Director', pack: 'rounds', words: Object.freeze([
  ...ROUND_CALLS.slice(1), ...Object.values(TWISTS).map((t) => t.line), 'Get the bounty!', 'Go, go, go!',
  'Your jet is about to blow! Get out!', 'Last call! Find a seat!', 'Time!', "You're safe. For now.",
  'The final. No more truces.',
]) })]);

const PRI = 1;
const HOT = '#ff6a3d';
const GOLD = '#ffc83d';
const SAFE = '#8ff0a4';

export const ending = () => !!L.ro && (L.ro.ph === 'intro' || L.ro.ph === 'final');
export const seated = (P) => flying(P) && !P.plane.doom;
const human = (P) => !!P && (P.me || !!P.peer);

const BAG = [];
// The bag is shaken when the first twist is drawn: the draw is the same, and round 1
// plays out as it would with no twists at all.
let mixed = false;
let tick = 0;

function shake() {
  mixed = true;
  for (let i = BAG.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    const t = BAG[i]; BAG[i] = BAG[j]; BAG[j] = t;
  }
}
const MUSIC = { energy: 0.12, ts: 1 };
const DRIVER = 'last';

export function start() {
  BAG.length = 0;
  for (let i = 0; i < IDS.length; i++) BAG.push(IDS[i]);
  mixed = false;
  tw.clear();
  tw.arm();
  const r = PLAN[0].r;
  L.ro = { n: 1, ph: 'scramble', t: PLAN[0].len, len: PLAN[0].len, tw: [], twist: null, r, from: r, to: r,
    moveT: 9, on: 0, trade: 9, said: false, cast: [] };
  L.zone.r = r;
  tick = 0;
  av.most = 1;
  beat.start(DRIVER);
}

export function stop() {
  tw.clear();
  beat.stop();
  av.most = 1;
}

// The storm's radius now.
function radius(ro) {
  if (ro.ph === 'final') return Math.max(0, lerp(3200, 950, clamp(ro.on / 80, 0, 1)) - Math.max(0, ro.on - 110) * 16);
  return lerp(ro.from, ro.to, clamp(ro.moveT / CLOSE, 0, 1));
}

// ---- Condemned jets smoke ----

const RED = Object.freeze([0.78, 0.1, 0.06]);
const PUFF = Object.freeze({ life: 1.3, s0: 0.8, s1: 5, a: 0.55, alb: 0.2, heat: 0, drag: 1.4, c: RED });
const SPARK = Object.freeze({ ...PUFF, heat: 12 });

function smoke(dt) {
  const parts = S.parts;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!p.doom || !p.alive || p.gone) continue;
    p.doomT = (Number.isFinite(p.doomT) ? p.doomT : 0) - dt;
    // A long step puffs a few at once, never an endless run.
    for (let k = 0; k < 4 && p.doomT <= 0; k++) {
      p.doomT += 0.05;
      if (!parts) continue;
      parts.add(p.pos.x + rnd(2), p.pos.y + rnd(2), p.pos.z + rnd(2),
        0.55 * p.vel.x + rnd(6), 0.5 * p.vel.y + 6 + rnd(6), 0.55 * p.vel.z + rnd(6),
        random() < 1 / 3 ? SPARK : PUFF);
    }
    if (p.doomT <= 0) p.doomT = 0.05;
  }
}

// ---- Fixing and patching ----

function scar(p) {
  const sh = p.J && p.J.shade;
  if (!sh) return;
  const v = clamp(1 - p.hp / 100, 0, 1);
  if (sh.scar && typeof sh.scar === 'object') sh.scar.value = v; else sh.scar = v;
}

// A jet made as new.
export function fix(p) {
  if (!p) return;
  p.hp = 100;
  p.fireT = 0;
  p.stunT = 0;
  p.stunHud = 0;
  p.leak = false;
  p.limp = 0;
  p.doom = false;
  p.gold = false;
  p.sys = freshSys();
  if (typeof p.apply === 'function') p.apply();
  scar(p);
  if (p.arms && typeof p.arms.rearm === 'function') p.arms.rearm(1);
}

// After a horn, a pilot run here who still has a jet is patched up.
function patch(P) {
  const p = P && P.plane;
  if (!p || !P.alive || !here(P)) return;
  p.hp = Math.min(100, p.hp + 45);
  p.fireT = 0;
  if (p.arms && typeof p.arms.rearm === 'function') p.arms.rearm(0.5);
  nerve(P, 0.15);
  scar(p);
}

// ---- The announcements, on every machine for itself ----

function twistNews(ro) {
  let text = '';
  let first = null;
  for (let i = 0; i < ro.tw.length; i++) {
    const id = ro.tw[i];
    if (id === 'bounty') continue;
    if (!first) first = id;
    text += (text ? ' + ' : '') + TWISTS[id].name;
  }
  if (!first) return;
  say(TWISTS[first].line, PRI);
  news(text, true);
}

function announce(ph) {
  const ro = L.ro;
  const me = L.me;
  if (ph === 'scramble') {
    tw.arm();
    if (ro.n >= 2) say(ROUND_CALLS[ro.n - 1], PRI);
    if (has('bounty')) {
      let B = null;
      for (let i = 0; i < L.P.length; i++) if (L.P[i].alive && L.P[i].bounty) { B = L.P[i]; break; }
      if (B && B.me) { say(TWISTS.bounty.line, PRI); news('The bounty is on you', true, GOLD); }
      else if (B) { say('Get the bounty!', PRI); news('Bounty: ' + B.name, true, GOLD); }
    }
    twistNews(ro);
    if (ro.n === 4) say('Go, go, go!', PRI);
    av.most = has('slides') ? 4 : 1;
  } else if (ph === 'call') {
    tick = 0;
    beat.siren();
    if (me && flying(me) && me.plane.doom) {
      say('Your jet is about to blow! Get out!', PRI);
      news('Your jet is condemned', true, HOT);
      rumble(1, 1, 500);
    } else {
      say('Last call! Find a seat!', PRI);
      news('Last call', true, HOT);
    }
  } else if (ph === 'rest') {
    beat.horn();
    say('Time!', PRI);
    L.flash = Math.max(L.flash, 0.5);
    S.shake = Math.max(S.shake, 1.4);
    hold(0.14);
    rumble(1, 1, 700);
    if (me && seated(me)) news('Safe', true, SAFE);
  } else if (ph === 'intro') {
    tick = 0;
    av.most = 1;
    V.uReset.value = 1;
    L.flash = Math.max(L.flash, 1);
    // The seat camera cuts on this mark (a camera import would close a loop).
    L.cut = true;
    beat.sting(8, true);
    say('The final. No more truces.', PRI);
  } else if (ph === 'final') {
    beat.horn();
    news('Fight', true, HOT);
    S.shake = Math.max(S.shake, 0.8);
  }
}

// The whole second left, ticked by the music once for each new value up to `most`.
function count(ro, most) {
  const s = Math.ceil(ro.t - 1e-9);
  if (s >= 1 && s <= most && s !== tick) beat.tick(s);
  tick = s;
}

// ---- The lead's phases ----

const RANK = [];
const KEY = [];

function lastCall() {
  const ro = L.ro;
  ro.ph = 'call';
  ro.t = ro.len = CALL;
  const A = alive().length;
  const keep = Math.max(2, Math.min(PLAN[ro.n - 1].keep, A - Math.max(1, Math.round(0.2 * A))));
  const list = jets();
  RANK.length = 0;
  KEY.length = 0;
  let gold = 0;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.gold) { gold++; continue; }
    // Empty jets first, then the most worn, a little shuffled.
    const k = (p.pilot ? 1000 : 0) + p.hp + rnd(6);
    let j = RANK.length;
    RANK.push(p);
    KEY.push(k);
    while (j > 0 && KEY[j - 1] > k) { RANK[j] = RANK[j - 1]; KEY[j] = KEY[j - 1]; j--; }
    RANK[j] = p;
    KEY[j] = k;
  }
  const n = Math.min(RANK.length, RANK.length + gold - keep);
  for (let i = 0; i < n; i++) {
    RANK[i].doom = true;
    RANK[i].doomT = random();
  }
  RANK.length = 0;
  announce('call');
}

const LOSERS = [];
const DOOMED = [];

function finish(P, quiet) {
  if (here(P)) die(P, 'horn', null, quiet);
  else slay(P, 'horn', null);
}

function horn() {
  const ro = L.ro;
  const P = L.P;
  let any = false;
  for (let i = 0; i < P.length; i++) if (P[i].alive && seated(P[i])) { any = true; break; }
  LOSERS.length = 0;
  if (any) for (let i = 0; i < P.length; i++) if (P[i].alive && !seated(P[i])) LOSERS.push(P[i]);
  const mine = L.me && L.me.plane;
  DOOMED.length = 0;
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p.doom && p.alive && !p.gone && p !== L.dummy) DOOMED.push(p);
  }
  announce('rest');
  const lost = LOSERS.length;
  let me = null;
  for (let i = 0; i < LOSERS.length; i++) {
    if (LOSERS[i].me) me = LOSERS[i];
    else finish(LOSERS[i], true);
  }
  if (me) finish(me, false);
  LOSERS.length = 0;
  // One after another, with nobody to blame.
  let k = 0;
  for (let i = 0; i < DOOMED.length; i++) {
    const p = DOOMED[i];
    p.wired = p === mine ? 0.02 : 0.02 + 0.09 * k++;
    p.wiredBy = null;
  }
  DOOMED.length = 0;
  if (lost > 0) news(lost + ' without a seat');
  ro.ph = 'rest';
  ro.t = ro.len = REST;
  ro.said = false;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (!p.gold) continue;
    p.gold = false;
    if (!p.pilot) { p.name = 'Empty seat'; p.label = 'Empty seat'; }
  }
  for (let i = 0; i < P.length; i++) {
    const Q = P[i];
    if (!Q.alive) continue;
    Q.bounty = false;
    Q.hop = false;
    patch(Q);
  }
  const m = S.msls;
  for (let i = 0; i < m.length; i++) m[i].tgt = null;
}

const _e = { x: 0, y: 0, z: 0 };
const HUMANS = [];

// A golden or an empty jet comes out of the storm, already flying along its edge.
function inbound(gold) {
  const ro = L.ro;
  HUMANS.length = 0;
  for (let i = 0; i < L.P.length; i++) if (L.P[i].alive && human(L.P[i])) HUMANS.push(L.P[i]);
  const H = HUMANS.length ? HUMANS[Math.floor(random() * HUMANS.length)] : L.me;
  HUMANS.length = 0;
  if (!H) return null;
  eye(where(H), _e);
  const p = make(KINDS[Math.floor(random() * KINDS.length)], gold ? 'gold' : undefined);
  const b = random() * 2 * Math.PI, d = Math.min(1500, 0.45 * ro.r);
  const x = _e.x + Math.sin(b) * d, z = _e.z - Math.cos(b) * d;
  p.place(x, groundH(x, z) + 620, z, b + 1.57, 150);
  if (gold) {
    p.gold = true;
    p.name = 'Golden jet';
    p.label = 'Golden jet';
  }
  return p;
}

function scramble() {
  const ro = L.ro;
  const plan = PLAN[ro.n - 1];
  ro.ph = 'scramble';
  ro.t = ro.len = plan.len;
  ro.tw.length = 0;
  if (!mixed) shake();
  if (ro.n >= 2 && BAG.length) ro.tw.push(BAG.pop());
  if (ro.n >= 3 && ro.tw.length) {
    const not = NOT[ro.tw[0]];
    for (let i = BAG.length - 1; i >= 0; i--) {
      if (BAG[i] === not) continue;
      ro.tw.push(BAG[i]);
      BAG.splice(i, 1);
      break;
    }
  }
  ro.twist = ro.tw.length ? ro.tw[0] : null;
  tw.arm();
  ro.trade = has('shuffle') ? 10 : 9;
  const P = L.P;
  for (let i = 0; i < P.length; i++) { P[i].hop = false; P[i].asked = false; }
  inbound(true);
  if (alive().length > 8) inbound(false);
  if (has('bounty')) {
    let B = null, best = -Infinity;
    for (let i = 0; i < P.length; i++) {
      const Q = P[i];
      if (!Q.alive) continue;
      const s = 2 * (Q.kills || 0) + (Q.steals || 0) + 2 * (Q.downs || 0);
      if (s > best) { best = s; B = Q; }
    }
    if (B) B.bounty = true;
  }
  announce('scramble');
}

const FIN = [];
const _c = { x: 0, y: 0, z: 0 };

function intro() {
  const ro = L.ro;
  ro.ph = 'intro';
  ro.t = ro.len = INTRO;
  ro.tw.length = 0;
  ro.twist = null;
  tw.clearShells();
  ro.said = false;
  FIN.length = 0;
  const P = L.P;
  for (let i = 0; i < P.length; i++) if (P[i].alive) FIN.push(P[i]);
  for (let i = 0; i < FIN.length; i++) {
    const Q = FIN[i];
    if (Q.ally) {
      Q.ally = false;
      talk(Q, 'betray', PRI);
    }
    Q.bounty = false;
    Q.hunt = 0;
    Q.prey = null;
    tidy(Q);
    let p = Q.plane;
    if (!p || !up(p)) {
      p = make(KINDS[Math.floor(random() * KINDS.length)]);
      sit(Q, p);
    }
    p.foe = Q.me ? false : Q.side;
    if (p.ai) { p.ai.tgt = null; p.ai.tt = 0; }
    fix(p);
    force(Q);
    Q.nerve = Math.max(0.5, Number.isFinite(Q.nerve) ? Q.nerve : 0);
    Q.hate = Math.max(0.2, Number.isFinite(Q.hate) ? Q.hate : 0);
  }
  const list = S.planes;
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    if (p === L.dummy || (p.pilot && FIN.includes(p.pilot) && p.pilot.plane === p) || p.gone) continue;
    try { p.dispose(); } catch (err) { console.error(err); }
    p.gone = true;
    p.gt = 0;
    if (S.target === p) S.target = null;
    if (S.mine === p) S.mine = null;
  }
  const m = S.msls;
  for (let i = 0; i < m.length; i++) m[i].tgt = null;
  settle();
  ro.r = ro.from = ro.to = 3200;
  L.zone.r = 3200;
  ro.moveT = 0;
  ro.on = 0;
  if (FIN.length) {
    eye(FIN[0].plane.pos, _c);
    const a0 = random() * 2 * Math.PI;
    for (let i = 0; i < FIN.length; i++) {
      const p = FIN[i].plane;
      const a = a0 + (2 * Math.PI * i) / FIN.length;
      const x = _c.x + Math.sin(a) * RING, z = _c.z - Math.cos(a) * RING;
      let top = -Infinity;
      for (let k = 0; k <= 10; k++) top = Math.max(top, groundH(lerp(x, _c.x, k / 10), lerp(z, _c.z, k / 10)));
      p.place(x, top + 520 + 25 * i, z, Math.atan2(_c.x - x, -(_c.z - z)), 230);
      p.w.set(0, 0, 0);
      p.away = false;
      p.gone = false;
      if (p.J && p.J.root) p.J.root.visible = true;
    }
  }
  cast();
  FIN.length = 0;
  L.offer = null;
  announce('intro');
}

// The finalists other than the player, for the screen.
function cast() {
  const c = L.ro.cast;
  c.length = 0;
  for (let i = 0; i < L.P.length; i++) if (L.P[i].alive && !L.P[i].me) c.push(L.P[i]);
}

function final() {
  const ro = L.ro;
  ro.ph = 'final';
  ro.t = 0;
  ro.on = 0;
  announce('final');
}

function rest() {
  const ro = L.ro;
  if (ro.t < REST - 2.2 && !ro.said && L.me && L.me.alive) {
    ro.said = true;
    say("You're safe. For now.", PRI);
  }
}

// ---- The step ----

export function step(dt) {
  const ro = L.ro;
  if (!ro) return;
  tw.age(dt);
  ro.moveT += dt;
  ro.r = radius(ro);
  L.zone.r = ro.r;
  if (!link.on && L.over) return;
  ro.t = Math.max(0, ro.t - dt);
  smoke(dt);
  if (!lead()) { follow(dt); return; }
  const ph = ro.ph;
  if (ph !== 'intro' && ph !== 'final' && ph !== 'call') {
    const n = alive().length;
    if (n <= 2 && n > 1 && ((L.me && L.me.alive) || link.on)) { intro(); return; }
  }
  if (ph === 'scramble') {
    tw.act(dt, true);
    if (ro.t <= 0) lastCall();
  } else if (ph === 'call') {
    tw.act(dt, true);
    count(ro, 10);
    if (ro.t <= 0) horn();
  } else if (ph === 'rest') {
    rest();
    if (ro.t <= 0) {
      const past = ro.n >= PLAN.length;
      if (!past) ro.n++;
      if (past || alive().length <= 4) { intro(); return; }
      ro.from = ro.r;
      ro.to = PLAN[ro.n - 1].r;
      ro.moveT = 0;
      scramble();
    }
  } else if (ph === 'intro') {
    count(ro, 3);
    if (ro.t <= 0) final();
  } else if (ph === 'final') ro.on += dt;
}

// A machine that does not lead: the lead's record (`mirror`) sets the clock; here the
// local parts run between records.
function follow(dt) {
  const ro = L.ro;
  ro.trade = Math.max(0, ro.trade - dt);
  const ph = ro.ph;
  if (ph === 'scramble' || ph === 'call') tw.act(dt, false);
  if (ph === 'call') count(ro, 10);
  else if (ph === 'intro') count(ro, 3);
  else if (ph === 'rest') rest();
  else if (ph === 'final') ro.on += dt;
}

// ---- What a guest takes from the lead ----

const fin = (v) => typeof v === 'number' && Number.isFinite(v);
const span = (v, lo, hi) => fin(v) && v >= lo && v <= hi;
// Longest time a record may carry (a whole day; the clock never runs that long).
const LONGEST = 86400;
const MAX_R = 9000;

// The lead's record [n, ph, t, len, from, to, moveT, on, trade, r] and its twists;
// anything out of range leaves the round as it is.
export function mirror(r, ids) {
  const ro = L.ro;
  if (!L.on || !ro || !Array.isArray(r) || r.length < 10) return;
  const n = r[0], ph = r[1], t = r[2], len = r[3], from = r[4], to = r[5], moveT = r[6], on = r[7], trade = r[8], rr = r[9];
  if (!Number.isInteger(n) || n < 1 || n > PLAN.length || typeof ph !== 'string' || !PHASES.includes(ph)) return;
  if (!span(t, 0, LONGEST) || !span(len, 1e-6, LONGEST) || !span(moveT, 0, LONGEST) || !span(on, 0, LONGEST)
    || !span(trade, 0, LONGEST)) return;
  if (!span(from, 0, MAX_R) || !span(to, 0, MAX_R) || !span(rr, 0, MAX_R)) return;
  const turned = ph !== ro.ph || n !== ro.n;
  if (ph !== ro.ph || Math.abs(t - ro.t) > 0.35) ro.t = t;
  ro.ph = ph;
  ro.n = n;
  ro.len = len;
  ro.from = from;
  ro.to = to;
  ro.moveT = moveT;
  ro.on = on;
  ro.trade = trade;
  ro.r = rr;
  L.zone.r = rr;
  ro.tw.length = 0;
  if (Array.isArray(ids)) {
    for (let i = 0; i < ids.length && ro.tw.length < 2; i++) {
      const id = ids[i];
      if (typeof id === 'string' && Object.hasOwn(TWISTS, id) && !ro.tw.includes(id)) ro.tw.push(id);
    }
  }
  ro.twist = ro.tw.length ? ro.tw[0] : null;
  if (!turned) return;
  if (ph === 'intro') cast();
  if (ph === 'rest') { ro.said = false; if (L.me) patch(L.me); }
  if (ph === 'intro' || ph === 'final') tw.clearShells();
  if (!(ph === 'scramble' && n === 1)) announce(ph);
}

// A guest shows the lead's sky: "b" and a jet number strikes that jet, "g" and a point
// (x, z wrapped, then the height) drops a shell copy near the player. Neither hurts.
export function sky(letter, a, b, c) {
  if (!L.on || !L.ro) return;
  if (letter === 'b') {
    if (!Number.isInteger(a)) return;
    const list = S.planes;
    for (let i = 0; i < list.length; i++) {
      const p = list[i];
      if (p.no === a && p !== L.dummy && !p.gone && p.alive) { tw.strike(p, true); return; }
    }
  } else if (letter === 'g') {
    if (typeof a !== 'number' || typeof b !== 'number') return;
    tw.copyShell(a, b, typeof c === 'number' ? c : NaN);
  }
}

// ---- Every frame: the music ----

export function frame(dt) {
  const ro = L.ro;
  if (!ro) return;
  let e = 0.12;
  if (L.over) e = 0.15;
  else if (S.mode === 'play') {
    const k = clamp(1 - ro.t / (ro.len > 0 ? ro.len : 1), 0, 1);
    const ph = ro.ph;
    if (ph === 'scramble') e = 0.36 + 0.06 * ro.n + 0.25 * k;
    else if (ph === 'call') e = 0.8 + 0.3 * k;
    else if (ph === 'rest') e = ro.len - ro.t < 3 ? -1 : 0.2;
    else if (ph === 'intro') e = 0.3 + 0.5 * k;
    else e = 1;
  }
  MUSIC.energy = e;
  MUSIC.ts = Number.isFinite(L.ts) ? L.ts : 1;
  beat.frame(dt, MUSIC);
}

export const light = tw.light;
export const lights = tw.draw;
export const shift = tw.shift;

// For tests and the benchmark: what is in the sky and the twists left in the bag.
export const shells = tw.shells;
export const bolts = tw.bolts;
export const bag = () => BAG.length;
